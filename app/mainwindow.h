#pragma once

#include "app/statusbar.h"

#include <QMainWindow>

#include <array>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace mirelo {

class BusyGate;
class PatternGridView;
class TimeLegend;

// The main window: its place and size, the controls at their places, the menus and the status
// bar. It lays things out and reports what the user does; the command handlers that own each
// control's behaviour connect to the controls and actions below.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(BusyGate& gate, QWidget* parent = nullptr);
    ~MainWindow() override;

    void setStatusText(StatusPanel panel, const QString& text);
    QString statusText(StatusPanel panel) const;

    // Controls, by their names in the layout.
    QLabel* clientFrame = nullptr;
    QToolButton* openButton = nullptr;
    QToolButton* saveButton = nullptr;
    QToolButton* readButton = nullptr;
    QToolButton* writeButton = nullptr;
    QLabel* instructionsLabel = nullptr;
    QPushButton* copyLed1To2Button = nullptr;
    QPushButton* copyLed2To1Button = nullptr;
    std::array<QLabel*, 2> rowCaptions{};
    std::array<QComboBox*, 4> modeLists{};
    std::array<QPushButton*, 4> timeFillButtons{};
    std::array<QLineEdit*, 4> timeBoxes{};
    PatternGridView* patternGrid = nullptr;
    TimeLegend* timeLegend = nullptr;
    StatusBar* statusPanels = nullptr;

    // Menus and their items.
    QMenu* fileMenu = nullptr;
    QAction* openAction = nullptr;
    // "サンプルを開く(&E)": one item an example pattern, in the order of examplePatterns().
    QMenu* examplesMenu = nullptr;
    std::vector<QAction*> exampleActions;
    QAction* saveAction = nullptr;
    QAction* saveAsAction = nullptr;
    QAction* exitAction = nullptr;
    QMenu* editMenu = nullptr;
    // Enabled by the editor's commands while there is a step to undo or redo.
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    // The grid's range commands, also in the grid's context menu; their keys work while the
    // grid has the focus (elsewhere, a time box keeps its own cut and paste). The editor's
    // commands enable them.
    QAction* cutAction = nullptr;
    QAction* copyAction = nullptr;
    QAction* pasteAction = nullptr;
    QAction* deleteAction = nullptr;
    QAction* selectAllAction = nullptr;
    QAction* insertStepsAction = nullptr;
    QAction* removeStepsAction = nullptr;
    // "パターン生成(&G)...": a generated pattern into the chosen steps.
    QAction* generateAction = nullptr;
    QMenu* viewMenu = nullptr;
    QAction* statusBarAction = nullptr;
    QAction* previewAction = nullptr;
    QMenu* toolsMenu = nullptr;
    QAction* clearBufferAction = nullptr;
    QAction* restoreDefaultAction = nullptr;
    QAction* verifyAfterWriteAction = nullptr;
    QAction* portCheckAction = nullptr;
    QMenu* helpMenu = nullptr;
    QAction* modeWindowAction = nullptr;
    QAction* helpAction = nullptr;
    QAction* aboutAction = nullptr;

signals:
    // The window is closing for good: the port is to be closed and the program to end.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls(QWidget* client);
    void buildMenus();
    void buildGridCommands();
    void setCommandsEnabled(bool enabled);

    BusyGate& m_gate;
    bool m_closeWhenIdle = false;
};

} // namespace mirelo
