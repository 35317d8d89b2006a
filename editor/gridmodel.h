#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

#include <array>

namespace mirelo {

// The pattern grid's contents and rules, without a window: 65 rows by 9 columns of texts, row 0
// and column 0 the fixed headings, rows 1 to 64 the steps, columns 1 to 8 LED1 mode, LED1 time,
// ... LED4 time. It owns the current cell, `freshFlag` and the rules that run on the user's keys
// and clicks and on every change of the current cell. The bulk operations (table conversions,
// fills, copy) reach cells only by making them current, exactly like the user does, so the leave
// rule also runs on the cell the user was editing before anything is read.
class GridModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int rowCount = 65;
    static constexpr int colCount = 9;
    static constexpr int firstStepRow = 1;
    static constexpr int lastStepRow = 64;

    explicit GridModel(QObject* parent = nullptr);

    static bool isModeColumn(int col) { return col >= 1 && col <= 8 && col % 2 == 1; }
    static bool isTimeColumn(int col) { return col >= 1 && col <= 8 && col % 2 == 0; }
    static bool isDataCell(int row, int col)
    {
        return row >= firstStepRow && row <= lastStepRow && col >= 1 && col < colCount;
    }

    // Headings from a pipe-separated format text: column headings before ";", row headings
    // after it (the first row entry names row 0 and leaves the corner alone when empty).
    void setFormatString(QStringView format);

    // Any cell's text; an empty text outside the grid.
    QString cellText(int row, int col) const;
    // The text a cell keeps once the leave rule has run on it, without running it.
    QString textAfterLeaving(int row, int col) const;

    // The current cell. Changing it runs the leave rule on the old cell, then the enter rule;
    // a value outside the grid or equal to the present one changes nothing.
    int currentRow() const { return m_row; }
    int currentColumn() const { return m_col; }
    void setCurrentRow(int row);
    void setCurrentColumn(int col);
    // Both at once, as one change (a mouse click or an arrow key in the view).
    void setCurrentCell(int row, int col);

    QString currentText() const { return cellText(m_row, m_col); }
    void setCurrentText(const QString& text);

    // True when the next digit typed replaces the current cell's text.
    bool freshFlag() const { return m_freshFlag; }

    // The click rule: also when the clicked cell already is the current one.
    void click();
    // The key rule for a character key (its code: Backspace 8, Enter 13).
    void keyPress(int code);
    // Runs the leave rule on the current cell without moving: a bulk operation calls it first,
    // so that a time still being typed is cut back before the operation reads or rewrites the
    // column, whichever cell is current when it starts.
    void finishEdit();

    // Hidden while a bulk operation rewrites cells, so that the view redraws once at the end
    // rather than once per cell. Calls nest: the grid shows again when the last hide is undone.
    void hide();
    void show();
    bool isHidden() const { return m_hideDepth > 0; }

    // Hides the grid for the lifetime of the object.
    class HiddenScope
    {
    public:
        explicit HiddenScope(GridModel& grid)
            : m_grid(grid)
        {
            m_grid.hide();
        }
        ~HiddenScope() { m_grid.show(); }
        HiddenScope(const HiddenScope&) = delete;
        HiddenScope& operator=(const HiddenScope&) = delete;

    private:
        GridModel& m_grid;
    };

signals:
    void cellTextChanged(int row, int col);
    void currentCellChanged(int row, int col);
    void hidden();
    // Shown again after a bulk operation: a view refreshes everything once.
    void shown();

private:
    static int indexOf(int row, int col) { return row * colCount + col; }
    void moveTo(int row, int col);
    void writeCell(int row, int col, const QString& text);
    void leaveCell(int row, int col);

    std::array<QString, rowCount * colCount> m_texts;
    int m_row = firstStepRow;
    int m_col = 1;
    bool m_freshFlag = false;
    int m_hideDepth = 0;
};

// The headings the main window gives the grid when it loads.
QString gridColumnFormat(); // "No.|LED1 mode|time|LED2 mode|time|..."
QString gridRowFormat();    // ";|1|2|...|64"
void layOutGrid(GridModel& grid);

} // namespace mirelo
