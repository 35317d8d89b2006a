#pragma once

#include <QTableView>

class QLabel;

namespace mirelo {

class GridModel;
class GridTableModel;

// The pattern grid on the main window (patternGrid): a thin view over the grid model. It has no
// in-place editor; character keys go to the model's key rule with their codes, the view's own
// navigation (arrows, page keys, Home/End, the mouse) moves the model's current cell, a click
// runs the click rule, and the view follows the model's current cell and keeps it in sight.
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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followCurrentCell();
    void layOutFromHeadings();

    GridModel* m_grid = nullptr;
    GridTableModel* m_table = nullptr;
    QLabel* m_corner = nullptr;
    bool m_following = false;
};

} // namespace mirelo
