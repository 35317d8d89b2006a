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
#include "editor/patternbyte.h"
#include "editor/patterntable.h"
#include "files/patterncompare.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QSettings>
#include <QToolButton>

#include <algorithm>

namespace mirelo {

namespace {

const QString verifySettingKey = QStringLiteral("Settings/VERIFY_AFTER_WRITE");

QSettings programSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Mirelo"),
                     QStringLiteral("Mirelo"));
}

QString modeAndTime(quint8 b)
{
    return QStringLiteral("モード %1、時間 %2").arg(patternMode(b)).arg(patternTime(b));
}

} // namespace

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
    // Anything but a stored "true" (nothing, or a value edited by hand) leaves it off.
    m_main.verifyAfterWriteAction->setChecked(
        programSettings().value(verifySettingKey).toString() == QLatin1String("true"));
    connect(m_main.verifyAfterWriteAction, &QAction::toggled, this,
            [](bool checked) { programSettings().setValue(verifySettingKey, checked); });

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
    // The exchange's first byte goes out when this returns. Lay out and paint the busy window
    // (the controls shown disabled, the progress bar shown) now rather than in the first wait,
    // where it would stand between the kit's first reply and the next byte.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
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
    m_failureDetails.clear();
    steps();
    const Outcome& outcome = m_state.failFlag != 0 ? failure : success;
    m_main.setStatusText(messagePanel, outcome.status);
    if (m_state.failFlag != 0 && !m_failureDetails.isEmpty()) {
        showMessageBox(&m_main, QMessageBox::Information, QStringLiteral("ｲﾝﾌｫﾒｰｼｮﾝ"),
                       outcome.message, QMessageBox::Ok, QMessageBox::NoButton, m_failureDetails);
        return;
    }
    showInfoMessage(&m_main, 0, outcome.message);
}

bool DeviceCommands::verifiesAfterWrite() const
{
    return m_main.verifyAfterWriteAction->isChecked();
}

void DeviceCommands::setVerifiesAfterWrite(bool verify)
{
    m_main.verifyAfterWriteAction->setChecked(verify);
}

void DeviceCommands::verifyWrite(const PatternTableBytes& expected)
{
    // The read-back lands in the table; what the editor holds must not change by it (a restore
    // leaves the table alone, and a write keeps the table it sent).
    const PatternTableBytes kept = m_state.patternTable;
    // Taken before the read, which may overwrite what `expected` refers to.
    PatternBytes written{};
    std::copy_n(expected.begin(), patternByteCount, written.begin());
    const bool read = m_protocol.readPattern();
    PatternBytes found{};
    std::copy_n(m_state.patternTable.begin(), patternByteCount, found.begin());
    m_state.patternTable = kept;
    if (!read) {
        m_failureDetails = QStringLiteral("照合のための読出しに失敗しました。");
        return;
    }
    const std::optional<PatternDifference> difference = firstDifference(written, found);
    if (!difference) {
        return;
    }
    m_state.failFlag = 1;
    m_failureDetails =
        QStringLiteral("照合: ステップ %1 の LED%2 が書き込んだ内容と違います。\n"
                       "書き込んだ値: %3\nキットの値: %4\n違うバイトは全部で %5 個です。")
            .arg(difference->step)
            .arg(difference->led)
            .arg(modeAndTime(difference->expected), modeAndTime(difference->actual))
            .arg(difference->differingBytes);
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
            if (m_protocol.writePattern() && verifiesAfterWrite()) {
                verifyWrite(m_state.patternTable);
            }
        },
        {QStringLiteral("書込み完了"), QStringLiteral("データの書き込みが完了しました。")},
        {QStringLiteral("書込み失敗"), QStringLiteral("データの書込みに失敗しました。")});
}

void DeviceCommands::restoreKitDefault()
{
    runCommand(
        [this] {
            if (m_protocol.restoreDefaultPattern() && verifiesAfterWrite()) {
                PatternTableBytes defaults{};
                defaults.fill(0xFF);
                verifyWrite(defaults);
            }
        },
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
