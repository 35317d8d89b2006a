#include "devicecommands.h"

#include "devicemessages.h"
#include "mainwindow.h"
#include "settings.h"
#include "messages.h"
#include "serialline.h"
#include "gridmodel.h"
#include "gridpattern.h"
#include "patterntable.h"
#include "patterncompare.h"

#include <QApplication>

namespace mirelo {

namespace {

QString modeAndTime(quint8 b)
{
    return DeviceCommands::tr("モード %1、時間 %2").arg(patternMode(b)).arg(patternTime(b));
}

} // namespace

DeviceCommands::DeviceCommands(MainWindow& main, PatternBytes& table, GridModel& grid,
                               BusyGate& gate, SerialLine& com, KitProtocol& protocol,
                               QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_table(table)
    , m_grid(grid)
    , m_gate(gate)
    , m_com(com)
    , m_protocol(protocol)
{
    connect(&m_main, &MainWindow::readRequested, this, &DeviceCommands::readFromKit);
    connect(&m_main, &MainWindow::writeRequested, this, &DeviceCommands::writeToKit);
    connect(&m_main, &MainWindow::restoreDefaultRequested, this,
            &DeviceCommands::restoreKitDefault);
    connect(&m_main, &MainWindow::portCheckRequested, this, &DeviceCommands::checkConnection);
    // Anything but a stored "true" (nothing, or a value edited by hand) leaves it off.
    m_main.setVerifiesAfterWrite(Settings().verifiesAfterWrite());
    connect(&m_main, &MainWindow::verifyAfterWriteChanged, this,
            [](bool checked) { Settings().setVerifiesAfterWrite(checked); });

    // Every exchange shows its progress, the port dialog's firmware query included.
    connect(&m_protocol, &KitProtocol::exchangeStarted, this, &DeviceCommands::exchangeStarted);
    connect(&m_protocol, &KitProtocol::progress, this,
            [this](int done, int total) { m_main.showProgress(done, total); });
    connect(&m_protocol, &KitProtocol::exchangeFinished, this, &DeviceCommands::exchangeFinished);
}

DeviceCommands::~DeviceCommands()
{
    if (m_busyCursor) {
        QApplication::restoreOverrideCursor();
    }
}

// Shown before the exchange's first byte goes out, which the protocol sends from the event loop
// behind the repaints these ask for: the window's busy look is painted by the time the kit is
// asked, not between the kit's first reply and the next byte.
void DeviceCommands::exchangeStarted(KitExchange exchange, int total)
{
    Q_UNUSED(exchange);
    m_main.showProgress(0, total);
    if (!m_busyCursor) {
        // The window stays live while the kit answers, but nothing can be started meanwhile.
        // The busy look lasts exactly as long as the line is busy: the result box that follows
        // (the gate still held) waits for a click, and a busy cursor over it would say the
        // opposite; being modal, it keeps everything else out of reach by itself.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_busyCursor = true;
    }
}

void DeviceCommands::exchangeFinished(const ExchangeOutcome& outcome)
{
    // The protocol reports no value once the last byte is in (a whole write ends on its last
    // acknowledgement): the bar ends on how far the exchange got, full for one that succeeded.
    m_main.showProgress(outcome.done, KitProtocol::progressTotal(outcome.exchange));
    m_main.hideProgress();
    if (m_busyCursor) {
        QApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
    if (const QString text = messagePanelText(outcome); !text.isEmpty()) {
        m_main.setStatusText(StatusPanel::Message, text);
    }
    // The command goes on from the event loop, not from inside the exchange's signal: its next
    // step may be a modal box, and under the line's notification that box would keep the line
    // from being heard (a hang-up while it shows included) until it closed.
    if (isRunning()) {
        QMetaObject::invokeMethod(
            this, [this, outcome] { carryOn(outcome); }, Qt::QueuedConnection);
    }
}

void DeviceCommands::showPortDialog()
{
    // A new dialog each time: its load closes the port and selects COM1.
    PortDialog dialog(&m_main, m_com, m_protocol, m_gate);
    m_dialog = &dialog;
    dialog.exec();
    m_dialog = nullptr;
}

void DeviceCommands::startCommand(Command command)
{
    if (m_gate.isBusy() || m_protocol.isBusy()) {
        return;
    }
    if (!m_com.isOpen()) {
        m_main.setStatusText(StatusPanel::Message, tr("通信ポートが未設定"));
        showInfoMessage(&m_main, tr("通信ポートを設定して下さい。"));
        // The command is not run afterwards, whatever the dialog did: the user starts it again.
        showPortDialog();
        emit commandFinished();
        return;
    }

    if (command == Command::Read && m_replaceCheck) {
        // Before the gate and the line: the question's Save may show a dialog of its own.
        if (!m_replaceCheck() || m_gate.isBusy() || m_protocol.isBusy() || !m_com.isOpen()) {
            emit commandFinished();
            return;
        }
    }

    // Held until the user has read the result, so a close asked for meanwhile comes after it.
    m_hold = m_gate.tryHold();
    if (!m_hold) {
        return;
    }
    m_command = command;
    m_verifying = false;
    switch (command) {
    case Command::Read:
        m_protocol.startRead();
        break;
    case Command::Write:
        gridToTable(m_grid, m_table);
        m_written = m_table;
        m_protocol.startWrite(m_written);
        break;
    case Command::Restore:
        m_written = filledPattern(kitDefaultPatternByte);
        m_protocol.startRestoreDefault();
        break;
    case Command::None:
        break;
    }
}

void DeviceCommands::carryOn(const ExchangeOutcome& outcome)
{
    if (m_verifying) {
        finishVerification(outcome);
        return;
    }
    if (m_command == Command::Read) {
        if (outcome.hasPattern()) {
            m_table = outcome.pattern;
        }
        // Also after a failure: the grid shows what the table now holds, while the user's work
        // is kept as unsaved work.
        if (!outcome.succeeded()) {
            emit failedReadShowing();
        }
        tableToGrid(m_table, m_grid);
        if (outcome.hasPattern()) {
            emit patternReplaced();
        }
        endCommand(outcome.succeeded(), {}, failureMessage(outcome));
        return;
    }
    if (outcome.succeeded() && verifiesAfterWrite()) {
        // The read-back lands in the outcome alone: what the editor holds does not change by it.
        m_verifying = true;
        m_protocol.startRead();
        return;
    }
    endCommand(outcome.succeeded(), {}, failureMessage(outcome));
}

QString DeviceCommands::failureMessage(const ExchangeOutcome& outcome)
{
    return outcome.succeeded() ? QString() : failedExchangeMessage(outcome);
}

void DeviceCommands::finishVerification(const ExchangeOutcome& readBack)
{
    if (!readBack.succeeded()) {
        endCommand(false, tr("照合のための読出しに失敗しました。"));
        return;
    }
    const std::optional<PatternDifference> difference = firstDifference(m_written, readBack.pattern);
    if (!difference) {
        endCommand(true);
        return;
    }
    endCommand(false, tr("照合: ステップ %1 の LED%2 が書き込んだ内容と違います。\n"
                         "書き込んだ値: %3\nキットの値: %4\n違うバイトは全部で %5 個です。")
                          .arg(difference->step)
                          .arg(difference->led)
                          .arg(modeAndTime(difference->expected), modeAndTime(difference->actual))
                          .arg(difference->differingBytes));
}

void DeviceCommands::endCommand(bool ok, const QString& details, const QString& failure)
{
    const bool reading = m_command == Command::Read;
    const QString status = reading ? (ok ? tr("読出し完了") : tr("読出し失敗"))
                                   : (ok ? tr("書込み完了") : tr("書込み失敗"));
    QString message =
        reading
            ? (ok ? tr("データの読出が完了しました。") : tr("データの読出しに失敗しました。"))
            : (ok ? tr("データの書き込みが完了しました。") : tr("データの書込みに失敗しました。"));
    if (!ok && !failure.isEmpty()) {
        message = failure;
    }
    m_main.setStatusText(StatusPanel::Message, status);
    // Before the box, so that the window says so while the user reads it.
    if (ok) {
        // A read is safe as the grid now holds it: a kit's time 32 is cut to 31 by the grid's
        // own rule, which is no work of the user's to ask about.
        emit patternMadeSafe(reading ? patternFromGridTexts(m_grid) : m_written);
    }
    if (!ok && !details.isEmpty()) {
        showMessageBox(&m_main, QMessageBox::Information, informationTitle(), message,
                       QMessageBox::Ok, QMessageBox::NoButton, details);
    } else {
        showInfoMessage(&m_main, message);
    }
    m_command = Command::None;
    m_verifying = false;
    // A close put off while the command ran comes with the gate's release, so nothing of the
    // command follows it but the word that it is over.
    m_hold.release();
    emit commandFinished();
}

bool DeviceCommands::verifiesAfterWrite() const
{
    return m_main.verifiesAfterWrite();
}

void DeviceCommands::setVerifiesAfterWrite(bool verify)
{
    m_main.setVerifiesAfterWrite(verify);
    Settings().setVerifiesAfterWrite(verify);
}

void DeviceCommands::readFromKit()
{
    startCommand(Command::Read);
}

void DeviceCommands::writeToKit()
{
    startCommand(Command::Write);
}

void DeviceCommands::restoreKitDefault()
{
    startCommand(Command::Restore);
}

void DeviceCommands::checkConnection()
{
    if (m_gate.isBusy() || m_protocol.isBusy()) {
        return;
    }
    showPortDialog();
}

} // namespace mirelo
