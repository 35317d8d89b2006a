#pragma once

#include "device/frmcom.h"
#include "device/kitprotocol.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace mirelo {

class BusyGate;
class Com;
class GridModel;
class frmMain;
struct AppState;

// Wires the device commands to the main window: the buttons "読出し" and "書込み", the Tools
// menu's "点滅データをデフォルトに戻す(&D)" and "通信確認(&O)...". Constructed once the main window
// exists; everything passed in must outlive it.
//
// One exchange at a time: each command holds the gate from its first step to its last message,
// so the main window disables its commands and the grid meanwhile and puts off a close until the
// command is over; a handler called while the gate is held does nothing. While the kit answers,
// the status bar shows how far the exchange has got and the cursor says the program is busy.
class DeviceCommands : public QObject
{
    Q_OBJECT
public:
    DeviceCommands(frmMain& main, AppState& state, GridModel& grid, BusyGate& gate, Com& com,
                   KitProtocol& protocol, QObject* parent = nullptr);
    ~DeviceCommands() override;

    // Command_read: the kit's pattern into the table, then the table into the grid.
    void Command_read_Click();
    // Command_write: the grid into the table, then the table into the kit.
    void Command_write_Click();
    // nmuDeviceDataClear: the kit back to its built-in pattern; table and grid untouched.
    void nmuDeviceDataClear_Click();
    // mnuToolsCom: the port dialog, nothing else.
    void mnuToolsCom_Click();

    // A new port dialog, modal over the main window, until it closes.
    void showPortDialog();
    // The port dialog while one is showing.
    frmCom* portDialog() const { return m_dialog; }

private:
    struct Outcome
    {
        QString status;
        QString message;
    };
    void runCommand(const std::function<void()>& steps, const Outcome& success,
                    const Outcome& failure);
    void exchangeStarted(KitProtocol::Exchange exchange, int total);
    void exchangeFinished();

    frmMain& m_main;
    AppState& m_state;
    GridModel& m_grid;
    BusyGate& m_gate;
    Com& m_com;
    KitProtocol& m_protocol;
    QPointer<frmCom> m_dialog;
    bool m_busyCursor = false;
};

} // namespace mirelo
