#pragma once

#include <QAbstractTableModel>
#include <QColor>

#include <array>

namespace mirelo {

class GridModel;

// The heading background of an LED's two columns (led 0 to 3 for LED1 to LED4): light red,
// yellow, green and blue. The preview's timeline draws each LED's lane in it.
QColor ledHeadingColour(int led);

// Item-model face of the pattern grid for the view: the 64 x 8 data cells as items, row 0 of the
// grid as the horizontal headings and column 0 as the vertical ones. It only reads the grid
// model; while the grid is hidden for a bulk operation it stays quiet and reports one change of
// everything when the grid is shown again.
class GridTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridTableModel(GridModel& grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    GridModel& grid() const { return m_grid; }
    // Grid row and column of an item, and the item of a grid cell (invalid for a heading).
    static int gridRow(const QModelIndex& index) { return index.row() + 1; }
    static int gridCol(const QModelIndex& index) { return index.column() + 1; }
    QModelIndex indexOfCell(int row, int col) const;

    // The steps the pattern preview plays: for each of the four LEDs the grid row (1 to 64)
    // whose mode and time cells are tinted in the LED's colour, 0 for none. Only the cells whose
    // tint changes are reported, and only their colours: the current cell, the texts and the
    // grid's rules are left alone.
    void setPlayingRows(const std::array<int, 4>& rows);
    const std::array<int, 4>& playingRows() const { return m_playingRows; }
    bool isPlayingCell(int row, int col) const;

    // A selected cell's background: its LED's heading colour, darker where the preview plays
    // so that its tint still shows through the selection.
    QColor selectedColour(int row, int col) const;

private:
    void cellChanged(int row, int col);
    void refreshAll();

    GridModel& m_grid;
    // What changed while the grid was hidden, reported once when it is shown.
    bool m_cellsChanged = false;
    bool m_headingsChanged = false;
    std::array<int, 4> m_playingRows{};
};

} // namespace mirelo
