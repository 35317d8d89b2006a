/*
 * Keeps the grid's texts and its current cell, and applies the editing rules. Every text change
 * passes through writeCell, which signals only a real difference, and every move through moveTo,
 * which trims the cell being left before the position changes. A key press edits a copy of the
 * current text, stores it, and in a mode column then moves on.
 */
#include "editor/gridmodel.h"

#include "common/utilities.h"

namespace mirelo {

namespace {

constexpr int keyBackspace = 8;
constexpr int keyDigit0 = 48;
constexpr int keyDigit5 = 53;
constexpr int keyDigit9 = 57;
constexpr int keyUpperC = 67;
constexpr int keyLowerC = 99;

constexpr double longestTime = 31;

} // namespace

GridModel::GridModel(QObject* parent)
    : QObject(parent)
{}

void GridModel::setFormatString(QStringView format)
{
    const qsizetype split = format.indexOf(u';');
    const QStringView columns = split < 0 ? format : format.left(split);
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
        // An empty first entry still uses up row 0, so in ";|1|2" the "1" lands in row 1.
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

// Must use the same test as leaveCell, or the text foretold here would differ from the one the
// cell ends up with.
QString GridModel::textAfterLeaving(int row, int col) const
{
    // The test of the leave rule (leaveCell), without the writing.
    if (isDataCell(row, col) && isTimeColumn(col) &&
        leadingNumber(cellText(row, col)) > longestTime) {
        return QStringLiteral("31");
    }
    return cellText(row, col);
}

void GridModel::setCurrentRow(int row)
{
    moveTo(row, m_col);
}

void GridModel::setCurrentColumn(int col)
{
    moveTo(m_row, col);
}

void GridModel::setCurrentCell(int row, int col)
{
    moveTo(row, col);
}

void GridModel::moveTo(int row, int col)
{
    if (row < 0 || row >= rowCount || col < 0 || col >= colCount) {
        return;
    }
    if (row == m_row && col == m_col) {
        return;
    }
    // Runs while the old cell is still current, so a slot hearing of the trimmed text sees the old
    // position; currentCellChanged comes once the position and the flag are both new.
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

// Does not check its indexes: callers must pass a cell inside the grid.
void GridModel::writeCell(int row, int col, const QString& text)
{
    QString& cell = m_texts[static_cast<std::size_t>(indexOf(row, col))];
    if (cell == text) {
        return;
    }
    cell = text;
    emit cellTextChanged(row, col);
}

void GridModel::leaveCell(int row, int col)
{
    if (isDataCell(row, col) && isTimeColumn(col) &&
        leadingNumber(cellText(row, col)) > longestTime) {
        writeCell(row, col, QStringLiteral("31"));
    }
}

void GridModel::finishEdit()
{
    leaveCell(m_row, m_col);
}

void GridModel::click()
{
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
    // A mode cell holds a single digit, so an accepted key replaces the text and any other key,
    // Backspace included, is ignored.
    if (modeCell) {
        if (code < keyDigit0 || code > keyDigit5) {
            return;
        }
        text.clear();
    }

    if (code == keyBackspace) {
        text.chop(1);
    } else if (code >= keyDigit0 && code <= keyDigit9) {
        // In a fresh time cell holding "12", typing 3 and then 1 gives "3" and then "31". No limit
        // applies while typing: a further 5 gives "315", which is cut to "31" when the cell is
        // left.
        if (m_freshFlag) {
            text.clear();
            m_freshFlag = false;
        }
        text.append(QChar(code));
    } else if (code == keyUpperC || code == keyLowerC) {
        text.clear();
    }
    setCurrentText(text);

    // The digit must be stored before this move, since storing goes to the current cell. On row 64
    // the cursor stays put.
    if (modeCell && m_row < lastStepRow) {
        setCurrentRow(m_row + 1);
    }
}

void GridModel::hide()
{
    if (m_hideDepth++ == 0) {
        emit hidden();
    }
}

void GridModel::show()
{
    // A show without a matching hide is ignored, so the depth never drops below zero.
    if (m_hideDepth == 0) {
        return;
    }
    if (--m_hideDepth == 0) {
        emit shown();
    }
}

QString gridColumnFormat()
{
    return QStringLiteral("No.|LED1 mode|time|LED2 mode|time|LED3 mode|time|LED4 mode|time");
}

QString gridRowFormat()
{
    QString format = QStringLiteral(";");
    for (int n = 1; n <= GridModel::lastStepRow; ++n) {
        format += QLatin1Char('|') + QString::number(n);
    }
    return format;
}

void layOutGrid(GridModel& grid)
{
    // The two calls don't disturb each other: the first text has no ";" and so no row part, and
    // the second has nothing before its ";".
    grid.setFormatString(gridColumnFormat());
    grid.setFormatString(gridRowFormat());
}

} // namespace mirelo
