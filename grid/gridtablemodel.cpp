/*
 * Serves an item view by asking GridModel for texts at the moment they are requested, so no text
 * is stored here and items sit one row and one column before their grid cells. Text changes arrive
 * through cellChanged, which reports them at once or, while the grid is hidden, only raises a flag
 * that refreshAll turns into whole-range signals on the grid's shown signal. The rows being played
 * are the one thing kept apart from the grid; colours are worked out from them and the column on
 * each request.
 */
#include "gridtablemodel.h"

#include "gridmodel.h"

#include <QBrush>
#include <QColor>

#include <utility>

namespace mirelo {

namespace {

// Heading backgrounds of LED1 to LED4 (mode and time column alike).
QColor headingColour(int gridCol)
{
    // Integer division pairs the columns: 1 and 2 give LED index 0, 7 and 8 give 3.
    return ledHeadingColour((gridCol - 1) / 2);
}

// "time" alone does not say whose time it is; a screen reader gets the LED as well.
QString headingDescription(int gridCol)
{
    const int led = (gridCol + 1) / 2;
    return GridModel::isModeColumn(gridCol) ? GridTableModel::tr("LED%1 モード").arg(led)
                                            : GridTableModel::tr("LED%1 時間").arg(led);
}

// A playing cell: its LED's heading colour, lighter, so that the cell still reads as data.
QColor playingColour(int gridCol)
{
    const QColor heading = headingColour(gridCol);
    // Moves each part halfway to white: 128 becomes 128 + 127 / 2 = 191 and 255 stays, so LED1's
    // 255, 128, 128 turns into 255, 191, 191.
    const auto lighter = [](int part) { return part + (255 - part) / 2; };
    return {lighter(heading.red()), lighter(heading.green()), lighter(heading.blue())};
}

} // namespace

QColor ledHeadingColour(int led)
{
    switch (led) {
    case 0:
        return {255, 128, 128};
    case 1:
        return {255, 255, 128};
    case 2:
        return {128, 255, 128};
    // Index 3, and also any number outside 0 to 3, so that every call yields a colour.
    default:
        return {128, 128, 255};
    }
}

GridTableModel::GridTableModel(GridModel& grid, QObject* parent)
    : QAbstractTableModel(parent)
    , m_grid(grid)
{
    // The grid is held by reference and must outlive this model.
    connect(&m_grid, &GridModel::cellTextChanged, this, &GridTableModel::cellChanged);
    connect(&m_grid, &GridModel::shown, this, &GridTableModel::refreshAll);
}

int GridTableModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child items, so a valid parent gets 0; the heading row is left out, which
    // makes 65 - 1 = 64.
    return parent.isValid() ? 0 : GridModel::rowCount - 1;
}

int GridTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : GridModel::colCount - 1;
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return m_grid.cellText(gridRow(index), gridCol(index));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::BackgroundRole:
        if (isPlayingCell(gridRow(index), gridCol(index))) {
            return QBrush(playingColour(gridCol(index)));
        }
        return {};
    case Qt::ForegroundRole:
        // The tint is light whatever the theme, so its text stays dark.
        if (isPlayingCell(gridRow(index), gridCol(index))) {
            return QBrush(Qt::black);
        }
        return {};
    default:
        return {};
    }
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const int limit = orientation == Qt::Horizontal ? columnCount() : rowCount();
    if (section < 0 || section >= limit) {
        return {};
    }
    const int gridCol = section + 1;
    switch (role) {
    case Qt::DisplayRole:
        return orientation == Qt::Horizontal ? m_grid.cellText(0, gridCol)
                                             : m_grid.cellText(section + 1, 0);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::BackgroundRole:
        if (orientation == Qt::Horizontal) {
            // The view's heading band paints a section by hand only when it gets a brush here; the
            // step headings return nothing and keep the style's look.
            return QBrush(headingColour(gridCol));
        }
        return {};
    case Qt::AccessibleDescriptionRole:
        if (orientation == Qt::Horizontal) {
            return headingDescription(gridCol);
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const
{
    // Selectable for the current-cell marker; never editable: the grid model interprets keys.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QModelIndex GridTableModel::indexOfCell(int row, int col) const
{
    return GridModel::isDataCell(row, col) ? index(row - 1, col - 1) : QModelIndex();
}

void GridTableModel::setPlayingRows(const std::array<int, 4>& rows)
{
    // Each LED's new row is stored before the signals go out, so a view that asks for colours in
    // reply gets the new state. If LED2 (index 1) moves from row 5 to 6, modeCol is 3 and columns
    // 3 and 4 are reported for row 5, which loses the tint, and row 6, which gains it.
    for (std::size_t led = 0; led < rows.size(); ++led) {
        const int row = rows[led] >= GridModel::firstStepRow && rows[led] <= GridModel::lastStepRow
                            ? rows[led]
                            : 0;
        const int old = std::exchange(m_playingRows[led], row);
        if (row == old) {
            continue;
        }
        const int modeCol = 2 * static_cast<int>(led) + 1;
        for (const int changed : {old, row}) {
            if (changed != 0) {
                emit dataChanged(indexOfCell(changed, modeCol), indexOfCell(changed, modeCol + 1),
                                 {Qt::BackgroundRole, Qt::ForegroundRole});
            }
        }
    }
}

QColor GridTableModel::selectedColour(int row, int col) const
{
    const QColor heading = headingColour(col);
    return isPlayingCell(row, col) ? heading.darker(130) : heading;
}

bool GridTableModel::isPlayingCell(int row, int col) const
{
    // The cell test must come first: it keeps the array index within 0 to 3, and keeps a stored 0
    // (none) from matching row 0.
    return GridModel::isDataCell(row, col) &&
           m_playingRows[static_cast<std::size_t>((col - 1) / 2)] == row;
}

void GridTableModel::cellChanged(int row, int col)
{
    if (m_grid.isHidden()) {
        (row == 0 || col == 0 ? m_headingsChanged : m_cellsChanged) = true;
        return;
    }
    // The corner cell matches no branch, being neither an item nor a section.
    if (row == 0 && col > 0) {
        emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
    } else if (col == 0 && row > 0) {
        emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
    } else if (row > 0) {
        const QModelIndex cell = index(row - 1, col - 1);
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
}

void GridTableModel::refreshAll()
{
    // Reading a flag also clears it, so showing the grid again without further changes reports
    // nothing.
    if (std::exchange(m_headingsChanged, false)) {
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    }
    if (std::exchange(m_cellsChanged, false)) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
    }
}

} // namespace mirelo
