#pragma once

#include "gridmodel.h"
#include "gridrange.h"

#include <QTableView>

#include <array>
#include <optional>

class QLabel;

namespace mirelo {

class GridTableModel;

// The pattern grid on the main window (patternGrid): a thin view over the grid model. It has no
// in-place editor; character keys go to the model's key rule with their codes, the navigation
// keys and the mouse move the model's current cell (with Shift, or dragging, they extend the
// model's selection), a click on a step number or a column heading selects whole steps or
// columns, a click runs the click rule, and the view shows the model's current cell and
// selection. It scrolls only for the user's own moves (the navigation keys, the mouse, the step
// down after a mode digit): after a bulk operation the marker goes where the operation left the
// current cell, and the view stays where the user was. The selection is the model's: the view
// never selects by itself, and a selection made through accessibility goes to the model as well.
// While the model is hidden for a bulk operation the view ignores the single changes and
// redraws once when the model is shown again.
class PatternGridView : public QTableView
{
    Q_OBJECT
public:
    explicit PatternGridView(QWidget* parent = nullptr);
    ~PatternGridView() override;

    // Attaches the view to the grid model (which must outlive it) and lays the view out from
    // the model's headings: the heading row 600 twips high (or a line and some more, when the
    // font needs it), each column as wide as its heading, nothing resizable by the user.
    void setGridModel(GridModel* grid);

    // The width the step numbers' column needs, and an LED's two columns together (0 before the
    // grid has its headings).
    int naturalHeadingWidth() const;
    int naturalLedWidth(int led) const;
    // Widens the step numbers' column and each LED's pair of columns to at least these widths,
    // so that the window's column tools stand above them. Room beyond that, in a wider grid,
    // is shared among the columns.
    void alignColumns(int headingWidth, int ledWidth);

    // As wide as the columns and the scroll bar, as tall as the headings and a few steps.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    GridModel* gridModel() const { return m_grid; }
    GridTableModel* tableModel() const { return m_table; }
    // The fixed corner cell ("No.").
    QLabel* cornerHeading() const { return m_corner; }

public slots:
    void selectAll() override;

signals:
    // The columns got their widths from the headings: the window may align its tools anew.
    void columnsLaidOut();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static std::optional<CursorAction> cursorActionOf(int key);
    enum class Scrolling
    {
        None,
        IntoSight,
    };
    void followModel(Scrolling scrolling);
    void takeViewSelection();
    QRect outlineRect(const GridRange& range) const;
    bool headingEvent(QObject* watched, QEvent* event);
    void layOutFromHeadings();
    std::array<int, GridModel::colCount> leastColumnWidths() const;
    void applyColumnWidths();

    GridModel* m_grid = nullptr;
    std::array<int, GridModel::colCount> m_natural{};
    int m_alignedHeading = 0;
    int m_alignedLed = 0;
    GridTableModel* m_table = nullptr;
    QLabel* m_corner = nullptr;
    bool m_following = false;
    bool m_inBulk = false; // between the model's hidden() and shown()
    // The left button went down on a cell or a heading and is still held: moves extend.
    bool m_dragging = false;
    bool m_draggingHeading = false;
    // The selection whose frame was last asked to be drawn.
    GridRange m_outlined;
};

} // namespace mirelo
