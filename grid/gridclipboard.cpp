#include "gridclipboard.h"

#include "gridmodel.h"

namespace mirelo {

namespace {

constexpr int stepCount = GridModel::lastStepRow - GridModel::firstStepRow + 1;
constexpr int cellsPerStep = GridModel::colCount - 1;

} // namespace

QString rangeClipboardText(const GridModel& grid, const GridRange& range)
{
    const GridRange cells =
        range.clippedTo(GridModel::firstStepRow, GridModel::lastStepRow, 1, cellsPerStep);
    QString text;
    for (int row = cells.firstRow; row <= cells.lastRow; ++row) {
        for (int col = cells.firstColumn; col <= cells.lastColumn; ++col) {
            if (col > cells.firstColumn) {
                text += u'\t';
            }
            text += grid.textAfterLeaving(row, col);
        }
        text += u'\n';
    }
    return text;
}

ClipboardRead readClipboardText(QStringView text)
{
    ClipboardRead read;
    if (text.size() > maxClipboardLength) {
        read.outcome = ClipboardReadOutcome::TooLong;
        return read;
    }
    // A spreadsheet separates by tabs; a line typed or written by a script may use commas.
    // Commas count only where no tab does, so that a comma inside a tab-separated field is
    // that field's (and refuses it as a number).
    const QChar separator = text.contains(u'\t') ? u'\t' : u',';
    QList<QStringView> lines = text.split(u'\n');
    for (QStringView& line : lines) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
    }
    // The newline that ends the last line leaves an empty one behind it.
    while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty()) {
        lines.removeLast();
    }
    if (lines.isEmpty()) {
        return read;
    }
    read.outcome = ClipboardReadOutcome::Read;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QList<QStringView> fields = lines.at(i).split(separator);
        const qsizetype kept = i < stepCount ? std::min<qsizetype>(fields.size(), cellsPerStep) : 0;
        read.block.fieldsLeftOut += static_cast<int>(fields.size() - kept);
        if (i >= stepCount) {
            continue;
        }
        QStringList line;
        line.reserve(kept);
        for (qsizetype j = 0; j < kept; ++j) {
            line << fields.at(j).trimmed().toString();
        }
        read.block.lines.push_back(std::move(line));
    }
    return read;
}

} // namespace mirelo
