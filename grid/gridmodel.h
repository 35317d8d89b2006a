#pragma once

#include "gridrange.h"
#include "gridstep.h"

#include <QObject>
#include <QString>
#include <QStringView>

#include <array>
#include <vector>

namespace mirelo {

// The pattern grid's contents and rules, without a window: 65 rows by 9 columns of texts, row 0
// and column 0 the fixed headings, rows 1 to 64 the steps, columns 1 to 8 LED1 mode, LED1 time,
// ... LED4 time. It owns the current cell, `freshFlag` and the rules that run on the user's keys
// and clicks and on every change of the current cell. The bulk operations (table conversions,
// fills, copy) reach cells only by making them current, exactly like the user does, so the leave
// rule also runs on the cell the user was editing before anything is read.
//
// While it records (the undo history switches that on), every change of a data cell's text is
// reported as part of a step, one per action of the user:
// - typing into a cell, from the first key that changes it until the cell is left, the leave
//   rule's cut included: the first change is a step, each later one continues it;
// - a bulk operation, everything done while the grid is hidden: one step, reported at the end;
// - any other change stands on its own, except the leave rule's cut of a cell no one typed
//   into, which continues the step that left that text there.
// A step that changes nothing is not reported.
//
// Beside the current cell it keeps a selection, a rectangle of data cells that always holds the
// current cell, for the commands that work on many cells (the clipboard, the step commands).
// The cell rules run on the current cell alone, whatever the selection.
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
    // The text the leave rule leaves in a cell of this column that holds `text`.
    static QString leaveRuleText(int col, const QString& text);

    // The current cell. Changing it runs the leave rule on the old cell, then the enter rule;
    // a value outside the grid or equal to the present one changes nothing. Each of these
    // also makes the selection that one cell again (even when the cell stays).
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

    // The selection: a rectangle of data cells that holds the current cell; empty only while a
    // heading is current. Any move of the current cell but those below, and any key that the
    // key rule acts on, make it the current cell alone.
    GridRange selection() const { return m_selection; }
    bool isAllSelected() const;
    // Selects a range, clipped to the data cells (an empty one changes nothing). The current
    // cell stays when the range holds it; otherwise it moves to the range's first cell, with
    // the leave and enter rules.
    void setSelection(const GridRange& range);
    // Moves the current cell to a data cell, with the cell rules, and selects from the anchor
    // (the cell that was current when the selection was last made one cell) to there. Once
    // whole steps or whole columns are selected, extending keeps them whole.
    void extendSelection(int row, int col);
    // Whole steps: the row's eight cells, or with `extend` the steps from the anchor's row to
    // this one. The current cell moves to this row, keeping its column.
    void selectSteps(int row, bool extend = false);
    // Whole columns: the column's 64 cells, or with `extend` the columns from the anchor's
    // column to this one. The current cell moves to this column, keeping its row.
    void selectColumns(int col, bool extend = false);
    // Every data cell; the current cell stays.
    void selectAll();

    // Writes texts into any data cells as one action: one step of the history, one redraw,
    // the current cell and the selection where they are. The leave rule first runs on the
    // current cell (a time still being typed is cut), and every text is written as the leave
    // rule would leave it ("32" in a time cell becomes "31"). freshFlag is set afterwards, as
    // after every bulk operation. Cells outside the data cells are passed over.
    void setCellTexts(const std::vector<GridCellText>& cells);

    // Hidden while a bulk operation rewrites cells, so that the view redraws once at the end
    // rather than once per cell. Calls nest: the grid shows again when the last hide is undone.
    void hide();
    void show();
    bool isHidden() const { return m_hideDepth > 0; }

    // Off at first, so that the texts start-up and tests put in place are not steps.
    void setRecording(bool on);
    // Ends the typing in the current cell as it stands, without the leave rule: a further key
    // starts a new step. The history calls it before going back or forward.
    void endTyping() { m_typingOpen = false; }
    // Puts back the texts a step began with, or those it ended with, and the current cell where
    // it then was, like a bulk operation (one redraw, freshFlag set) but without the leave and
    // enter rules and without recording anything.
    void showStepStart(const GridStep& step) { showStep(step, true); }
    void showStepEnd(const GridStep& step) { showStep(step, false); }

    // A bulk operation that reaches cells by making them current (the table conversions, the
    // fills, the copy), for the lifetime of the object: the grid hidden, the leave rule run on
    // the cell being edited first, and at the end of the outermost one the current cell and the
    // selection back where they were before it, reached as any move is (the leave rule on the
    // last cell visited, then the enter rule), so that the next key lands where the user was.
    // freshFlag is set afterwards, as after every bulk operation.
    class VisitScope
    {
    public:
        explicit VisitScope(GridModel& grid)
            : m_grid(grid)
        {
            m_grid.beginVisits();
        }
        ~VisitScope() { m_grid.endVisits(); }
        VisitScope(const VisitScope&) = delete;
        VisitScope& operator=(const VisitScope&) = delete;

    private:
        GridModel& m_grid;
    };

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
    // The selection changed; while the grid is hidden, reported once when it is shown again.
    void selectionChanged(const mirelo::GridRange& selection);
    // Shown again after a bulk operation: a view refreshes everything once.
    void shown();
    // A step (or a change that continues the latest one) while recording.
    void stepRecorded(const mirelo::GridStep& step);

private:
    static int indexOf(int row, int col) { return row * colCount + col; }
    void moveTo(int row, int col);
    void writeCell(int row, int col, const QString& text);
    void leaveCell(int row, int col);
    void record(int row, int col, const QString& before, const QString& after);
    void showStep(const GridStep& step, bool start);
    void beginVisits();
    void endVisits();
    void collapseSelection();
    void selectFromAnchor();
    void anchorOpposite(const GridRange& range);
    void changeSelection(const GridRange& range);

    std::array<QString, rowCount * colCount> m_texts;
    int m_row = firstStepRow;
    int m_col = 1;
    bool m_freshFlag = false;
    int m_hideDepth = 0;

    GridRange m_selection = GridRange::cell(firstStepRow, 1);
    int m_anchorRow = firstStepRow;
    int m_anchorCol = 1;
    bool m_wholeSteps = false;
    bool m_wholeColumns = false;
    bool m_selectionPending = false; // changed while hidden, not yet reported

    // Where the user was when the outermost visiting operation began.
    struct Place
    {
        int row = firstStepRow;
        int col = 1;
        GridRange selection;
        int anchorRow = firstStepRow;
        int anchorCol = 1;
        bool wholeSteps = false;
        bool wholeColumns = false;
    };
    Place m_visitStart;
    int m_visitDepth = 0;

    bool m_recording = false;
    bool m_showingStep = false; // an undo or redo is putting texts back
    bool m_keying = false;      // the key rule is writing the current cell
    bool m_cutting = false;     // the leave rule is writing the cell being left
    bool m_typingOpen = false;  // the current cell is being typed into, as one step
    // The bulk operation under way, and where each cell's change sits in it (-1: none yet).
    GridStep m_bulk;
    bool m_bulkOpen = false;
    std::array<int, rowCount * colCount> m_bulkSlots{};
};

// The headings the main window gives the grid when it loads.
QString gridColumnFormat(); // "No.|LED1 mode|time|LED2 mode|time|..."
QString gridRowFormat();    // ";|1|2|...|64"
void layOutGrid(GridModel& grid);

} // namespace mirelo
