// The paste's reader of clipboard text on arbitrary bytes: the text any program may have put on
// the clipboard, landing on a selection chosen by the first bytes. Besides the sanitizers'
// checks it asserts what the user relies on: a refused paste changes no cell, an accepted one
// leaves only values the cells can hold, nothing lands outside the selection's reach, and the
// selection copied back gives the texts the grid shows.
#include "gridclipboard.h"
#include "gridmodel.h"
#include "rangeedits.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

namespace {

using mirelo::GridModel;

// The pattern every run starts from, its texts made once.
const QString& startText(int row, int col)
{
    static const std::array<QString, 64 * 8> texts = [] {
        std::array<QString, 64 * 8> all;
        for (int r = 1; r <= 64; ++r) {
            for (int c = 1; c <= 8; ++c) {
                all[std::size_t((r - 1) * 8 + c - 1)] =
                    GridModel::isModeColumn(c) ? QString::number((r + c) % 8)
                                               : QString::number(1 + (r * 7 + c) % 31);
            }
        }
        return all;
    }();
    return texts[std::size_t((row - 1) * 8 + col - 1)];
}

// One grid for every run, put back to that pattern before each. Every write of a cell is
// reported, so the cells a run changed are known without looking at all 512.
struct Grid
{
    Grid()
    {
        QObject::connect(&model, &GridModel::cellTextChanged,
                         [this](int row, int col) { written.push_back({row, col}); });
        for (int row = 1; row <= 64; ++row) {
            for (int col = 1; col <= 8; ++col) {
                written.push_back({row, col});
            }
        }
    }

    GridModel& reset()
    {
        std::vector<mirelo::GridCellText> back;
        for (const auto& [row, col] : written) {
            if (GridModel::isDataCell(row, col) && model.cellText(row, col) != startText(row, col)) {
                back.push_back({row, col, startText(row, col)});
            }
        }
        if (!back.empty()) {
            model.setCellTexts(back);
        }
        written.clear();
        return model;
    }

    GridModel model;
    std::vector<std::pair<int, int>> written;
};

Grid& grid()
{
    static Grid g;
    return g;
}

bool holdsAValue(int col, const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || text != QString::number(value)) {
        return false;
    }
    return GridModel::isModeColumn(col) ? value >= 0 && value <= 7 : value >= 1 && value <= 31;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) {
        return 0;
    }
    Grid& state = grid();
    GridModel& g = state.reset();
    const int row = 1 + data[0] % 64;
    const int col = 1 + data[1] % 8;
    g.setCurrentCell(row, col);
    g.extendSelection(std::min(64, row + data[2] % 8), std::min(8, col + (data[2] >> 3) % 4));
    const std::optional<mirelo::CellKind> kind =
        (data[2] & 0x80) ? std::optional(data[2] & 0x40 ? mirelo::CellKind::Time
                                                         : mirelo::CellKind::Mode)
                         : std::nullopt;
    const mirelo::GridRange selection = g.selection();
    const int currentRow = g.currentRow();
    const int currentCol = g.currentColumn();

    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 3), static_cast<qsizetype>(size - 3));
    const mirelo::ClipboardRead read = mirelo::readClipboardText(text);
    if (read.block.lines.size() > 64 || read.block.fieldsLeftOut < 0) {
        __builtin_trap();
    }
    for (const QStringList& line : read.block.lines) {
        if (line.size() > 8) {
            __builtin_trap();
        }
    }
    if (read.outcome != mirelo::ClipboardReadOutcome::Read) {
        return 0;
    }

    const mirelo::PasteResult result = mirelo::pasteBlock(g, read.block, kind);
    if (g.selection() != selection || g.currentRow() != currentRow ||
        g.currentColumn() != currentCol || g.isHidden()) {
        __builtin_trap();
    }
    std::bitset<64 * 8> changedCells;
    for (const auto& [r, c] : state.written) {
        if (!GridModel::isDataCell(r, c)) {
            __builtin_trap();
        }
        const QString now = g.cellText(r, c);
        if (now == startText(r, c)) {
            continue;
        }
        changedCells.set(std::size_t((r - 1) * 8 + c - 1));
        // Only an accepted paste changes cells, only those at or after the selection's first
        // cell, and only to values they can hold.
        if (result.outcome != mirelo::PasteResult::Outcome::Pasted || r < selection.firstRow ||
            c < selection.firstColumn || !holdsAValue(c, now)) {
            __builtin_trap();
        }
    }
    const int changed = static_cast<int>(changedCells.count());
    if (changed > result.pasted) {
        __builtin_trap();
    }
    if (result.outcome == mirelo::PasteResult::Outcome::BadValue &&
        !GridModel::isDataCell(result.row, result.column)) {
        __builtin_trap();
    }

    // What a copy of the selection gives reads back as the grid's own texts.
    const mirelo::ClipboardRead back =
        mirelo::readClipboardText(mirelo::rangeClipboardText(g, selection));
    if (back.block.lines.size() != static_cast<std::size_t>(selection.rowCount())) {
        __builtin_trap();
    }
    for (int i = 0; i < selection.rowCount(); ++i) {
        const QStringList& line = back.block.lines[static_cast<std::size_t>(i)];
        for (int j = 0; j < selection.columnCount(); ++j) {
            if (line.value(j) != g.textAfterLeaving(selection.firstRow + i, selection.firstColumn + j)) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
