#include "device/devicecommands.h"

#include "device/com.h"
#include "device/frmcom.h"
#include "editor/gridmodel.h"
#include "editor/patterntable.h"
#include "shell/appstate.h"
#include "shell/busygate.h"
#include "shell/frmmain.h"
#include "shell/messages.h"
#include "shell/statusbar.h"
#include "shell/statussink.h"

#include <QAction>
#include <QApplication>
#include <QToolButton>

namespace mirelo {

DeviceCommands::DeviceCommands(frmMain& main, AppState& state, GridModel& grid, BusyGate& gate,
                               Com& com, KitProtocol& protocol, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_state(state)
    , m_grid(grid)
    , m_gate(gate)
    , m_com(com)
    , m_protocol(protocol)
{
    connect(m_main.Command_read, &QToolButton::clicked, this, &DeviceCommands::Command_read_Click);
    connect(m_main.Command_write, &QToolButton::clicked, this,
            &DeviceCommands::Command_write_Click);
    connect(m_main.nmuDeviceDataClear, &QAction::triggered, this,
            &DeviceCommands::nmuDeviceDataClear_Click);
    connect(m_main.mnuToolsCom, &QAction::triggered, this, &DeviceCommands::mnuToolsCom_Click);

    // Every exchange shows its progress, the port dialog's firmware query included.
    connect(&m_protocol, &KitProtocol::exchangeStarted, this, &DeviceCommands::exchangeStarted);
    connect(&m_protocol, &KitProtocol::progress, this,
            [this](int done, int total) { m_main.sbStatusBar->showProgress(done, total); });
    connect(&m_protocol, &KitProtocol::exchangeFinished, this, &DeviceCommands::exchangeFinished);
}

DeviceCommands::~DeviceCommands()
{
    if (m_busyCursor) {
        QApplication::restoreOverrideCursor();
    }
}

void DeviceCommands::exchangeStarted(KitProtocol::Exchange exchange, int total)
{
    Q_UNUSED(exchange);
    m_main.sbStatusBar->showProgress(0, total);
    if (!m_busyCursor) {
        // The window stays live while the kit answers, but nothing can be started meanwhile.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_busyCursor = true;
    }
}

void DeviceCommands::exchangeFinished()
{
    m_main.sbStatusBar->hideProgress();
    if (m_busyCursor) {
        QApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
}

void DeviceCommands::showPortDialog()
{
    // A new dialog each time: its load closes the port and selects COM1.
    frmCom dialog(&m_main, m_com, m_protocol, m_state, m_gate);
    m_dialog = &dialog;
    dialog.exec();
    m_dialog = nullptr;
}

void DeviceCommands::runCommand(const std::function<void()>& steps, const Outcome& success,
                                const Outcome& failure)
{
    if (m_gate.isBusy() || m_protocol.isBusy()) {
        return;
    }
    if (!m_com.PortOpen()) {
        m_main.SetStatusText(messagePanel, QStringLiteral("通信ポートが未設定"));
        ShowInfoMessage(&m_main, 0, QStringLiteral("通信ポートを設定して下さい。"));
        // The command is not run afterwards, whatever the dialog did: the user starts it again.
        showPortDialog();
        return;
    }

    // Held until the user has read the result, so a close asked for meanwhile comes after it.
    const BusyGate::Hold hold = m_gate.tryHold();
    if (!hold) {
        return;
    }
    m_state.FailFlag = 0;
    steps();
    const Outcome& outcome = m_state.FailFlag != 0 ? failure : success;
    m_main.SetStatusText(messagePanel, outcome.status);
    ShowInfoMessage(&m_main, 0, outcome.message);
}

void DeviceCommands::Command_read_Click()
{
    runCommand(
        [this] {
            m_protocol.ReadDeviceData();
            // Also after a failure: the grid shows what the table now holds.
            TableToGrid(m_state.PatternTable, m_grid);
        },
        {QStringLiteral("読出し完了"), QStringLiteral("データの読出が完了しました。")},
        {QStringLiteral("読出し失敗"), QStringLiteral("データの読出しに失敗しました。")});
}

void DeviceCommands::Command_write_Click()
{
    runCommand(
        [this] {
            GridToTable(m_grid, m_state.PatternTable);
            m_protocol.WriteDeviceData();
        },
        {QStringLiteral("書込み完了"), QStringLiteral("データの書き込みが完了しました。")},
        {QStringLiteral("書込み失敗"), QStringLiteral("データの書込みに失敗しました。")});
}

void DeviceCommands::nmuDeviceDataClear_Click()
{
    runCommand([this] { m_protocol.ResetDeviceData(); },
               {QStringLiteral("書込み完了"), QStringLiteral("データの書き込みが完了しました。")},
               {QStringLiteral("書込み失敗"), QStringLiteral("データの書込みに失敗しました。")});
}

void DeviceCommands::mnuToolsCom_Click()
{
    if (m_gate.isBusy() || m_protocol.isBusy()) {
        return;
    }
    showPortDialog();
}

} // namespace mirelo
