/*
 * Rewrites whole columns of the pattern grid: one mode digit or one time down all 64 steps, or one
 * LED's steps copied onto another. The two fills walk the rows by making each cell current and
 * then setting its text, so the grid's own rule for leaving a cell runs along the way. The copy
 * goes through the byte table instead. All three refuse bad arguments before they touch the grid,
 * and keep it hidden while they work.
 */
#include "editor/columnfill.h"

#include "common/utilities.h"
#include "editor/gridmodel.h"
#include "editor/patterntable.h"

#include <cmath>

namespace mirelo {

namespace {

constexpr double shortestTime = 1;
constexpr double longestTime = 31;

bool isDigit(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (base == 16) {
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    }
    if (base == 8) {
        return u >= u'0' && u <= u'7';
    }
    return u >= u'0' && u <= u'9';
}

// Counts the digits of `base` from position p on.
qsizetype skipDigits(QStringView s, qsizetype p, int base)
{
    while (p < s.size() && isDigit(s[p], base)) {
        ++p;
    }
    return p;
}

// Whole values are written without a decimal point, so 7 + 3 gives "10" and 2.5 + 1 gives "3.5".
// The cast cannot overflow, since the caller passes only sums from 1 to 31.
QString numberText(double value)
{
    if (value == std::floor(value)) {
        return QString::number(static_cast<qint64>(value));
    }
    return QString::number(value, 'g', 15);
}

} // namespace

// Checks the shape by scanning and succeeds only if the scan ends at the end of the trimmed text:
// "12ab" stops at position 2 of 4 and fails. On false, `value` is left untouched.
bool wholeTextNumber(const QString& text, double& value)
{
    const QString trimmed = text.trimmed();
    const QStringView s(trimmed);
    qsizetype p = 0;
    if (s.size() >= 2 && s[0] == u'&' && (s[1].toUpper() == u'H' || s[1].toUpper() == u'O')) {
        const int base = s[1].toUpper() == u'H' ? 16 : 8;
        p = skipDigits(s, 2, base);
        if (p == 2) {
            return false;
        }
    } else {
        if (p < s.size() && (s[p] == u'+' || s[p] == u'-')) {
            ++p;
        }
        const qsizetype intStart = p;
        p = skipDigits(s, p, 10);
        qsizetype digits = p - intStart;
        if (p < s.size() && s[p] == u'.') {
            const qsizetype fracStart = ++p;
            p = skipDigits(s, p, 10);
            digits += p - fracStart;
        }
        // Digits on either side of the point count together, so ".5" and "5." pass while "." and
        // an empty text fail.
        if (digits == 0) {
            return false;
        }
        if (p < s.size() && QStringView(u"eEdD").contains(s[p])) {
            ++p;
            if (p < s.size() && (s[p] == u'+' || s[p] == u'-')) {
                ++p;
            }
            const qsizetype expStart = p;
            p = skipDigits(s, p, 10);
            if (p == expStart) {
                return false;
            }
        }
    }
    if (p != s.size()) {
        return false;
    }
    value = leadingNumber(s);
    return true;
}

void fillModeColumn(GridModel& grid, int column, int mode)
{
    if (!GridModel::isModeColumn(column) || mode < 0 || mode > 7) {
        return;
    }
    const GridModel::HiddenScope hidden(grid);
    grid.finishEdit();
    const QString digit = QString::number(mode);
    for (int row = GridModel::firstStepRow; row <= GridModel::lastStepRow; ++row) {
        grid.setCurrentColumn(column);
        grid.setCurrentRow(row);
        grid.setCurrentText(digit);
    }
}

void fillTimeColumn(GridModel& grid, int column, const QString& text)
{
    if (!GridModel::isTimeColumn(column)) {
        return;
    }
    const bool relative = text.startsWith(u'+') || text.startsWith(u'-');
    const double typed = leadingNumber(text);
    const double step = roundHalfEven(typed);
    const bool absoluteInRange = typed >= shortestTime && typed <= longestTime;

    const GridModel::HiddenScope hidden(grid);
    // The first row's cell may already be current, and then no move would trim it. With "-5", a 45
    // still being typed there becomes 31 here and 26 below.
    grid.finishEdit();
    for (int row = GridModel::firstStepRow; row <= GridModel::lastStepRow; ++row) {
        grid.setCurrentColumn(column);
        grid.setCurrentRow(row);
        if (!relative) {
            if (absoluteInRange) {
                grid.setCurrentText(text);
            }
            continue;
        }
        double value = 0;
        if (!wholeTextNumber(grid.currentText(), value)) {
            continue;
        }
        const double sum = value + step;
        // A sum outside the range leaves the cell as it was rather than clamping it: 30 with "+5"
        // stays 30.
        if (sum >= shortestTime && sum <= longestTime) {
            grid.setCurrentText(numberText(sum));
        }
    }
}

void copyLedSteps(GridModel& grid, PatternBytes& table, int fromLed, int toLed)
{
    if (fromLed < 1 || fromLed > 4 || toLed < 1 || toLed > 4) {
        return;
    }
    const GridModel::HiddenScope hidden(grid);
    // The table is refreshed from the grid first, because the whole table is written back below
    // and older bytes would overwrite the other LEDs' cells.
    gridToTable(grid, table);
    for (int step = 0; step < 64; ++step) {
        table[static_cast<std::size_t>(patternIndex(step, toLed - 1))] =
            table[static_cast<std::size_t>(patternIndex(step, fromLed - 1))];
    }
    tableToGrid(table, grid);
}

} // namespace mirelo
