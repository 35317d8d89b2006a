/*
 * Keeps the texts of the grid's cells, the current cell and the selection, and reports each change
 * by signals. Moves go through moveTo(), which applies the leave rule to the old cell before the
 * new one becomes current, and texts go through writeCell(), which hands changes of data cells to
 * record() for the undo history. A write outside hiding is reported as a step at once; writes
 * between the outermost hide() and its show() are gathered into one step. showStep() plays such a
 * step back without recording it again.
 */
#include "gridmodel.h"

#include "pattern.h"
#include "utilities.h"

#include <utility>

namespace mirelo {

namespace {

constexpr int keyBackspace = 8;
constexpr int keyDigit0 = 48;
constexpr int keyDigit5 = 53;
constexpr int keyDigit9 = 57;
constexpr int keyUpperC = 67;
constexpr int keyLowerC = 99;

} // namespace

GridModel::GridModel(QObject* parent)
    : QObject(parent)
{
    // -1 marks a cell that the open bulk step has not changed yet; otherwise the slot is the index
    // of its change in m_bulk.
    m_bulkSlots.fill(-1);
}

void GridModel::setFormatString(QStringView format)
{
    const qsizetype split = format.indexOf(u';');
    const QStringView columns = split < 0 ? format : format.left(split);
    // A format beginning with ";" has no column part. Splitting the empty text would still give
    // one empty heading and clear the corner cell.
    if (!columns.isEmpty()) {
        int col = 0;
        for (const QStringView heading : columns.tokenize(u'|')) {
            if (col >= colCount) {
                break;
            }
            writeCell(0, col++, heading.toString());
        }
    }
    if (split < 0) {
        return;
    }
    int row = 0;
    for (const QStringView heading : format.mid(split + 1).tokenize(u'|')) {
        if (row >= rowCount) {
            break;
        }
        // An empty first row heading leaves the corner as the column part set it; further down, an
        // empty heading is written and clears its cell.
        if (row > 0 || !heading.isEmpty()) {
            writeCell(row, 0, heading.toString());
        }
        ++row;
    }
}

QString GridModel::cellText(int row, int col) const
{
    if (row < 0 || row >= rowCount || col < 0 || col >= colCount) {
        return {};
    }
    return m_texts[static_cast<std::size_t>(indexOf(row, col))];
}

QString GridModel::textAfterLeaving(int row, int col) const
{
    return isDataCell(row, col) ? leaveRuleText(col, cellText(row, col)) : cellText(row, col);
}

// Cuts only from above: a time of "45" becomes "31", while a "0" or any text in a mode column
// comes back unchanged.
QString GridModel::leaveRuleText(int col, const QString& text)
{
    if (isTimeColumn(col) && leadingNumber(text) > longestTime) {
        return QString::number(longestTime);
    }
    return text;
}

void GridModel::setCurrentRow(int row)
{
    setCurrentCell(row, m_col);
}

void GridModel::setCurrentColumn(int col)
{
    setCurrentCell(m_row, col);
}

void GridModel::setCurrentCell(int row, int col)
{
    if (row < 0 || row >= rowCount || col < 0 || col >= colCount) {
        return;
    }
    moveTo(row, col);
    // Needed even when the cell was already current: moveTo() then does nothing, but a larger
    // selection must still shrink to that cell.
    collapseSelection();
}

bool GridModel::isAllSelected() const
{
    return m_selection == GridRange{firstStepRow, lastStepRow, 1, colCount - 1};
}

void GridModel::setSelection(const GridRange& range)
{
    const GridRange cells = range.clippedTo(firstStepRow, lastStepRow, 1, colCount - 1);
    if (cells.isEmpty()) {
        return;
    }
    // The current cell has to lie inside the selection, because anchorOpposite() measures from it.
    if (!cells.contains(m_row, m_col)) {
        moveTo(cells.firstRow, cells.firstColumn);
    }
    m_wholeSteps = m_wholeColumns = false;
    anchorOpposite(cells);
    changeSelection(cells);
}

void GridModel::extendSelection(int row, int col)
{
    if (!isDataCell(row, col)) {
        return;
    }
    // The anchor sits on a heading after a heading cell was made current; the selection then
    // starts at the new cell instead.
    if (!isDataCell(m_anchorRow, m_anchorCol)) {
        m_anchorRow = row;
        m_anchorCol = col;
    }
    moveTo(row, col);
    selectFromAnchor();
}

void GridModel::selectSteps(int row, bool extend)
{
    if (row < firstStepRow || row > lastStepRow) {
        return;
    }
    // Keeps the user's column when it is a data column, so choosing a step moves the current cell
    // only up or down.
    const int col = m_col >= 1 && m_col < colCount ? m_col : 1;
    if (!extend || !isDataCell(m_anchorRow, m_anchorCol)) {
        m_anchorRow = row;
        m_anchorCol = col;
    }
    moveTo(row, col);
    m_wholeSteps = true;
    m_wholeColumns = false;
    selectFromAnchor();
}

void GridModel::selectColumns(int col, bool extend)
{
    if (col < 1 || col >= colCount) {
        return;
    }
    const int row = m_row >= firstStepRow && m_row <= lastStepRow ? m_row : firstStepRow;
    if (!extend || !isDataCell(m_anchorRow, m_anchorCol)) {
        m_anchorRow = row;
        m_anchorCol = col;
    }
    moveTo(row, col);
    m_wholeColumns = true;
    m_wholeSteps = false;
    selectFromAnchor();
}

void GridModel::selectAll()
{
    if (!isDataCell(m_row, m_col)) {
        moveTo(firstStepRow, 1);
    }
    if (!isDataCell(m_anchorRow, m_anchorCol)) {
        m_anchorRow = m_row;
        m_anchorCol = m_col;
    }
    m_wholeSteps = m_wholeColumns = true;
    selectFromAnchor();
}

void GridModel::collapseSelection()
{
    m_anchorRow = m_row;
    m_anchorCol = m_col;
    m_wholeSteps = m_wholeColumns = false;
    changeSelection(isDataCell(m_row, m_col) ? GridRange::cell(m_row, m_col) : GridRange{});
}

// Spans the anchor and the current cell, then widens by the two flags: anchor in row 5, current
// cell in row 3 and whole steps set give rows 3 to 5 across all data columns. The flags last until
// the selection is collapsed or replaced, so a later extendSelection() keeps whole rows or
// columns.
void GridModel::selectFromAnchor()
{
    GridRange range = GridRange::spanning(m_anchorRow, m_anchorCol, m_row, m_col);
    if (m_wholeSteps) {
        range.firstColumn = 1;
        range.lastColumn = colCount - 1;
    }
    if (m_wholeColumns) {
        range.firstRow = firstStepRow;
        range.lastRow = lastStepRow;
    }
    changeSelection(range);
}

// With rows 2 to 10 selected and the current cell in row 3, the distances are 1 and 7, so the
// anchor goes to row 10. On a tie, as in row 6, it goes to the first row.
void GridModel::anchorOpposite(const GridRange& range)
{
    // The corner farthest from the current cell, so that extending from a selection made
    // whole goes on from its far side, as after a drag.
    m_anchorRow = m_row - range.firstRow < range.lastRow - m_row ? range.lastRow : range.firstRow;
    m_anchorCol = m_col - range.firstColumn < range.lastColumn - m_col ? range.lastColumn
                                                                        : range.firstColumn;
}

void GridModel::changeSelection(const GridRange& range)
{
    if (range == m_selection) {
        return;
    }
    m_selection = range;
    // While hidden, only the latest selection matters; show() reports it once.
    if (isHidden()) {
        m_selectionPending = true;
        return;
    }
    emit selectionChanged(m_selection);
}

void GridModel::setCellTexts(const std::vector<GridCellText>& cells)
{
    const HiddenScope hidden(*this);
    // Typing ends before the new texts go in, so that a cut of the typed cell is not mixed up with
    // them. The texts get the leave rule here because these cells are not made current and so are
    // not left later.
    finishEdit();
    for (const GridCellText& cell : cells) {
        if (isDataCell(cell.row, cell.column)) {
            writeCell(cell.row, cell.column, leaveRuleText(cell.column, cell.text));
        }
    }
    m_freshFlag = true;
}

void GridModel::moveTo(int row, int col)
{
    if (row < 0 || row >= rowCount || col < 0 || col >= colCount) {
        return;
    }
    if (row == m_row && col == m_col) {
        return;
    }
    // Must run while the old cell is still current: record() recognises the cut as part of the
    // typing by comparing the cell with m_row and m_col.
    leaveCell(m_row, m_col);
    m_row = row;
    m_col = col;
    // Enter rule.
    m_freshFlag = true;
    emit currentCellChanged(m_row, m_col);
}

void GridModel::setCurrentText(const QString& text)
{
    writeCell(m_row, m_col, text);
}

void GridModel::writeCell(int row, int col, const QString& text)
{
    QString& cell = m_texts[static_cast<std::size_t>(indexOf(row, col))];
    if (cell == text) {
        return;
    }
    // Recorded before the assignment below, while the cell still holds its old text. Headings and
    // texts put back by showStep() are not recorded.
    if (m_recording && !m_showingStep && isDataCell(row, col)) {
        record(row, col, cell, text);
    }
    cell = text;
    emit cellTextChanged(row, col);
}

void GridModel::leaveCell(int row, int col)
{
    if (isDataCell(row, col)) {
        const QString left = leaveRuleText(col, cellText(row, col));
        if (left != cellText(row, col)) {
            m_cutting = true;
            writeCell(row, col, left);
            m_cutting = false;
        }
    }
    // The current cell is the only one typed into: leaving it ends the typing.
    m_typingOpen = false;
}

void GridModel::setRecording(bool on)
{
    m_recording = on;
    m_typingOpen = false;
}

// Turns one changed text into a step or a part of one. Typing "4", "5" into a time cell and
// leaving it gives three reports: "4" opens the typing, "45" and the cut to "31" are marked as
// continuing it, so the history can merge them into one step.
void GridModel::record(int row, int col, const QString& before, const QString& after)
{
    GridStep step;
    step.changes.push_back({row, col, before, after});
    step.beginRow = step.endRow = m_row;
    step.beginCol = step.endCol = m_col;
    step.beginSelection = step.endSelection = m_selection;
    const bool typedCell = m_typingOpen && row == m_row && col == m_col;

    // The cut of a cell being typed into is reported on its own even during a bulk operation, so
    // undoing the bulk change does not undo the typing with it.
    if (m_bulkOpen && !(typedCell && m_cutting)) {
        // A bulk operation leaves the typed cell first; its cut, above, is the typing's.
        m_typingOpen = false;
        const auto i = static_cast<std::size_t>(indexOf(row, col));
        // A cell written several times keeps its first text before and its last text after, in a
        // single change.
        if (m_bulkSlots[i] < 0) {
            m_bulkSlots[i] = static_cast<int>(m_bulk.changes.size());
            m_bulk.changes.push_back({row, col, before, after});
        } else {
            m_bulk.changes[static_cast<std::size_t>(m_bulkSlots[i])].after = after;
        }
        return;
    }
    if (m_keying && !typedCell) {
        m_typingOpen = true;
    } else {
        step.continues = typedCell || m_cutting;
    }
    emit stepRecorded(step);
}

void GridModel::showStep(const GridStep& step, bool start)
{
    m_typingOpen = false;
    // Keeps writeCell() from recording and hide() from opening a bulk step while the history is
    // being played back.
    m_showingStep = true;
    {
        const HiddenScope hidden(*this);
        for (const GridStep::Change& change : step.changes) {
            writeCell(change.row, change.col, start ? change.before : change.after);
        }
        const int row = start ? step.beginRow : step.endRow;
        const int col = start ? step.beginCol : step.endCol;
        if (row >= 0 && row < rowCount && col >= 0 && col < colCount) {
            // Set directly, not by moveTo(), whose leave rule could alter a text just put back.
            // The selection follows afterwards because its checks need the new current cell.
            m_row = row;
            m_col = col;
        }
        const GridRange& selection = start ? step.beginSelection : step.endSelection;
        if (selection.contains(m_row, m_col) && isDataCell(m_row, m_col)) {
            m_wholeSteps = m_wholeColumns = false;
            anchorOpposite(selection);
            changeSelection(selection);
        } else {
            collapseSelection();
        }
        m_freshFlag = true;
        emit currentCellChanged(m_row, m_col);
    }
    m_showingStep = false;
}

void GridModel::beginVisits()
{
    hide();
    // Visits can nest; only the outermost one ends the typing and remembers the user's place, and
    // only its end returns there.
    if (m_visitDepth++ == 0) {
        finishEdit();
        m_visitStart = Place{m_row,       m_col,        m_selection, m_anchorRow,
                             m_anchorCol, m_wholeSteps, m_wholeColumns};
    }
}

void GridModel::endVisits()
{
    if (m_visitDepth > 0 && --m_visitDepth == 0) {
        const Place& start = m_visitStart;
        // The way back applies the leave rule to the last visited cell. It all happens before
        // show(), so the recorded step ends at the user's place and not at the last visited cell.
        moveTo(start.row, start.col);
        m_anchorRow = start.anchorRow;
        m_anchorCol = start.anchorCol;
        m_wholeSteps = start.wholeSteps;
        m_wholeColumns = start.wholeColumns;
        changeSelection(start.selection);
        m_freshFlag = true;
    }
    show();
}

void GridModel::finishEdit()
{
    leaveCell(m_row, m_col);
}

void GridModel::click()
{
    // Makes the next digit replace the text even when the click fell on the cell already current,
    // where moveTo() does not set the flag.
    m_freshFlag = true;
}

void GridModel::keyPress(int code)
{
    // The headings are never edited, whatever made a heading cell current.
    if (!isDataCell(m_row, m_col)) {
        return;
    }
    const bool modeCell = isModeColumn(m_col);
    QString text = currentText();
    if (modeCell) {
        // By key a mode cell takes only the digits 0 to 5, each replacing the old one; Backspace
        // and C do nothing here.
        if (code < keyDigit0 || code > keyDigit5) {
            return;
        }
        text.clear();
    }
    const bool digit = code >= keyDigit0 && code <= keyDigit9;
    if (digit || code == keyBackspace || code == keyUpperC || code == keyLowerC) {
        // Typing is into the current cell alone.
        collapseSelection();
    }

    if (code == keyBackspace) {
        text.chop(1);
    } else if (digit) {
        // The first digit after entering a cell replaces its text, later ones are appended: on
        // "12", the keys 3 and 0 give "3" and then "30".
        if (m_freshFlag) {
            text.clear();
            m_freshFlag = false;
        }
        text.append(QChar(code));
    } else if (code == keyUpperC || code == keyLowerC) {
        text.clear();
    }
    // Set around the write alone, so that record() can tell typed texts from those written by
    // other code. Any other key leaves the text equal, and writeCell() ignores it.
    m_keying = true;
    setCurrentText(text);
    m_keying = false;

    // Moves on to the next step even when the digit was the one already there; in the last row the
    // current cell stays.
    if (modeCell && m_row < lastStepRow) {
        setCurrentRow(m_row + 1);
    }
}

void GridModel::hide()
{
    // Only the outermost hide() opens a bulk step, so nested operations end up in one undo step.
    if (m_hideDepth++ == 0) {
        if (m_recording && !m_showingStep) {
            m_bulk = GridStep{};
            m_bulk.beginRow = m_row;
            m_bulk.beginCol = m_col;
            m_bulk.beginSelection = m_selection;
            m_bulkOpen = true;
        }
        emit hidden();
    }
}

void GridModel::show()
{
    if (m_hideDepth == 0) {
        return;
    }
    if (--m_hideDepth == 0) {
        if (m_bulkOpen) {
            m_bulkOpen = false;
            GridStep step = std::move(m_bulk);
            m_bulk = GridStep{};
            // Runs over all changes before the unchanged ones are dropped; otherwise their slots
            // would keep an index into a step that is gone.
            for (const GridStep::Change& change : step.changes) {
                m_bulkSlots[static_cast<std::size_t>(indexOf(change.row, change.col))] = -1;
            }
            // Cells written back to what they showed are no change.
            std::erase_if(step.changes, [](const GridStep::Change& change) {
                return change.before == change.after;
            });
            if (!step.changes.empty()) {
                step.endRow = m_row;
                step.endCol = m_col;
                step.endSelection = m_selection;
                emit stepRecorded(step);
            }
        }
        if (std::exchange(m_selectionPending, false)) {
            emit selectionChanged(m_selection);
        }
        emit shown();
    }
}

// Gives "No.|LED1 mode|time|LED2 mode|time" and so on, untranslated; without a ";" it sets only
// the heading row.
QString gridColumnFormat()
{
    //: The heading of the grid's column of step numbers.
    QString format = GridModel::tr("No.");
    for (int led = 1; led <= patternLedCount; ++led) {
        //: The heading of an LED's mode column in the grid.
        format += QLatin1Char('|') + GridModel::tr("LED%1 mode").arg(led) + QLatin1Char('|') +
                  //: The heading of an LED's time column, right of its "LED%1 mode".
                  GridModel::tr("time");
    }
    return format;
}

QString gridRowFormat()
{
    // The text begins ";|1|2", so row 0 gets an empty heading, which setFormatString() skips, and
    // the number n lands in row n.
    QString format = QStringLiteral(";");
    for (int n = 1; n <= GridModel::lastStepRow; ++n) {
        format += QLatin1Char('|') + QString::number(n);
    }
    return format;
}

void layOutGrid(GridModel& grid)
{
    grid.setFormatString(gridColumnFormat());
    grid.setFormatString(gridRowFormat());
}

} // namespace mirelo
