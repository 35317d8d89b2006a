/*
 * Carries the main window's editing requests to the grid model and reports the results on the
 * message panel. The constructor connects the window's signals to handlers; those that change the
 * grid first return if the gate is held, then leave the cell work to helper functions that take
 * the grid. The undo history is built on the same grid, so commands do not record steps
 * themselves. Changes of the gate, the selection or the clipboard lead to one function that works
 * out afresh which edit commands are enabled.
 */
#include "editorcommands.h"

#include "commandtexts.h"
#include "mainwindow.h"
#include "busygate.h"
#include "messages.h"
#include "columnfill.h"
#include "gridclipboard.h"
#include "gridmodel.h"
#include "gridpattern.h"
#include "ledmode.h"
#include "patterngridview.h"
#include "patterntable.h"
#include "rangeedits.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace mirelo {

namespace {

QString timeRangeText()
{
    return EditorCommands::tr("設定範囲は、1≦n≦31です。");
}

// Beside the text of a one-cell copy: which kind of cell it came from, so that pasting it onto
// a range fills the cells of that kind.
const QString cellKindFormat = QStringLiteral("application/x-mirelo-cell-kind");
// Paste compares the stored bytes with these two values; anything else under the format is treated
// as no kind at all.
const QByteArray modeKind = QByteArrayLiteral("mode");
const QByteArray timeKind = QByteArrayLiteral("time");

// A refused value as the message names it: a long one cut short.
QString shownValue(const QString& text)
{
    // A text of exactly 16 characters is shown whole; one of 17 becomes its first 16 and the
    // ellipsis.
    constexpr qsizetype longest = 16;
    return text.size() > longest ? text.left(longest) + QStringLiteral("…") : text;
}

} // namespace

EditorCommands::EditorCommands(MainWindow& main, PatternBytes& table, GridModel& grid,
                               BusyGate& gate, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_table(table)
    , m_grid(grid)
    , m_gate(gate)
    , m_history(grid)
{
    // The grid part of the main window's load: headings first, then the view sized from them.
    layOutGrid(m_grid);
    m_main.showGrid(&m_grid);

    connect(&m_main, &MainWindow::clearBufferRequested, this, &EditorCommands::clearBuffer);
    connect(&m_main, &MainWindow::modeChosen, this, &EditorCommands::modeChosen);
    // Also when the window empties the box after a fill.
    connect(&m_main, &MainWindow::timeTextChanged, this, &EditorCommands::timeBoxChanged);
    connect(&m_main, &MainWindow::timeFillRequested, this, &EditorCommands::fillTime);
    connect(&m_main, &MainWindow::ledCopyRequested, this, &EditorCommands::copyLed);
    connect(&m_main, &MainWindow::editRequested, this, [this](MainWindow::EditCommand command) {
        switch (command) {
        case MainWindow::EditCommand::Cut:
            cut();
            break;
        case MainWindow::EditCommand::Copy:
            copy();
            break;
        case MainWindow::EditCommand::Paste:
            paste();
            break;
        case MainWindow::EditCommand::Delete:
            deleteCells();
            break;
        case MainWindow::EditCommand::SelectAll:
            selectAll();
            break;
        case MainWindow::EditCommand::InsertSteps:
            insertSteps();
            break;
        case MainWindow::EditCommand::RemoveSteps:
            removeSteps();
            break;
        case MainWindow::EditCommand::Generate:
            generatePattern();
            break;
        }
    });
    // The window's undo and redo take their steps from this history.
    m_main.useHistory(m_history.stack());

    connect(&m_gate, &BusyGate::busyChanged, this, &EditorCommands::updateEditActions);
    connect(&m_grid, &GridModel::selectionChanged, this, &EditorCommands::updateEditActions);
    // What the clipboard holds is looked at when it changes only: for another program's
    // clipboard that asks that program.
    const auto clipboardChanged = [this] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        // The clipboard may hand back no data at all, which counts as no text. The answer is kept,
        // so gate and selection changes can update the actions without asking the clipboard again.
        m_clipboardHasText = data && data->hasText();
        updateEditActions();
    };
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, clipboardChanged);
    // The signal tells of later changes only, so what the clipboard holds at start-up is looked at
    // here; the call also gives the edit actions their first enabled state.
    clipboardChanged();
}

bool EditorCommands::busy() const
{
    return m_gate.isBusy();
}

void EditorCommands::clearBuffer()
{
    if (busy()) {
        return;
    }
    clearPatternTable(m_table);
    m_main.setStatusText(StatusPanel::Message, tableClearedText());
    tableToGrid(m_table, m_grid);
    // Emitted last, so that whoever listens finds the table and the grid already holding the
    // cleared pattern.
    emit patternReplaced();
}

void EditorCommands::initModeLists()
{
    QStringList entries;
    for (int mode = 0; mode < namedModeCount; ++mode) {
        entries << ledModeListText(mode);
    }
    m_main.setModeEntries(entries);
    // Goes through the user's handler, gate check included: with the gate held the lists would get
    // their entries but the mode columns would stay unfilled.
    for (int led = 1; led <= 4; ++led) {
        modeChosen(led, 0);
    }
    // The grid as start-up leaves it is where the user's history begins.
    m_history.clear();
}

void EditorCommands::modeChosen(int led, int entry)
{
    if (busy()) {
        return;
    }
    // Arrowing through a list chooses every entry on the way: one step for them all.
    const int column = 2 * led - 1;
    // Modes sit in the odd columns and times in the even ones: LED1 has 1 and 2, LED4 has 7 and 8.
    // The scope object lives to the end of the function, so the fill below happens inside it; it
    // must stay a named variable declared before the fill.
    const GridHistory::JoinScope joining(m_history, column);
    fillModeColumn(m_grid, column, entry);
}

void EditorCommands::timeBoxChanged()
{
    // No value is checked here: the range is shown again after each change, whatever the box now
    // holds.
    m_main.setStatusText(StatusPanel::Message, timeRangeText());
}

void EditorCommands::fillTime(int led, const QString& text)
{
    if (busy()) {
        return;
    }
    fillTimeColumn(m_grid, 2 * led, text);
    if (text.isEmpty()) {
        // Emptying an empty box is still a change of its text for the message panel.
        timeBoxChanged();
    } else {
        // Emptying a filled box changes its text, which comes back through timeTextChanged, so the
        // range text ends up on the panel in both branches.
        m_main.clearTimeBox(led);
    }
}

void EditorCommands::copyLed(int fromLed, int toLed)
{
    if (busy()) {
        return;
    }
    copyLedSteps(m_grid, m_table, fromLed, toLed);
}

void EditorCommands::generatePattern()
{
    // The dialog runs its own event loop, so a second request can arrive while it is open; the
    // pointer turns that one away.
    if (busy() || m_generatorDialog) {
        return;
    }
    // The selected steps and the LEDs whose columns the selection touches; with one cell
    // selected, every step, and the LEDs chosen last time.
    GeneratorTarget steps;
    GeneratorChoices choices = m_generatorChoices;
    if (const GridRange selected = m_grid.selection(); selected.cellCount() > 1) {
        // Grid rows count from 1 and the generator's steps from 0: rows 3 to 10 become steps 2 to
        // 9.
        steps.firstStep = selected.firstRow - 1;
        steps.lastStep = selected.lastRow - 1;
        // Replaces the remembered LED choices completely: a selection from LED2 to LED3 gives
        // false, true, true, false.
        for (int led = 1; led <= 4; ++led) {
            choices.leds[static_cast<std::size_t>(led - 1)] =
                led >= selected.firstLed() && led <= selected.lastLed();
        }
    }
    GeneratorDialog dialog(patternFromGridTexts(m_grid), steps, choices, &m_main);
    m_generatorDialog = &dialog;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    m_generatorDialog = nullptr;
    // Taken before the answer is looked at, so a cancelled dialog also leaves its choices for the
    // next time.
    m_generatorChoices = dialog.choices();
    // An exchange cannot start while the dialog is up, but the dialog's answer may come late.
    if (!accepted || busy()) {
        return;
    }
    m_grid.setCellTexts(cellTextsOf(dialog.cells()));
}

void EditorCommands::undo()
{
    if (busy()) {
        return;
    }
    m_history.undo();
}

void EditorCommands::redo()
{
    if (busy()) {
        return;
    }
    m_history.redo();
}

void EditorCommands::cut()
{
    if (busy() || m_grid.selection().isEmpty()) {
        return;
    }
    // Counted before the cells are cleared, for the message at the end.
    const int cells = m_grid.selection().cellCount();
    // Must come before the clearing, which would otherwise leave only cleared cells to copy. The
    // message copy() puts on the panel is replaced by the one below.
    copy();
    clearCells(m_grid, m_grid.selection());
    m_main.setStatusText(StatusPanel::Message, tr("%n 個のセルを切り取りました。", nullptr, cells));
}

void EditorCommands::copy()
{
    const GridRange range = m_grid.selection();
    if (busy() || range.isEmpty()) {
        return;
    }
    auto* data = new QMimeData;
    data->setText(rangeClipboardText(m_grid, range));
    // Only a single cell carries its kind; a larger range goes out as plain text alone.
    if (range.cellCount() == 1) {
        data->setData(cellKindFormat,
                      cellKindOfColumn(range.firstColumn) == CellKind::Mode ? modeKind : timeKind);
    }
    // The clipboard takes ownership of the data object, so it must not be deleted or changed after
    // this.
    QGuiApplication::clipboard()->setMimeData(data);
    m_main.setStatusText(StatusPanel::Message,
                         tr("%n 個のセルをコピーしました。", nullptr, range.cellCount()));
}

void EditorCommands::paste()
{
    if (busy() || m_grid.selection().isEmpty()) {
        return;
    }
    // The panel keeps it, but cuts a long text at its width and is easily missed: the box says
    // it whole.
    const auto refuse = [this](const QString& message) {
        m_main.setStatusText(StatusPanel::Message, message);
        showMessageBox(&m_main, QMessageBox::Warning, tr("貼り付け失敗"), message);
    };
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // With no clipboard data the text is empty. The null check is not repeated at hasFormat below,
    // which counts on an empty text having been refused before it.
    const QString text = data && data->hasText() ? data->text() : QString();
    const ClipboardRead read = readClipboardText(text);
    if (read.outcome == ClipboardReadOutcome::TooLong) {
        refuse(tr("クリップボードのテキストが長すぎるため貼り付けできません（%1 文字まで）。")
                   .arg(maxClipboardLength));
        return;
    }
    if (read.outcome == ClipboardReadOutcome::Empty) {
        refuse(tr("クリップボードに貼り付けられるテキストがありません。"));
        return;
    }
    std::optional<CellKind> copiedKind;
    // Text from another program, or from a copy of several cells, has no such format, and
    // copiedKind stays empty.
    if (data->hasFormat(cellKindFormat)) {
        const QByteArray kind = data->data(cellKindFormat);
        if (kind == modeKind || kind == timeKind) {
            copiedKind = kind == modeKind ? CellKind::Mode : CellKind::Time;
        }
    }

    const PasteResult result = pasteBlock(m_grid, read.block, copiedKind);
    switch (result.outcome) {
    case PasteResult::Outcome::BadValue:
        // Both columns of an LED give its number: 1 and 2 give (column + 1) / 2 = 1, 7 and 8 give
        // 4. The refused value is put in last, since a "%1" inside it would otherwise be taken for
        // a place marker by a later arg().
        refuse(GridModel::isModeColumn(result.column)
                   ? tr("貼り付けできません：ステップ %1 の LED%2 のモードに「%3」は入りません"
                        "（0～7 の整数）。")
                         .arg(result.row)
                         .arg((result.column + 1) / 2)
                         .arg(shownValue(result.text))
                   : tr("貼り付けできません：ステップ %1 の LED%2 の時間に「%3」は入りません"
                        "（1～32 の整数）。")
                         .arg(result.row)
                         .arg((result.column + 1) / 2)
                         .arg(shownValue(result.text)));
        return;
    case PasteResult::Outcome::NoCellOfItsKind:
        refuse(tr("貼り付けできません：選択範囲にコピーしたセルと同じ種類（モードまたは時間）の"
                  "セルがありません。"));
        return;
    case PasteResult::Outcome::Pasted:
        break;
    }
    // tr() puts the pasted count in place of %n, and arg() then puts the number left out in place
    // of %1.
    m_main.setStatusText(StatusPanel::Message,
                         result.leftOut > 0
                             ? tr("%n 個のセルを貼り付けました。範囲外の %1 個は除きました。", nullptr,
                                  result.pasted)
                                   .arg(result.leftOut)
                             : tr("%n 個のセルを貼り付けました。", nullptr, result.pasted));
}

void EditorCommands::deleteCells()
{
    if (busy() || m_grid.selection().isEmpty()) {
        return;
    }
    // The message gives the count clearCells returns, while cut() gives the size of the selection.
    const int cells = clearCells(m_grid, m_grid.selection());
    m_main.setStatusText(StatusPanel::Message, tr("%n 個のセルをクリアしました。", nullptr, cells));
}

void EditorCommands::selectAll()
{
    if (busy()) {
        return;
    }
    m_grid.selectAll();
}

void EditorCommands::insertSteps()
{
    if (busy() || m_grid.selection().isEmpty()) {
        return;
    }
    // The namespace has to be written out: inside the class the plain name finds the member
    // function without parameters, which hides the one that works on the grid.
    const StepShiftResult result = mirelo::insertSteps(m_grid, m_grid.selection());
    m_main.setStatusText(
        StatusPanel::Message,
        result.lostSteps > 0
            ? tr("%n ステップを挿入しました。ステップ 64 より後ろに押し出された %1 ステップの"
                 "データは消えました。",
                 nullptr, result.steps)
                  .arg(result.lostSteps)
            : tr("%n ステップを挿入しました。", nullptr, result.steps));
}

void EditorCommands::removeSteps()
{
    if (busy() || m_grid.selection().isEmpty()) {
        return;
    }
    // Qualified for the same reason as in insertSteps().
    const StepShiftResult result = mirelo::removeSteps(m_grid, m_grid.selection());
    m_main.setStatusText(StatusPanel::Message, tr("%n ステップを削除しました。", nullptr, result.steps));
}

void EditorCommands::updateEditActions()
{
    using Command = MainWindow::EditCommand;
    const bool cells = !busy() && !m_grid.selection().isEmpty();
    for (const Command command : {Command::Cut, Command::Copy, Command::Delete,
                                  Command::InsertSteps, Command::RemoveSteps}) {
        m_main.setEditCommandEnabled(command, cells);
    }
    // Only says that some text is there; whether it can be pasted is decided in paste(), which
    // reads it and refuses with a message.
    m_main.setEditCommandEnabled(Command::Paste, cells && m_clipboardHasText);
    // Needs no selection to start from, and goes off once there is nothing more to select.
    m_main.setEditCommandEnabled(Command::SelectAll, !busy() && !m_grid.isAllSelected());
    // Does not depend on the selection, because without a range the generator works on every step.
    m_main.setEditCommandEnabled(Command::Generate, !busy());
}

} // namespace mirelo
