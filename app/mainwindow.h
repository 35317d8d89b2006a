#pragma once

#include "statusbar.h"
#include "language.h"
#include "pattern.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QVBoxLayout;
class QScrollArea;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QToolButton;
class QUndoStack;

namespace mirelo {

class BusyGate;
class GridModel;
class GridTableModel;
class PatternGridView;
class TimeLegend;

// The main window: the controls in their arrangement, the menus and the status bar. It owns
// its controls: it tells what the user asked for by its signals, and shows what the command
// handlers give it through its setters; no handler reaches a control itself.
//
// The arrangement is the one drawn in twips, kept by layouts: at the drawn font every control
// has its drawn size, and where a text needs more (a larger font, a high-resolution screen, a
// longer translation) the control grows and the others make room. The window can be resized
// and maximised; the grid takes the room beyond what the controls need.
//
// While an exchange holds the busy gate, every command is disabled (Exit excepted), and a close
// is put off until the gate is free; the focus then goes back where it was.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The Edit menu's commands on the grid's range (also in the grid's context menu) and the
    // generator, which the editor's commands enable and disable.
    enum class EditCommand
    {
        Cut,
        Copy,
        Paste,
        Delete,
        SelectAll,
        InsertSteps,
        RemoveSteps,
        Generate,
    };
    Q_ENUM(EditCommand)

    explicit MainWindow(BusyGate& gate, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Undo and redo of `history`, which must outlive the window; once. They are enabled while
    // the history has a step to take and no exchange holds the gate.
    void useHistory(const QUndoStack& history);
    // Undo and redo, for another window whose keys should take them too (the preview).
    QList<QAction*> historyActions() const;

    // The grid shows `grid` (which must outlive the window), and the column tools stand above
    // its columns.
    void showGrid(GridModel* grid);
    // The grid's cells as an item model, for a view of them elsewhere; none before showGrid.
    GridTableModel* gridCells() const;
    // The window raised and active, and the keys to the grid.
    void focusGrid();

    void setStatusText(StatusPanel panel, const QString& text);
    QString statusText(StatusPanel panel) const;
    // The progress of an exchange in the message panel's place, and the panel back.
    void showProgress(int done, int total);
    void hideProgress();

    // The four mode lists' entries, entry 0 chosen in each.
    void setModeEntries(const QStringList& entries);
    // LED n's (1 to 4) time box emptied after a fill.
    void clearTimeBox(int led);

    // "書込み後に照合(&V)".
    bool verifiesAfterWrite() const;
    void setVerifiesAfterWrite(bool verify);
    // "言語(&L)": which of the three is checked.
    void setLanguageChoice(LanguageChoice choice);

    void setEditCommandEnabled(EditCommand command, bool enabled);

    // "最近使ったファイル(&R)": the files, newest first, as "&1 name.eep" to "&8 ..." with the
    // whole name as status tip, then "一覧を消去(&C)"; the menu is disabled while the list is
    // empty.
    void setRecentFiles(const QStringList& fileNames);

    // Asked when the window is about to close for good (not while an exchange holds the gate:
    // the close waits for it, and asks then); false keeps the window open. None at first.
    void setCloseCheck(std::function<bool()> check);
    // The window to the front, restored when it was minimised, and active.
    void bringToFront();

    // The window's drawn place and outer size, frame included, in pixels.
    static QRect defaultOuterPlace();
    // The drawn size less the window's frame, or what the controls and the legend need when
    // that is more.
    QSize defaultSize() const;

signals:
    // The file commands: "開く(&O)..." and its picture button, "上書き保存(&S)",
    // "名前を付けて保存(&A)..." and its picture button, and "サンプルを開く(&E)"'s example
    // `index` (in the order of examplePatterns()).
    void openRequested();
    void saveRequested();
    void saveAsRequested();
    void exampleRequested(int index);
    // The kit: "読出し", "書込み", "点滅データをデフォルトに戻す(&D)", "通信確認(&O)...", and the
    // verify option turned on or off.
    void readRequested();
    void writeRequested();
    void restoreDefaultRequested();
    void portCheckRequested();
    // "すべてのキットに書込み(&K)...": the window that writes every kit.
    void batchWriteRequested();
    void verifyAfterWriteChanged(bool verify);
    // The column tools: an entry chosen in LED n's mode list (by the user only); LED n's time
    // box's text changed (by anyone, its emptying after a fill included); a fill asked for with
    // Enter in the box or its "実行"; an LED copied onto another; "バッファクリア(&C)".
    void modeChosen(int led, int entry);
    void timeTextChanged(int led);
    void timeFillRequested(int led, const QString& text);
    void ledCopyRequested(int fromLed, int toLed);
    void clearBufferRequested();
    // The Edit menu's (and the grid's context menu's) commands.
    void editRequested(mirelo::MainWindow::EditCommand command);
    // "プレビュー(&P)", "言語(&L)", "LEDモードについて", "ヘルプ(&H)", "バージョン情報(&A)".
    void previewRequested();
    void languageChosen(mirelo::LanguageChoice choice);
    void modeWindowRequested();
    void helpRequested();
    void aboutRequested();
    // "最近使ったファイル(&R)"'s file, and its "一覧を消去(&C)".
    void recentFileRequested(const QString& fileName);
    void clearRecentFilesRequested();
    // One local file dropped on the window (a drag of anything else, or of several files, or
    // one while an exchange holds the gate, is refused as it enters).
    void fileDropped(const QString& fileName);
    // The window is closing for good: the port is to be closed and the program to end.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls(QWidget* client);
    void buildMenus();
    void buildGridCommands();
    // Every control its drawn size or what its text needs, and the column tools above the
    // grid's columns; again whenever the font or the grid's headings change.
    void applySizes();
    // The column tools moved over the grid's columns as they stand now: each LED's mode list
    // where its mode column begins, its time box and "実行" ending within its time column, the
    // copy buttons from LED1's and LED3's columns on.
    void placeColumnTools();
    // The legend's room: its whole width (its scroll bar's too when the window is too short
    // for it), or less on a screen too narrow for the whole window.
    void fitLegendWidth();

    // The window's grey (on a light palette) and the pictures drawn for the palette; again
    // whenever the application's palette changes.
    void applyPalette();
    // The controls' and the menu items' signals to the window's own.
    void connectRequests();
    std::vector<std::pair<QAction*, EditCommand>> editActions() const;
    void setCommandsEnabled(bool enabled);
    // Undo and redo as the history and the gate allow.
    void updateHistoryActions();
    // The one local file a drag carries, when the window takes it; empty otherwise.
    QString droppableFile(const QMimeData* data) const;

    // Controls, by their names in the layout.
    QLabel* m_clientFrame = nullptr;
    QToolButton* m_openButton = nullptr;
    QToolButton* m_saveButton = nullptr;
    QToolButton* m_readButton = nullptr;
    QToolButton* m_writeButton = nullptr;
    QLabel* m_instructionsLabel = nullptr;
    QPushButton* m_copyLed1To2Button = nullptr;
    QPushButton* m_copyLed2To1Button = nullptr;
    std::array<QLabel*, 2> m_rowCaptions{};
    // The strip above the grid that holds the copy buttons, the captions and the LEDs' tools.
    QWidget* m_columnTools = nullptr;
    std::array<QComboBox*, patternLedCount> m_modeLists{};
    std::array<QPushButton*, patternLedCount> m_timeFillButtons{};
    std::array<QLineEdit*, patternLedCount> m_timeBoxes{};
    PatternGridView* m_patternGrid = nullptr;
    TimeLegend* m_timeLegend = nullptr;
    StatusBar* m_statusPanels = nullptr;

    // Menus and their items.
    QMenu* m_fileMenu = nullptr;
    QAction* m_openAction = nullptr;
    // "サンプルを開く(&E)": one item an example pattern, in the order of examplePatterns().
    QMenu* m_examplesMenu = nullptr;
    std::vector<QAction*> m_exampleActions;
    // "最近使ったファイル(&R)": the list's items and "一覧を消去(&C)".
    QMenu* m_recentMenu = nullptr;
    QAction* m_clearRecentAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_saveAsAction = nullptr;
    QAction* m_exitAction = nullptr;
    QMenu* m_editMenu = nullptr;
    // Made by useHistory(), first in the Edit menu: enabled while the history has a step to undo
    // or redo, and not while an exchange holds the gate (the editor's commands see to that).
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    // The grid's range commands, also in the grid's context menu; their keys work while the
    // grid has the focus (elsewhere, a time box keeps its own cut and paste). The editor's
    // commands enable them.
    QAction* m_cutAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_pasteAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_selectAllAction = nullptr;
    QAction* m_insertStepsAction = nullptr;
    QAction* m_removeStepsAction = nullptr;
    // "パターン生成(&G)...": a generated pattern into the chosen steps.
    QAction* m_generateAction = nullptr;
    QMenu* m_viewMenu = nullptr;
    QAction* m_statusBarAction = nullptr;
    QAction* m_previewAction = nullptr;
    // "言語(&L)": the language of the next start; one of the three is checked.
    QMenu* m_languageMenu = nullptr;
    QAction* m_japaneseAction = nullptr;
    QAction* m_englishAction = nullptr;
    QAction* m_systemLanguageAction = nullptr;
    QMenu* m_toolsMenu = nullptr;
    QAction* m_clearBufferAction = nullptr;
    QAction* m_restoreDefaultAction = nullptr;
    QAction* m_verifyAfterWriteAction = nullptr;
    QAction* m_portCheckAction = nullptr;
    QAction* m_batchWriteAction = nullptr;
    QMenu* m_helpMenu = nullptr;
    QAction* m_modeWindowAction = nullptr;
    QAction* m_helpAction = nullptr;
    QAction* m_aboutAction = nullptr;

    BusyGate& m_gate;
    bool m_closeWhenIdle = false;
    std::function<bool()> m_closeCheck;
    // The one local file of the drag over the window, while it is over it.
    QString m_draggedFile;
    const QUndoStack* m_history = nullptr;
    QVBoxLayout* m_tools = nullptr;
    // The heights of the mode row and the time row of the column tools.
    std::array<int, 2> m_toolRowHeights{};
    QScrollArea* m_legendArea = nullptr;
    // The note's size, and the font and text it was found for.
    QFont m_noteFont;
    QString m_noteText;
    int m_noteFontHeight = 0;
    QSize m_noteSize;
    // The control that had the focus when a command disabled the window.
    QPointer<QWidget> m_focusBeforeBusy;
};

} // namespace mirelo
