#pragma once

#include <QMetaType>
#include <QString>

#include <algorithm>

namespace mirelo {

// A rectangle of the grid's data cells, in grid coordinates: rows 1 to 64 (the steps as the
// row headings number them), columns 1 to 8 (LED1 mode, LED1 time, ... LED4 time). Empty when
// the last row or column lies before the first.
struct GridRange
{
    int firstRow = 0;
    int lastRow = -1;
    int firstColumn = 0;
    int lastColumn = -1;

    // The rectangle with these two cells as opposite corners, in any order.
    static GridRange spanning(int row1, int col1, int row2, int col2)
    {
        return {std::min(row1, row2), std::max(row1, row2), std::min(col1, col2),
                std::max(col1, col2)};
    }
    static GridRange cell(int row, int col) { return {row, row, col, col}; }

    bool isEmpty() const { return lastRow < firstRow || lastColumn < firstColumn; }
    int rowCount() const { return isEmpty() ? 0 : lastRow - firstRow + 1; }
    int columnCount() const { return isEmpty() ? 0 : lastColumn - firstColumn + 1; }
    int cellCount() const { return rowCount() * columnCount(); }
    bool contains(int row, int col) const
    {
        return row >= firstRow && row <= lastRow && col >= firstColumn && col <= lastColumn;
    }
    // The LEDs (1 to 4) whose mode or time column the range touches.
    int firstLed() const { return (firstColumn + 1) / 2; }
    int lastLed() const { return (lastColumn + 1) / 2; }

    // The part that lies within the rows and columns given.
    GridRange clippedTo(int rowMin, int rowMax, int colMin, int colMax) const
    {
        return {std::max(firstRow, rowMin), std::min(lastRow, rowMax),
                std::max(firstColumn, colMin), std::min(lastColumn, colMax)};
    }

    friend bool operator==(const GridRange&, const GridRange&) = default;
};

// One cell's new text, for the grid's writes of many cells at once.
struct GridCellText
{
    int row = 0;
    int column = 0;
    QString text;

    friend bool operator==(const GridCellText&, const GridCellText&) = default;
};

} // namespace mirelo

Q_DECLARE_METATYPE(mirelo::GridRange)
