#pragma once

#include "gridrange.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace mirelo {

class GridModel;

// The grid's clipboard text, the plain text any spreadsheet copies and pastes: one line a step,
// the cells separated by a tab, every line ended by a newline.

// The cells of a range as that text, each as the grid will hold it once the current cell is
// left: a "45" still being typed is copied as "31". Empty for an empty range.
QString rangeClipboardText(const GridModel& grid, const GridRange& range);

// What a paste reads of a clipboard text.
struct ClipboardBlock
{
    // At most 64 lines of 8 fields each, every field with the blanks around it taken away.
    // A line holds as many fields as the text gave it.
    std::vector<QStringList> lines;
    // The fields beyond those: past the 64th line or past a line's 8th field.
    int fieldsLeftOut = 0;

    bool isOneCell() const { return lines.size() == 1 && lines.front().size() == 1; }
};

enum class ClipboardReadOutcome {
    Read,
    // Longer than any grid's text can be (maxClipboardLength): refused before it is split.
    TooLong,
    // Nothing but blanks and line ends.
    Empty,
};

struct ClipboardRead
{
    ClipboardReadOutcome outcome = ClipboardReadOutcome::Empty;
    ClipboardBlock block;
};

// Far above the 64 lines of 8 fields a paste can use, even with wide blanks and spreadsheet
// columns beyond them; a clipboard holding more is refused at once.
constexpr qsizetype maxClipboardLength = 256 * 1024;

// Reads text written by any program: lines ended by LF or CRLF, the trailing empty lines
// ignored, fields separated by tabs or, in a text without any tab, by commas.
ClipboardRead readClipboardText(QStringView text);

} // namespace mirelo
