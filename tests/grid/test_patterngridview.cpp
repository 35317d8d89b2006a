/*
 * Drives a PatternGridView over a GridModel with simulated keys, clicks, drags and accessibility
 * calls, then checks the model, the view's selection and scrolling, and the painted pixels. Tests
 * of the live view build a Fixture, which loads a table into a grid and shows the view on it, and
 * they check ready() before going on. Input goes in at the view and results are read back from
 * f.grid, so a pass shows that the two stay in step. Model rows and columns count from 1, while Qt
 * indexes and accessible cells count from 0. The _data functions supply the rows for the tests
 * that share their names.
 */
#include "twips.h"
#include "columnfill.h"
#include "gridhistory.h"
#include "gridmodel.h"
#include "gridtablemodel.h"
#include "patterngridview.h"
#include "patterntable.h"
#include "paintcounter.h"
#include "testmain.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPixmapCache>
#include <QScrollBar>

#include <functional>
#include <memory>

using mirelo::GridModel;
using mirelo::PatternGridView;

// Needed so that addColumn and QFETCH can carry this function type, which BulkOperation names
// further down. The declaration stands at global scope because the macro specialises a Qt
// template. The commas sit inside the parameter list's parentheses, so the preprocessor still sees
// a single argument.
Q_DECLARE_METATYPE(
    std::function<void(mirelo::GridModel&, mirelo::PatternBytes&, mirelo::GridHistory&)>)

namespace {

using mirelo::test::PaintCounter;

// A grid model showing a cleared table in a view of the main window's size.
struct Fixture
{
    Fixture()
    {
        // 0x1F packs mode 0 in the top three bits and 32 - 1 = 31 in the low five, so mode cells
        // start as "0" and time cells as "1". Tests below rely on those two texts for cells they
        // have not touched.
        table.fill(0x1F);
        mirelo::layOutGrid(grid);
        mirelo::tableToGrid(table, grid);
        view.setGridModel(&grid);
        // As wide as the main window gives it, and as tall as it was drawn.
        view.resize(view.sizeHint().width(), mirelo::twips(4155));
        view.show();
        // Activation and focus are asked for here because hasFocus() is true only in the active
        // window, and stepsAndColumnsByTheirHeadings checks it after clicking a heading.
        view.activateWindow();
        view.setFocus();
    }

    // Returns the result instead of verifying it here: QVERIFY only returns from the function it
    // stands in, so a check inside this helper would let the calling test run on after a timeout.
    bool ready() { return QTest::qWaitForWindowExposed(&view); }

    // Turns the model's 1-based cell into the adapter's 0-based index, so (5, 3) becomes row 4,
    // column 2. Tests pass model coordinates here and leave the shift to this one place.
    QModelIndex indexOf(int row, int col) const { return view.model()->index(row - 1, col - 1); }

    void clickCell(int row, int col, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, cellCentre(row, col));
    }

    // Scrolls the cell into view first, because visualRect gives viewport coordinates that depend
    // on the scroll position. The call can therefore move the view, so a test that compares scroll
    // positions has to take its reference after the last click.
    QPoint cellCentre(int row, int col)
    {
        const QModelIndex index = indexOf(row, col);
        view.scrollTo(index);
        return view.visualRect(index).center();
    }

    // A click on a step number (vertical) or a column heading (horizontal), 1-based.
    void clickHeading(Qt::Orientation orientation, int section,
                      Qt::KeyboardModifiers modifiers = {})
    {
        // sectionViewportPosition already allows for the header's scroll offset, but nothing here
        // scrolls. The section has to be in sight, or the click lands outside the header's
        // viewport.
        QHeaderView* header =
            orientation == Qt::Vertical ? view.verticalHeader() : view.horizontalHeader();
        const int middle =
            header->sectionViewportPosition(section - 1) + header->sectionSize(section - 1) / 2;
        const QPoint at = orientation == Qt::Vertical ? QPoint(header->width() / 2, middle)
                                                      : QPoint(middle, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
    }

    // The cells the view shows as selected, as the rectangle around them (empty for none).
    mirelo::GridRange viewSelection() const
    {
        const QModelIndexList cells = view.selectionModel()->selectedIndexes();
        if (cells.isEmpty()) {
            return {};
        }
        // The bounds start just outside the 64 by 8 grid and the wrong way round, so the first
        // cell sets all four. For cells (5, 2) and (8, 3), the minimums give row 5 and column 2,
        // the maximums row 8 and column 3.
        mirelo::GridRange r{65, 0, 9, 0};
        for (const QModelIndex& cell : cells) {
            r.firstRow = std::min(r.firstRow, cell.row() + 1);
            r.lastRow = std::max(r.lastRow, cell.row() + 1);
            r.firstColumn = std::min(r.firstColumn, cell.column() + 1);
            r.lastColumn = std::max(r.lastColumn, cell.column() + 1);
        }
        // Every cell of the rectangle, and nothing else.
        return r.cellCount() == cells.size() ? r : mirelo::GridRange{-1, -1, -1, -1};
    }

    // The view marks the model's current cell as its own.
    bool markerFollows() const
    {
        // Compares the view's own current index with the model's cell and says nothing about
        // scrolling. After a conversion the marker can be right while its cell is out of sight.
        return view.currentIndex() == indexOf(grid.currentRow(), grid.currentColumn());
    }
    bool inSight(int row, int col) const
    {
        // The whole cell has to lie inside the viewport; one cut off at an edge counts as out of
        // sight.
        return view.viewport()->rect().contains(view.visualRect(indexOf(row, col)));
    }
    // ... and has it in sight.
    bool viewFollows() const
    {
        return markerFollows() && inSight(grid.currentRow(), grid.currentColumn());
    }
    int scrolledTo() const { return view.verticalScrollBar()->value(); }

    // Members are destroyed in reverse order, so the view goes before the grid it was given a
    // pointer to. Keep the grid declared ahead of the view.
    mirelo::PatternBytes table{};
    GridModel grid;
    PatternGridView view;
};

} // namespace

class TestPatternGridView : public QObject
{
    Q_OBJECT

private slots:
    void adapterIsAValidItemModel();
    void modeKeysThroughTheView();
    void timeKeysAndLeaveRuleThroughTheView();
    void clickOnCurrentCellReplacesText();
    void navigationMovesTheModel();
    void viewScrollsAfterTheAdvance();
    void bulkOperationsKeepTheView_data();
    void bulkOperationsKeepTheView();
    void bulkOperationRepaintsOnce();
    void cellsAndHeadingsAreAccessible();
    void headingColoursShow();
    void cellsShowTheirLookAfterAChange_data();
    void cellsShowTheirLookAfterAChange();
    void rangesByKeysAndMouse();
    void stepsAndColumnsByTheirHeadings();
    void selectionIsAccessibleAndShown();
    void screenReaderSelectionGoesToTheModel();
};

void TestPatternGridView::adapterIsAValidItemModel()
{
    GridModel grid;
    mirelo::layOutGrid(grid);
    mirelo::GridTableModel adapter(grid);
    // The tester is attached before the table is loaded and the key is typed, so it also watches
    // the signals those changes cause, and not just the adapter's first state. In QtTest mode a
    // broken model rule is reported as a failure of this test.
    QAbstractItemModelTester tester(&adapter,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    mirelo::PatternBytes table{};
    mirelo::tableToGrid(table, grid);
    grid.setCurrentCell(3, 3);
    // Typed through the grid's own key rule. Cell (3, 3) is a mode cell and shows up at adapter
    // index (2, 2).
    grid.keyPress('4');
    QCOMPARE(adapter.rowCount(), 64);
    QCOMPARE(adapter.columnCount(), 8);
    QCOMPARE(adapter.data(adapter.index(2, 2)).toString(), QStringLiteral("4"));
    QCOMPARE(adapter.headerData(0, Qt::Horizontal).toString(), QStringLiteral("LED1 mode"));
    QCOMPARE(adapter.headerData(63, Qt::Vertical).toString(), QStringLiteral("64"));
    // Without the editable flag the view opens no item editor, so typed digits reach the grid's
    // key rule instead of a line edit.
    QVERIFY(!(adapter.flags(adapter.index(0, 0)) & Qt::ItemIsEditable));
}

void TestPatternGridView::modeKeysThroughTheView()
{
    Fixture f;
    QVERIFY(f.ready());
    f.clickCell(5, 3);
    QCOMPARE(f.grid.currentRow(), 5);
    QCOMPARE(f.grid.currentColumn(), 3);

    // None of these keys may change a mode cell or move off it. The digits 7 and 9 are refused
    // when typed, although a stored mode of 7 can be shown when it comes from a table.
    for (const Qt::Key ignored :
         {Qt::Key_7, Qt::Key_9, Qt::Key_Backspace, Qt::Key_C, Qt::Key_Return, Qt::Key_Space}) {
        QTest::keyClick(&f.view, ignored);
    }
    QTest::keyClick(&f.view, 'c');
    QCOMPARE(f.grid.cellText(5, 3), QStringLiteral("0"));
    QCOMPARE(f.grid.currentRow(), 5);

    // A mode cell takes one digit and moves down a step: "3" goes into row 5, "2" into row 6, and
    // the cursor ends on row 7. The same text typed into a time cell would stay together in one
    // cell.
    QTest::keyClicks(&f.view, QStringLiteral("32"));
    QCOMPARE(f.grid.cellText(5, 3), QStringLiteral("3"));
    QCOMPARE(f.grid.cellText(6, 3), QStringLiteral("2"));
    QCOMPARE(f.grid.currentRow(), 7);
    QVERIFY(f.viewFollows());
    QCOMPARE(f.view.model()->data(f.indexOf(6, 3)).toString(), QStringLiteral("2"));
}

void TestPatternGridView::timeKeysAndLeaveRuleThroughTheView()
{
    Fixture f;
    QVERIFY(f.ready());
    f.clickCell(10, 4);
    QTest::keyClicks(&f.view, QStringLiteral("45"));
    QCOMPARE(f.grid.cellText(10, 4), QStringLiteral("45"));
    QCOMPARE(f.grid.currentRow(), 10); // time cells do not advance
    // A time may stand above 31 while it is being typed; only leaving the cell cuts it. The "45"
    // therefore becomes "31" on this key and not on the second digit.
    QTest::keyClick(&f.view, Qt::Key_Down);
    QCOMPARE(f.grid.cellText(10, 4), QStringLiteral("31"));
    QCOMPARE(f.grid.currentRow(), 11);

    QTest::keyClick(&f.view, Qt::Key_Up); // entering again: the next digit replaces
    // Backspace shortens "31" to "3" without ending the state in which the next digit replaces.
    // The 7 that follows gives "7"; had it been appended, the cell would read "37".
    QTest::keyClick(&f.view, Qt::Key_Backspace);
    QCOMPARE(f.grid.cellText(10, 4), QStringLiteral("3"));
    QTest::keyClick(&f.view, Qt::Key_7);
    QCOMPARE(f.grid.cellText(10, 4), QStringLiteral("7"));
    QTest::keyClick(&f.view, Qt::Key_Enter);
    QTest::keyClick(&f.view, Qt::Key_Return);
    QCOMPARE(f.grid.cellText(10, 4), QStringLiteral("7"));
    // With Shift, C empties the cell, whereas modeKeysThroughTheView shows that C alone does
    // nothing to a mode cell.
    QTest::keyClick(&f.view, Qt::Key_C, Qt::ShiftModifier);
    QCOMPARE(f.grid.cellText(10, 4), QString());
    QTest::keyClick(&f.view, Qt::Key_Left);
    QCOMPARE(f.grid.cellText(10, 4), QString()); // empty is not corrected
    QCOMPARE(f.grid.currentColumn(), 3);
}

void TestPatternGridView::clickOnCurrentCellReplacesText()
{
    Fixture f;
    QVERIFY(f.ready());
    f.clickCell(2, 6);
    QTest::keyClicks(&f.view, QStringLiteral("12"));
    QCOMPARE(f.grid.cellText(2, 6), QStringLiteral("12"));
    // The cell is already current, so this click moves nothing. It still has to count as entering
    // the cell again, or the 5 would be added to "12" instead of replacing it.
    f.clickCell(2, 6);
    QTest::keyClick(&f.view, '5');
    QCOMPARE(f.grid.cellText(2, 6), QStringLiteral("5"));
}

void TestPatternGridView::navigationMovesTheModel()
{
    Fixture f;
    QVERIFY(f.ready());
    // (64, 8) after the conversion; the view stays at the first steps.
    QVERIFY(f.markerFollows());
    QCOMPARE(f.scrolledTo(), 0);
    QTest::keyClick(&f.view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(f.grid.currentRow(), 1);
    QCOMPARE(f.grid.currentColumn(), 1);
    QTest::keyClick(&f.view, Qt::Key_PageDown);
    QVERIFY(f.grid.currentRow() > 2);
    QTest::keyClick(&f.view, Qt::Key_End);
    QCOMPARE(f.grid.currentColumn(), 8);
    QVERIFY(f.viewFollows());
    // Moving by keys enters a cell afresh, so the next digit would replace its text.
    QVERIFY(f.grid.freshFlag());
}

void TestPatternGridView::viewScrollsAfterTheAdvance()
{
    Fixture f;
    QVERIFY(f.ready());
    QTest::keyClick(&f.view, Qt::Key_Home, Qt::ControlModifier);
    // Each digit fills one mode cell and advances one row, so 39 digits from row 1 end on row 40.
    // That is far enough down to make the view scroll, which viewFollows then checks against the
    // cell reached after the last advance.
    QTest::keyClicks(&f.view, QString(39, QLatin1Char('5')));
    QCOMPARE(f.grid.currentRow(), 40);
    QCOMPARE(f.grid.cellText(39, 1), QStringLiteral("5"));
    QVERIFY(f.viewFollows());
}

void TestPatternGridView::bulkOperationRepaintsOnce()
{
    Fixture f;
    QVERIFY(f.ready());
    // Paints still owed from showing the window are delivered before the counters exist; otherwise
    // they would be counted as the conversion's.
    mirelo::test::deliverPendingPaints();
    PaintCounter cells(f.view.viewport());
    PaintCounter headings(f.view.verticalHeader()->viewport());

    // 0x8C is mode 4 and time 20: 0x8C >> 5 is 4, and its low five bits are 12, with 32 - 12 = 20.
    // Column 2 is a time column, hence the "20" expected below.
    f.table.fill(0x8C);
    mirelo::tableToGrid(f.table, f.grid);
    mirelo::test::deliverPendingPaints();
    QCOMPARE(cells.count, 1);
    // The step numbers do not change with the table, so their header must not be repainted.
    QCOMPARE(headings.count, 0);
    QCOMPARE(f.view.model()->data(f.indexOf(30, 2)).toString(), QStringLiteral("20"));

    // A time still being typed, cut by the leave rule as the table is rebuilt: one repaint.
    cells.count = 0;
    f.clickCell(3, 4);
    QTest::keyClicks(&f.view, QStringLiteral("45"));
    mirelo::test::deliverPendingPaints();
    // Drops the paints caused by the click and the typing, which were delivered just above. What
    // is counted from here on belongs to gridToTable alone.
    cells.count = 0;
    // Reading the grid also writes to it: the unfinished "45" is cut to "31" first. That write and
    // the walk over the cells have to end in a single repaint.
    mirelo::gridToTable(f.grid, f.table);
    mirelo::test::deliverPendingPaints();
    QCOMPARE(cells.count, 1);
    QCOMPARE(f.grid.cellText(3, 4), QStringLiteral("31"));
    QVERIFY(f.markerFollows());
    QVERIFY(f.inSight(3, 4));
}

using BulkOperation = std::function<void(GridModel&, mirelo::PatternBytes&, mirelo::GridHistory&)>;

// After a bulk operation the current cell, the marker and the view are where the user was, the
// cells having been visited on the way; the user's next move goes on from there.
void TestPatternGridView::bulkOperationsKeepTheView_data()
{
    QTest::addColumn<BulkOperation>("operation");
    QTest::newRow("a read or an Open: the table into the grid")
        << BulkOperation([](GridModel& g, mirelo::PatternBytes& t, mirelo::GridHistory&) {
               // Mode 4 and time 20 everywhere, so this load changes the text of all the cells
               // that the fixture had filled with "0" and "1".
               t.fill(0x8C);
               mirelo::tableToGrid(t, g);
           });
    QTest::newRow("a write or a save: the grid into the table")
        << BulkOperation([](GridModel& g, mirelo::PatternBytes& t, mirelo::GridHistory&) {
               mirelo::gridToTable(g, t);
           });
    QTest::newRow("a mode fill") << BulkOperation([](GridModel& g, mirelo::PatternBytes&,
                                                     mirelo::GridHistory&) {
        mirelo::fillModeColumn(g, 5, 3);
    });
    QTest::newRow("a time fill") << BulkOperation([](GridModel& g, mirelo::PatternBytes&,
                                                     mirelo::GridHistory&) {
        mirelo::fillTimeColumn(g, 2, QStringLiteral("+4"));
    });
    QTest::newRow("an LED copy") << BulkOperation([](GridModel& g, mirelo::PatternBytes& t,
                                                     mirelo::GridHistory&) {
        mirelo::copyLedSteps(g, t, 2, 1);
    });
    QTest::newRow("an undo of a fill")
        << BulkOperation([](GridModel& g, mirelo::PatternBytes&, mirelo::GridHistory& h) {
               // The fill and its undo both run inside the operation, so the checks see only the
               // final state. The history was built on this grid before the operation and so can
               // record the fill.
               mirelo::fillModeColumn(g, 7, 4);
               h.undo();
           });
    QTest::newRow("a redo of a fill")
        << BulkOperation([](GridModel& g, mirelo::PatternBytes&, mirelo::GridHistory& h) {
               mirelo::fillModeColumn(g, 7, 4);
               h.undo();
               h.redo();
           });
}

void TestPatternGridView::bulkOperationsKeepTheView()
{
    QFETCH(BulkOperation, operation);
    Fixture f;
    // Built before the operation so that the undo and redo rows have a fill to take back. Declared
    // after the fixture, it is destroyed before the grid it works on.
    mirelo::GridHistory history(f.grid);
    QVERIFY(f.ready());
    // The user is at step 30, some way down.
    f.view.verticalScrollBar()->setValue(f.view.verticalScrollBar()->maximum() / 2);
    f.clickCell(30, 3);
    // Read after the click, because clickCell may itself scroll to reach the cell. The check below
    // makes sure the view is off the top, since a view reset to 0 would otherwise go unnoticed.
    const int where = f.scrolledTo();
    QVERIFY(where > 0);

    operation(f.grid, f.table, history);
    // Gives updates that were queued during the operation their chance to run, so a late scroll or
    // marker change shows up in the checks below.
    QCoreApplication::processEvents();
    QCOMPARE(f.grid.currentRow(), 30);
    QCOMPARE(f.grid.currentColumn(), 3);
    QCOMPARE(f.grid.selection(), mirelo::GridRange::cell(30, 3));
    QVERIFY(f.grid.freshFlag());
    QVERIFY(f.markerFollows());
    QCOMPARE(f.scrolledTo(), where);

    // The user's own move goes on from the user's cell.
    QTest::keyClick(&f.view, Qt::Key_Left);
    // Starting from any cell the operation visited on its way would give another result. Left from
    // (30, 3) has to give (30, 2).
    QCOMPARE(f.grid.currentRow(), 30);
    QCOMPARE(f.grid.currentColumn(), 2);
    QVERIFY(f.viewFollows());
}

void TestPatternGridView::cellsAndHeadingsAreAccessible()
{
    Fixture f;
    QVERIFY(f.ready());
    f.grid.setCurrentCell(11, 5);
    f.grid.setCurrentText(QStringLiteral("4"));

    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&f.view);
    QVERIFY(view);
    QAccessibleTableInterface* table = view->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 64);
    QCOMPARE(table->columnCount(), 8);
    // Accessible cells count from 0, so (10, 4) is the model's cell (11, 5), whose text was set
    // above.
    QCOMPARE(table->cellAt(10, 4)->text(QAccessible::Name), QStringLiteral("4"));
    QCOMPARE(table->cellAt(63, 7)->text(QAccessible::Name), QStringLiteral("1"));

    QStringList columnHeadings;
    QStringList rowHeadings;
    QStringList descriptions; // "time" alone does not say whose
    // Headings are found by role among all the children of the view, so the test does not depend
    // on where they stand in the child order.
    for (int i = 0; i < view->childCount(); ++i) {
        QAccessibleInterface* child = view->child(i);
        if (child->role() == QAccessible::ColumnHeader) {
            columnHeadings << child->text(QAccessible::Name);
            descriptions << child->text(QAccessible::Description);
        } else if (child->role() == QAccessible::RowHeader) {
            rowHeadings << child->text(QAccessible::Name);
        }
    }
    QVERIFY(columnHeadings.contains(QStringLiteral("LED1 mode")));
    QVERIFY(columnHeadings.contains(QStringLiteral("time")));
    QVERIFY(rowHeadings.contains(QStringLiteral("64")));
    QVERIFY(descriptions.contains(QStringLiteral("LED4 時間")));

    // The corner is a widget of its own and is queried as one, not looked for among the table's
    // children.
    QAccessibleInterface* corner = QAccessible::queryAccessibleInterface(f.view.cornerHeading());
    QCOMPARE(corner->text(QAccessible::Name), QStringLiteral("No."));
}

void TestPatternGridView::headingColoursShow()
{
    Fixture f;
    QVERIFY(f.ready());
    const QImage image = f.view.grab().toImage();
    const QHeaderView* header = f.view.horizontalHeader();
    const QList<QColor> colours = {
        {255, 128, 128}, {255, 255, 128}, {128, 255, 128}, {128, 128, 255}};
    for (int section = 0; section < 8; ++section) {
        // A point 3 pixels in from the section's top left corner. The header's coordinates are
        // mapped to the view's because the image was grabbed from the whole view.
        const QPoint inside =
            header->mapTo(&f.view, QPoint(header->sectionViewportPosition(section) + 3, 3));
        // The image is in device pixels, hence the scaling. Two neighbouring sections share an
        // LED, so section / 2 picks the colour: sections 4 and 5 both give 2, the green.
        QCOMPARE(image.pixelColor(inside * image.devicePixelRatio()), colours.at(section / 2));
    }
    QCOMPARE(header->height(), mirelo::twips(600));
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(f.view.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    // Each column fits its heading, and all of them fit beside the scroll bar.
    QVERIFY(!f.view.horizontalScrollBar()->isVisible());
}

using ViewChange = std::function<void(Fixture&)>;
Q_DECLARE_METATYPE(ViewChange)

void TestPatternGridView::cellsShowTheirLookAfterAChange_data()
{
    QTest::addColumn<ViewChange>("change");
    QTest::newRow("new texts") << ViewChange([](Fixture& f) {
        mirelo::PatternBytes table{};
        table.fill(0x8C);
        mirelo::tableToGrid(table, f.grid);
    });
    QTest::newRow("disabled (a command's busy look)")
        << ViewChange([](Fixture& f) { f.view.setEnabled(false); });
    QTest::newRow("a selection") << ViewChange([](Fixture& f) {
        f.grid.setSelection(mirelo::GridRange{3, 6, 2, 5});
    });
    // One row for each LED, given in grid rows. They lie within the first four steps, so the tint
    // falls in the part of the grid that the test grabs.
    QTest::newRow("the preview's tint") << ViewChange([](Fixture& f) {
        f.view.tableModel()->setPlayingRows({GridModel::firstStepRow + 1, GridModel::firstStepRow,
                                             GridModel::firstStepRow + 3, GridModel::firstStepRow});
    });
    QTest::newRow("a dark palette") << ViewChange([](Fixture& f) {
        QPalette dark = f.view.palette();
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        f.view.setPalette(dark);
    });
}

// Each cell's look is drawn once and copied from then on: after a change the cells show what
// they look like drawn anew, never a look kept from before, and exactly what the style draws.
void TestPatternGridView::cellsShowTheirLookAfterAChange()
{
    QFETCH(ViewChange, change);
    Fixture f;
    QVERIFY(f.ready());
    const QImage before = f.view.viewport()->grab().toImage();
    change(f);
    QCoreApplication::processEvents();
    const QImage after = f.view.viewport()->grab().toImage();
    // A change that shows nothing would make the comparisons below pass without testing anything.
    QVERIFY(after != before);
    // With the cache empty, the next grab has to draw the looks anew. If a look from before the
    // change had been reused in "after", the two images would differ.
    QPixmapCache::clear();
    QCOMPARE(after, f.view.viewport()->grab().toImage());
    // And the copies have the pixels the style draws: behind a background of the same colour
    // that is a picture rather than a plain colour, every cell is drawn by the style itself.
    QWidget* viewport = f.view.viewport();
    const QPalette plain = viewport->palette();
    // Filled with the plain background colour, so the picture brush changes how the cells are
    // drawn but not which pixels are expected. Any difference comes from the copying.
    QPixmap texture(8, 8);
    texture.fill(plain.color(viewport->backgroundRole()));
    QPalette textured = plain;
    textured.setBrush(viewport->backgroundRole(), QBrush(texture));
    viewport->setPalette(textured);
    QCOMPARE(viewport->grab().toImage(), after);
    viewport->setPalette(plain);
}

void TestPatternGridView::rangesByKeysAndMouse()
{
    Fixture f;
    QVERIFY(f.ready());
    f.clickCell(5, 2);
    QTest::keyClicks(&f.view, QStringLiteral("45")); // typed, not yet left
    // The range grows from (5, 2), where the click was: three steps down reach row 8, and one to
    // the right reaches column 3. The extra parentheses in the check are needed because braces do
    // not hide commas from a macro.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&f.view, Qt::Key_Down, Qt::ShiftModifier);
    }
    QTest::keyClick(&f.view, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(f.grid.selection(), (mirelo::GridRange{5, 8, 2, 3}));
    QCOMPARE(f.viewSelection(), f.grid.selection());
    QCOMPARE(f.grid.cellText(5, 2), QStringLiteral("31")); // left by extending
    QVERIFY(f.viewFollows());

    // Shift with Home and with Ctrl+End reaches the row's start and the grid's end.
    QTest::keyClick(&f.view, Qt::Key_Home, Qt::ShiftModifier);
    // The fixed corner stays at column 2 while the moving one goes to column 1, so the range turns
    // over to columns 1 to 2. Ctrl+End then swings it back to columns 2 to 8.
    QCOMPARE(f.grid.selection(), (mirelo::GridRange{5, 8, 1, 2}));
    QTest::keyClick(&f.view, Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(f.grid.selection(), (mirelo::GridRange{5, 64, 2, 8}));
    QTest::keyClick(&f.view, Qt::Key_PageUp, Qt::ShiftModifier);
    QVERIFY(f.grid.selection().lastRow < 64);
    QCOMPARE(f.viewSelection(), f.grid.selection());

    // A plain arrow, then a plain click, make it one cell again.
    QTest::keyClick(&f.view, Qt::Key_Down);
    QCOMPARE(f.grid.selection().cellCount(), 1);
    f.clickCell(10, 3);
    f.clickCell(13, 6, Qt::ShiftModifier);
    QCOMPARE(f.grid.selection(), (mirelo::GridRange{10, 13, 3, 6}));
    f.clickCell(12, 4);
    QCOMPARE(f.grid.selection(), mirelo::GridRange::cell(12, 4));
    QCOMPARE(f.viewSelection(), mirelo::GridRange::cell(12, 4));

    // Dragging from one cell to another.
    QTest::mousePress(f.view.viewport(), Qt::LeftButton, {}, f.cellCentre(3, 7));
    // An intermediate move inside column 7 comes before the last one, so the selection has to
    // follow a drag in stages and not just its end point.
    QTest::mouseMove(f.view.viewport(), f.cellCentre(4, 7));
    QTest::mouseMove(f.view.viewport(), f.cellCentre(6, 8));
    QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, {}, f.cellCentre(6, 8));
    QCOMPARE(f.grid.selection(), (mirelo::GridRange{3, 6, 7, 8}));
    QCOMPARE(f.grid.currentRow(), 6);
    QCOMPARE(f.grid.currentColumn(), 8);
    QCOMPARE(f.viewSelection(), f.grid.selection());

    // The key rule works on the current cell alone, and a digit leaves it the only one.
    QTest::keyClick(&f.view, Qt::Key_7);
    QCOMPARE(f.grid.cellText(6, 8), QStringLiteral("7"));
    QCOMPARE(f.grid.cellText(5, 8), QStringLiteral("1"));
    QCOMPARE(f.viewSelection(), mirelo::GridRange::cell(6, 8));
}

void TestPatternGridView::stepsAndColumnsByTheirHeadings()
{
    Fixture f;
    QVERIFY(f.ready());
    f.clickCell(2, 4);
    f.clickHeading(Qt::Vertical, 3);
    QCOMPARE(f.grid.selection(), (mirelo::GridRange{3, 3, 1, 8}));
    // Choosing a whole step changes the row but keeps the cursor's column, here 4 from the click
    // before.
    QCOMPARE(f.grid.currentColumn(), 4);
    QVERIFY(f.view.hasFocus());
    f.clickHeading(Qt::Vertical, 6, Qt::ShiftModifier);
    QCOMPARE(f.grid.selection(), (mirelo::GridRange{3, 6, 1, 8}));
    QCOMPARE(f.viewSelection(), f.grid.selection());
    QTest::keyClick(&f.view, Qt::Key_Down, Qt::ShiftModifier); // whole steps stay whole
    QCOMPARE(f.grid.selection(), (mirelo::GridRange{3, 7, 1, 8}));

    f.clickHeading(Qt::Horizontal, 3);
    QCOMPARE(f.grid.selection(), (mirelo::GridRange{1, 64, 3, 3}));
    // The same rule the other way round: a column heading keeps the cursor's row, which Shift+Down
    // had taken to 7.
    QCOMPARE(f.grid.currentRow(), 7);
    f.clickHeading(Qt::Horizontal, 4, Qt::ShiftModifier);
    QCOMPARE(f.grid.selection(), (mirelo::GridRange{1, 64, 3, 4}));

    QTest::mouseClick(f.view.cornerHeading(), Qt::LeftButton);
    QVERIFY(f.grid.isAllSelected());
    QCOMPARE(f.viewSelection(), (mirelo::GridRange{1, 64, 1, 8}));
    // A click on a heading is a click on the grid: the next digit replaces.
    QVERIFY(f.grid.freshFlag());
}

void TestPatternGridView::selectionIsAccessibleAndShown()
{
    Fixture f;
    QVERIFY(f.ready());
    f.clickCell(20, 3);
    f.clickCell(22, 6, Qt::ShiftModifier);

    QAccessibleTableInterface* table =
        QAccessible::queryAccessibleInterface(&f.view)->tableInterface();
    QVERIFY(table);
    // Rows 20 to 22 and columns 3 to 6 are 3 * 4 = 12 cells. The cells checked next are a middle
    // one and the first corner, then one just below the range and one just left of it.
    QCOMPARE(table->selectedCellCount(), 12);
    QVERIFY(table->cellAt(20, 4)->state().selected);
    QVERIFY(table->cellAt(19, 2)->state().selected);
    QVERIFY(!table->cellAt(22, 4)->state().selected);
    QVERIFY(!table->cellAt(20, 1)->state().selected);
    QCOMPARE(table->cellAt(20, 5)->text(QAccessible::Name), QStringLiteral("1"));

    // Selected cells in their LED's heading colour.
    mirelo::test::deliverPendingPaints();
    const QImage image = f.view.viewport()->grab().toImage();
    const auto colourAt = [&](int row, int col) {
        const QRect cell = f.view.visualRect(f.indexOf(row, col));
        // Near a corner, clear of the text and of the frames.
        return image.pixelColor((cell.topLeft() + QPoint(5, 4)) * image.devicePixelRatio());
    };
    QCOMPARE(colourAt(21, 3), QColor(255, 255, 128));
    QCOMPARE(colourAt(21, 5), QColor(128, 255, 128));
    QVERIFY(colourAt(23, 5) != QColor(128, 255, 128));
    // The preview's tint shows through: a playing selected cell is darker than a selected one.
    f.view.tableModel()->setPlayingRows({0, 0, 21, 0});
    // The tint was set for row 21 of the third LED, which owns columns 5 and 6, so cell (21, 5) is
    // both selected and playing.
    mirelo::test::deliverPendingPaints();
    const QImage tinted = f.view.viewport()->grab().toImage();
    const QRect cell = f.view.visualRect(f.indexOf(21, 5));
    // Compared as 8-bit rgb() values, because darker() can leave finer colour components than a
    // pixel of the image holds, and comparing the QColor objects would then fail.
    QCOMPARE(tinted.pixelColor((cell.topLeft() + QPoint(5, 4)) * tinted.devicePixelRatio()).rgb(),
             QColor(128, 255, 128).darker(130).rgb());
}

void TestPatternGridView::screenReaderSelectionGoesToTheModel()
{
    Fixture f;
    QVERIFY(f.ready());
    f.clickCell(9, 1);
    QAccessibleTableInterface* table =
        QAccessible::queryAccessibleInterface(&f.view)->tableInterface();
    // A step beside the selected cell joins it, as a rectangle: whole steps 9 and 10.
    QVERIFY(table->selectRow(9));
    // Row 9 of the accessible table is step 10. Joined to the selected cell (9, 1), it gives both
    // steps at full width, while the current cell stays on step 9.
    QCOMPARE(f.grid.selection(), (mirelo::GridRange{9, 10, 1, 8}));
    QCOMPARE(f.grid.currentRow(), 9);
    QVERIFY(table->selectRow(10));
    QCOMPARE(f.grid.selection(), (mirelo::GridRange{9, 11, 1, 8}));
    QCOMPARE(f.viewSelection(), f.grid.selection());
    f.view.clearSelection();
    // The grid has no empty selection to fall back on: clearing the view's selection leaves one
    // cell, and the view has to show that cell as selected again.
    QCOMPARE(f.grid.selection().cellCount(), 1);
    QCOMPARE(f.viewSelection(), f.grid.selection());
}

MIRELO_TEST_MAIN(TestPatternGridView)
#include "test_patterngridview.moc"
