#pragma once

#include "shell/statussink.h"

#include <QMainWindow>

#include <array>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace mirelo {

class BusyGate;
class GridView;
class StatusBar;
class TimeLegend;

// The main window: its place and size, the controls at their places, the menus and the status
// bar. It lays things out and reports what the user does; the command handlers that own each
// control's behaviour connect to the controls and actions below.
class frmMain : public QMainWindow, public StatusSink
{
    Q_OBJECT
public:
    explicit frmMain(BusyGate& gate, QWidget* parent = nullptr);
    ~frmMain() override;

    void SetStatusText(int panel, const QString& text) override;
    QString statusText(int panel) const;

    // Controls, by their names in the layout.
    QLabel* Label_xx = nullptr;
    QToolButton* Command_open = nullptr;
    QToolButton* Command_save = nullptr;
    QToolButton* Command_read = nullptr;
    QToolButton* Command_write = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* Command_cp12 = nullptr;
    QPushButton* Command_cp21 = nullptr;
    std::array<QLabel*, 2> Label11{};
    std::array<QComboBox*, 4> Combo_led{};     // Combo_led1 to Combo_led4
    std::array<QPushButton*, 4> Command_led{}; // Command_led1 to Command_led4
    std::array<QLineEdit*, 4> Text_time{};     // Text_time1 to Text_time4
    GridView* MSFlexGrid1 = nullptr;
    TimeLegend* Frame1 = nullptr;
    StatusBar* sbStatusBar = nullptr;

    // Menus and their items.
    QMenu* mnuFile = nullptr;
    QAction* mnuFileOpen = nullptr;
    QAction* mnuFileSave = nullptr;
    QAction* mnuFileSaveAs = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuViewStatusBar = nullptr;
    QMenu* mnuTools = nullptr;
    QAction* mnuBufferClear = nullptr;
    QAction* nmuDeviceDataClear = nullptr;
    QAction* mnuToolsCom = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuMode = nullptr;
    QAction* mnuHelpf = nullptr;
    QAction* mnuHelpAbout = nullptr;

signals:
    // The window is closing for good: the port is to be closed and the program to end.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls(QWidget* client);
    void buildMenus();
    void setCommandsEnabled(bool enabled);

    BusyGate& m_gate;
    bool m_closeWhenIdle = false;
};

} // namespace mirelo
