#pragma once

#include "editor/gridrange.h"

#include <QTableView>

#include <optional>

class QLabel;

namespace mirelo {

class GridModel;
class GridTableModel;

// The pattern grid on the main window (patternGrid): a thin view over the grid model. It has no
// in-place editor; character keys go to the model's key rule with their codes, the navigation
// keys and the mouse move the model's current cell (with Shift, or dragging, they extend the
// model's selection), a click on a step number or a column heading selects whole steps or
// columns, a click runs the click rule, and the view shows the model's current cell and
// selection and keeps the current cell in sight. The selection is the model's: the view never
// selects by itself, and a selection made through accessibility goes to the model as well.
// While the model is hidden for a bulk operation the view ignores the single changes and
// redraws once when the model is shown again.
class PatternGridView : public QTableView
{
    Q_OBJECT
public:
    explicit PatternGridView(QWidget* parent = nullptr);
    ~PatternGridView() override;

    // Attaches the view to the grid model (which must outlive it) and lays the view out from
    // the model's headings: the heading row 600 twips high, each column as wide as its heading,
    // nothing resizable by the user.
    void setGridModel(GridModel* grid);
    GridModel* gridModel() const { return m_grid; }
    GridTableModel* tableModel() const { return m_table; }
    // The fixed corner cell ("No.").
    QLabel* cornerHeading() const { return m_corner; }

public slots:
    void selectAll() override;

protected:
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
    void followModel();
    void takeViewSelection();
    QRect outlineRect(const GridRange& range) const;
    bool headingEvent(QObject* watched, QEvent* event);
    void layOutFromHeadings();

    GridModel* m_grid = nullptr;
    GridTableModel* m_table = nullptr;
    QLabel* m_corner = nullptr;
    bool m_following = false;
    // The left button went down on a cell or a heading and is still held: moves extend.
    bool m_dragging = false;
    bool m_draggingHeading = false;
    // The selection whose frame was last asked to be drawn.
    GridRange m_outlined;
};

} // namespace mirelo
