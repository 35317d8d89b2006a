#pragma once

#include "app/statusbar.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <vector>

class QAction;
class QComboBox;
class QGridLayout;
class QScrollArea;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QUndoStack;

namespace mirelo {

class BusyGate;
class PatternGridView;
class TimeLegend;

// The main window: the controls in their arrangement, the menus and the status bar. It lays
// things out and reports what the user does; the command handlers that own each control's
// behaviour connect to the controls and actions below.
//
// The arrangement is the one drawn in twips, kept by layouts: at the drawn font every control
// has its drawn size, and where a text needs more (a larger font, a high-resolution screen, a
// longer translation) the control grows and the others make room. The window can be resized
// and maximised; the grid takes the room beyond what the controls need.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(BusyGate& gate, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Undo and redo of `history`, which must outlive the window; once.
    void useHistory(const QUndoStack& history);

    void setStatusText(StatusPanel panel, const QString& text);
    QString statusText(StatusPanel panel) const;

    // The window's drawn place and outer size, frame included, in pixels.
    static QRect defaultOuterPlace();
    // The drawn size less the window's frame, or what the controls and the legend need when
    // that is more.
    QSize defaultSize() const;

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
    // Made by useHistory(), first in the Edit menu: enabled while the history has a step to undo
    // or redo, and not while an exchange holds the gate (the editor's commands see to that).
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
    // "言語(&L)": the language of the next start; one of the three is checked.
    QMenu* languageMenu = nullptr;
    QAction* japaneseAction = nullptr;
    QAction* englishAction = nullptr;
    QAction* systemLanguageAction = nullptr;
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
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildControls(QWidget* client);
    void buildMenus();
    void buildGridCommands();
    // Every control its drawn size or what its text needs, and the column tools above the
    // grid's columns; again whenever the font or the grid's headings change.
    void applySizes();
    // The window's grey (on a light palette) and the pictures drawn for the palette; again
    // whenever the application's palette changes.
    void applyPalette();
    void setCommandsEnabled(bool enabled);

    BusyGate& m_gate;
    bool m_closeWhenIdle = false;
    QGridLayout* m_tools = nullptr;
    QScrollArea* m_legendArea = nullptr;
    // The control that had the focus when a command disabled the window.
    QPointer<QWidget> m_focusBeforeBusy;
};

} // namespace mirelo
