#pragma once

#include "common/appstate.h"
#include "device/kitprotocol.h"
#include "device/portdialog.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace mirelo {

class BusyGate;
class SerialLine;
class GridModel;
class MainWindow;
struct AppState;

// Wires the device commands to the main window: the buttons "読出し" and "書込み", the Tools
// menu's "点滅データをデフォルトに戻す(&D)" and "通信確認(&O)...". Constructed once the main window
// exists; everything passed in must outlive it.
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
    DeviceCommands(MainWindow& main, AppState& state, GridModel& grid, BusyGate& gate,
                   SerialLine& com, KitProtocol& protocol, QObject* parent = nullptr);
    ~DeviceCommands() override;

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

private:
    struct Outcome
    {
        QString status;
        QString message;
    };
    void runCommand(const std::function<void()>& steps, const Outcome& success,
                    const Outcome& failure);
    // After a write that succeeded: reads the kit back and fails the command when it holds
    // anything but `expected`. The table is left as it was.
    void verifyWrite(const PatternTableBytes& expected);
    void exchangeStarted(KitProtocol::Exchange exchange, int total);
    void exchangeFinished();

    MainWindow& m_main;
    AppState& m_state;
    GridModel& m_grid;
    BusyGate& m_gate;
    SerialLine& m_com;
    KitProtocol& m_protocol;
    QPointer<PortDialog> m_dialog;
    bool m_busyCursor = false;
    // The failure box's details, set by a command's steps.
    QString m_failureDetails;
};

} // namespace mirelo
