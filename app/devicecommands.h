#pragma once

#include "busygate.h"
#include "pattern.h"
#include "kitprotocol.h"
#include "portdialog.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace mirelo {

class SerialLine;
class GridModel;
class MainWindow;

// Wires the device commands to the main window: the buttons "読出し" and "書込み", the Tools
// menu's "点滅データをデフォルトに戻す(&D)" and "通信確認(&O)...". Constructed once the main window
// exists, before any port dialog; everything passed in must outlive it.
//
// A command starts its exchange and returns; the exchange's end, signalled by the protocol,
// carries the command on (a write's read-back) or ends it with its texts on the message panel
// and its message box. Every exchange's own message panel text (the firmware text, a failure
// text) is put there as the exchange ends, the port dialog's query included.
//
// One exchange at a time: each command holds the gate from its first step to its last message,
// so the main window disables its commands and the grid meanwhile and puts off a close until the
// command is over; a handler called while the gate is held does nothing. While the kit answers,
// the status bar shows how far the exchange has got and the cursor says the program is busy;
// both end with the exchange, before its result box.
class DeviceCommands : public QObject
{
    Q_OBJECT
public:
    DeviceCommands(MainWindow& main, PatternBytes& table, GridModel& grid, BusyGate& gate,
                   SerialLine& com, KitProtocol& protocol, QObject* parent = nullptr);
    ~DeviceCommands() override;

    // Asked before a read, once the port is found open and before anything is sent: false
    // ends the command with nothing changed and nothing sent. None at first: nothing is asked.
    void setReplaceCheck(std::function<bool()> check) { m_replaceCheck = std::move(check); }

    // readButton: the kit's pattern into the table, then the table into the grid.
    void readFromKit();
    // writeButton: the grid into the table, then the table into the kit.
    void writeToKit();
    // restoreDefaultAction: the kit back to its built-in pattern; table and grid untouched.
    void restoreKitDefault();
    // With verifyAfterWriteAction checked, a write or restore that succeeded is followed by a
    // read-back, and a kit that holds anything else fails the command. Off unless the user
    // turned it on; remembered in the per-user settings.
    bool verifiesAfterWrite() const;
    void setVerifiesAfterWrite(bool verify);
    // portCheckAction: the port dialog, nothing else.
    void checkConnection();

    // A new port dialog, modal over the main window, until it closes.
    void showPortDialog();
    // The port dialog while one is showing.
    PortDialog* portDialog() const { return m_dialog; }

    // A read, write or restore is under way (from its start to the end of its result box).
    bool isRunning() const { return m_command != Command::None; }

signals:
    // A read, write or restore is over: its result box has been closed and the gate let go. Also
    // after a command that found the port closed, once the port dialog it showed has closed,
    // and after a read that the replace check ended.
    void commandFinished();
    // A pattern is safe in the kit now: read from it whole, or written into it (and verified,
    // when verifying), the kit's own default pattern by a restore.
    void patternMadeSafe(const mirelo::PatternBytes& pattern);
    // A read brought a new pattern into the grid.
    void patternReplaced();
    // A read failed, and the grid is about to show what the table holds after it (the old
    // pattern, or the bytes that came): a pattern that is not the user's.
    void failedReadShowing();

private:
    enum class Command
    {
        None,
        Read,
        Write,
        Restore,
    };
    // The command's first steps, when the port is open and nothing else runs.
    void startCommand(Command command);
    void exchangeStarted(KitExchange exchange, int total);
    void exchangeFinished(const ExchangeOutcome& outcome);
    // The command's step after its exchange: the next exchange, or the end.
    void carryOn(const ExchangeOutcome& outcome);
    // After a write that succeeded: whether the kit holds what was written.
    void finishVerification(const ExchangeOutcome& readBack);
    // The summary on the message panel and the result box; `details` go in the box's details
    // pane of a failure, `failure` in place of the box's text of a failure.
    void endCommand(bool ok, const QString& details = {}, const QString& failure = {});
    // A failed exchange's result box: where it stopped and why. Empty after a success.
    static QString failureMessage(const ExchangeOutcome& outcome);

    MainWindow& m_main;
    PatternBytes& m_table;
    GridModel& m_grid;
    BusyGate& m_gate;
    SerialLine& m_com;
    KitProtocol& m_protocol;
    QPointer<PortDialog> m_dialog;
    std::function<bool()> m_replaceCheck;
    bool m_busyCursor = false;

    // The command under way.
    Command m_command = Command::None;
    BusyGate::Hold m_hold;
    // A write or restore that succeeded is being read back.
    bool m_verifying = false;
    // What the write or restore sent, for the read-back.
    PatternBytes m_written{};
};

} // namespace mirelo
