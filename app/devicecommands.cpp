#include "app/devicecommands.h"

#include "app/mainwindow.h"
#include "app/statusbar.h"
#include "common/appstate.h"
#include "common/busygate.h"
#include "common/messages.h"
#include "common/statussink.h"
#include "device/portdialog.h"
#include "device/serialline.h"
#include "editor/gridmodel.h"
#include "editor/patterntable.h"

#include <QAction>
#include <QApplication>
#include <QToolButton>

namespace mirelo {

DeviceCommands::DeviceCommands(MainWindow& main, AppState& state, GridModel& grid, BusyGate& gate,
                               SerialLine& com, KitProtocol& protocol, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_state(state)
    , m_grid(grid)
    , m_gate(gate)
    , m_com(com)
    , m_protocol(protocol)
{
    connect(m_main.readButton, &QToolButton::clicked, this, &DeviceCommands::readFromKit);
    connect(m_main.writeButton, &QToolButton::clicked, this, &DeviceCommands::writeToKit);
    connect(m_main.restoreDefaultAction, &QAction::triggered, this,
            &DeviceCommands::restoreKitDefault);
    connect(m_main.portCheckAction, &QAction::triggered, this, &DeviceCommands::checkConnection);

    // Every exchange shows its progress, the port dialog's firmware query included.
    connect(&m_protocol, &KitProtocol::exchangeStarted, this, &DeviceCommands::exchangeStarted);
    connect(&m_protocol, &KitProtocol::progress, this,
            [this](int done, int total) { m_main.statusPanels->showProgress(done, total); });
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
    m_main.statusPanels->showProgress(0, total);
    if (!m_busyCursor) {
        // The window stays live while the kit answers, but nothing can be started meanwhile.
        // The busy look lasts exactly as long as the line is busy: the result box that follows
        // (the gate still held) waits for a click, and a busy cursor over it would say the
        // opposite; being modal, it keeps everything else out of reach by itself.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_busyCursor = true;
    }
}

void DeviceCommands::exchangeFinished()
{
    m_main.statusPanels->hideProgress();
    if (m_busyCursor) {
        QApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
}

void DeviceCommands::showPortDialog()
{
    // A new dialog each time: its load closes the port and selects COM1.
    PortDialog dialog(&m_main, m_com, m_protocol, m_state, m_gate);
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
    if (!m_com.isOpen()) {
        m_main.setStatusText(messagePanel, QStringLiteral("通信ポートが未設定"));
        showInfoMessage(&m_main, 0, QStringLiteral("通信ポートを設定して下さい。"));
        // The command is not run afterwards, whatever the dialog did: the user starts it again.
        showPortDialog();
        return;
    }

    // Held until the user has read the result, so a close asked for meanwhile comes after it.
    const BusyGate::Hold hold = m_gate.tryHold();
    if (!hold) {
        return;
    }
    m_state.failFlag = 0;
    steps();
    const Outcome& outcome = m_state.failFlag != 0 ? failure : success;
    m_main.setStatusText(messagePanel, outcome.status);
    showInfoMessage(&m_main, 0, outcome.message);
}

void DeviceCommands::readFromKit()
{
    runCommand(
        [this] {
            m_protocol.readPattern();
            // Also after a failure: the grid shows what the table now holds.
            tableToGrid(m_state.patternTable, m_grid);
        },
        {QStringLiteral("読出し完了"), QStringLiteral("データの読出が完了しました。")},
        {QStringLiteral("読出し失敗"), QStringLiteral("データの読出しに失敗しました。")});
}

void DeviceCommands::writeToKit()
{
    runCommand(
        [this] {
            gridToTable(m_grid, m_state.patternTable);
            m_protocol.writePattern();
        },
        {QStringLiteral("書込み完了"), QStringLiteral("データの書き込みが完了しました。")},
        {QStringLiteral("書込み失敗"), QStringLiteral("データの書込みに失敗しました。")});
}

void DeviceCommands::restoreKitDefault()
{
    runCommand([this] { m_protocol.restoreDefaultPattern(); },
               {QStringLiteral("書込み完了"), QStringLiteral("データの書き込みが完了しました。")},
               {QStringLiteral("書込み失敗"), QStringLiteral("データの書込みに失敗しました。")});
}

void DeviceCommands::checkConnection()
{
    if (m_gate.isBusy() || m_protocol.isBusy()) {
        return;
    }
    showPortDialog();
}

} // namespace mirelo
