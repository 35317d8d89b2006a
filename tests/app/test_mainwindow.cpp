/*
 * Tests the main window as a user meets it: the sizes and places of its controls, its menus and
 * keys, the status bar, and how it opens and closes. A fresh window is built and shown before each
 * test function or data row and deleted after it, and its inner controls are reached through
 * parts(). Tests that measure the grid and its tools first put a Wired around the window, which
 * fills the grid and the lists and lets the layouts settle. Work that the window leaves to the
 * event loop is awaited before it is compared.
 */
#include "editorcommands.h"
#include "mainwindow.h"
#include "statusbar.h"
#include "windowplace.h"
#include "onscreen.h"
#include "busygate.h"
#include "fonts.h"
#include "twips.h"
#include "gridmodel.h"
#include "patterngridview.h"
#include "patterntable.h"
#include "timelegend.h"
#include "paintcounter.h"
#include "testmain.h"
#include "windowparts.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMetaEnum>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>
#include <QUndoStack>

#include <memory>

using mirelo::test::parts;
using namespace mirelo;

namespace {

// The grid's headings and the mode lists, as start-up gives them to the window.
struct Wired
{
    // Members are built in the order of their declaration, so the table, the gate and the grid
    // exist by the time the editor takes them. The body then clears the table, copies it to the
    // grid and fills the lists, since the sizes being tested depend on that content.
    explicit Wired(MainWindow& main)
        : window(main)
        , editor(main, table, grid, gate)
    {
        clearPatternTable(table);
        tableToGrid(table, grid);
        editor.initModeLists();
        // The nested layouts settle one level a round, the window growing to what the headings
        // and the lists need.
        for (int level = 0; level < 8; ++level) {
            // Sends only the layout requests that are waiting, for all receivers, without running
            // other events. A layout that changes its size may post a request to its parent, which
            // the next round picks up; eight rounds allow for eight levels.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
    }
    // The window outlives this struct, whose grid goes away with it. Taking the model off first
    // keeps the view from using a grid that no longer exists when it is next painted or deleted.
    ~Wired() { parts(window).patternGrid->setGridModel(nullptr); }

    MainWindow& window;
    PatternBytes table{};
    // Not the gate the window was made with: that one is held by the test class. Holding this one
    // is a different matter from holding m_gate.
    BusyGate gate;
    GridModel grid;
    // Declared last, so it is destroyed first, while the table, the grid and the gate it was given
    // still exist.
    EditorCommands editor;
};

} // namespace

// Qt Test runs the private slots in this order and calls init() and cleanup() around each data
// row, so no row sees a window that another has changed. A slot ending in _data only supplies the
// rows for the slot of the same name.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void controlsKeepTheirDrawnSizes_data();
    void controlsKeepTheirDrawnSizes();
    void arrangementIsTheDrawnOne();
    void windowIsResizableGreyAndPlaced();
    void aLargerWindowShowsMoreSteps();
    void columnToolsFollowTheirColumns_data();
    void columnToolsFollowTheirColumns();
    void opensWhereItWasClosed_data();
    void opensWhereItWasClosed();
    void aPlaceIsFittedIntoTheScreen_data();
    void aPlaceIsFittedIntoTheScreen();
    void pictureButtonsShowPictures();
    void picturesStandOutOnADarkPalette_data();
    void picturesStandOutOnADarkPalette();
    void menusHaveTheirItemsInOrder();
    void shortcutsRunTheirCommands_data();
    void shortcutsRunTheirCommands();
    void kitKeysCollideWithNoStandardKey();
    void statusBarStartsWithItsPanels();
    void statusPanelsShareTheBar_data();
    void statusPanelsShareTheBar();
    void timePanelDropsSeconds_data();
    void timePanelDropsSeconds();
    void statusTextsSurviveAHiddenBar();
    void progressPaintsLaterWithTheLatestValue();
    void viewMenuTogglesTheBarAndControlsStay();
    void exitAndCloseBoxEndTheProgram();
    void closeWaitsForARunningExchange();
    void everyControlIsNamedForScreenReaders();

private:
    // Both are made in init() and deleted in cleanup(). The window was given the gate by
    // reference, so the gate comes first and goes last.
    BusyGate* m_gate = nullptr;
    MainWindow* m_main = nullptr;
};

void TestMainWindow::initTestCase()
{
    // The program's fonts, as start-up sets them.
    installFontSubstitutions();
    // Done once, before init() makes the first window, because the drawn sizes are compared at
    // this font.
    QApplication::setFont(proportionalFont(9));
    keepWindowsOnScreen();
}

void TestMainWindow::init()
{
    m_gate = new BusyGate;
    m_main = new MainWindow(*m_gate);
    m_main->show();
    // The tests start from a window that is on the screen; a geometry read earlier might not be
    // the final one.
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void TestMainWindow::cleanup()
{
    // The window goes before the gate it refers to.
    delete m_main;
    delete m_gate;
}

// At the drawn font every control whose text fits its drawn size has exactly that size; the
// others have at least it.
void TestMainWindow::controlsKeepTheirDrawnSizes_data()
{
    // Sizes are in twips, 1440 to the inch. At 96 pixels an inch that is 15 to the pixel, so the
    // picture buttons' 1050 x 780 are 70 x 52 pixels. The last column tells whether the size must
    // be met exactly or is a lower limit.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("twipsSize");
    QTest::addColumn<bool>("exactly");
    QTest::newRow("open") << "openButton" << QSize(1050, 780) << true;
    QTest::newRow("save") << "saveButton" << QSize(1050, 780) << true;
    QTest::newRow("read") << "readButton" << QSize(1050, 780) << true;
    QTest::newRow("write") << "writeButton" << QSize(1050, 780) << true;
    QTest::newRow("copy 1 to 2") << "copyLed1To2Button" << QSize(2670, 330) << true;
    QTest::newRow("copy 2 to 1") << "copyLed2To1Button" << QSize(2715, 330) << true;
    QTest::newRow("run 3") << "timeFillButton3" << QSize(555, 330) << true;
    QTest::newRow("Mode label") << "rowCaption0" << QSize(510, 240) << true;
    QTest::newRow("note: three lines, wider for them")
        << "instructionsLabel" << QSize(4200, 735) << false;
    QTest::newRow("list 1: wide enough for every entry")
        << "modeList1" << QSize(1335, 300) << false;
    QTest::newRow("time 2") << "timeBox2" << QSize(465, 285) << false;
    QTest::newRow("grid") << "patternGrid" << QSize(6000, 4155) << false;
    QTest::newRow("legend") << "timeLegend" << QSize(3345, 5640) << false;
}

void TestMainWindow::controlsKeepTheirDrawnSizes()
{
    QFETCH(QString, name);
    QFETCH(QSize, twipsSize);
    QFETCH(bool, exactly);
    // The mode lists widen for their entries and the grid for its headings, so both must be filled
    // before a size is read.
    const Wired wired(*m_main);
    auto* widget = m_main->findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    const QSize drawn(twips(twipsSize.width()), twips(twipsSize.height()));
    if (exactly) {
        QCOMPARE(widget->size(), drawn);
    } else {
        // The control may have grown for its text, but in neither direction may it be smaller than
        // drawn. The actual size is the failure text.
        QVERIFY2(widget->width() >= drawn.width() && widget->height() >= drawn.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(widget->width()).arg(widget->height())));
    }
}

// The order and the alignments of the drawn arrangement.
void TestMainWindow::arrangementIsTheDrawnOne()
{
    const Wired wired(*m_main);

    // The controls have different parents, so their own geometries cannot be compared. Here each
    // is turned into a rectangle in the window's coordinates.
    const auto place = [this](QWidget* w) { return QRect(w->mapTo(m_main, QPoint()), w->size()); };
    const QRect frame = place(parts(*m_main).clientFrame);
    // The two translations cancel each other: what is asked is that the frame fills the central
    // widget exactly.
    QCOMPARE(frame, m_main->centralWidget()
                        ->geometry()
                        .translated(-m_main->centralWidget()->pos())
                        .translated(m_main->centralWidget()->pos()));
    QCOMPARE(parts(*m_main).clientFrame->frameShape(), QFrame::Box);

    // The picture buttons in a row, in pairs, the note at their right.
    const QList<QToolButton*> pictures{parts(*m_main).openButton, parts(*m_main).saveButton,
                                       parts(*m_main).readButton, parts(*m_main).writeButton};
    // The same top edge, and each button wholly to the right of the one before.
    for (int i = 1; i < pictures.size(); ++i) {
        QCOMPARE(place(pictures[i]).top(), place(pictures[0]).top());
        QVERIFY(place(pictures[i]).left() > place(pictures[i - 1]).right());
    }
    // The gap between the pairs must be wider than the gap inside a pair. right() is the last
    // pixel within a rectangle, so both gaps come out one too large, which does not affect the
    // comparison.
    const int pairGap = place(pictures[2]).left() - place(pictures[1]).right();
    QVERIFY(pairGap > place(pictures[1]).left() - place(pictures[0]).right());
    const QRect note = place(parts(*m_main).instructionsLabel);
    QVERIFY(note.left() > place(pictures[3]).right());
    QVERIFY(std::abs(note.top() - place(pictures[0]).top()) <= 2);

    // The copy buttons below them, then the lists, then the time boxes, then the grid.
    const QRect copy12 = place(parts(*m_main).copyLed1To2Button);
    const QRect copy21 = place(parts(*m_main).copyLed2To1Button);
    QVERIFY(copy12.top() > place(pictures[0]).bottom());
    QCOMPARE(copy21.top(), copy12.top());
    QVERIFY(copy21.left() > copy12.right());
    const QRect grid = place(parts(*m_main).patternGrid);
    auto* view = parts(*m_main).patternGrid;
    // One round for each LED. LED 3 has the index 2, and its mode and time are in the grid's
    // columns 4 and 5.
    for (std::size_t i = 0; i < 4; ++i) {
        const QRect list = place(parts(*m_main).modeLists[i]);
        const QRect run = place(parts(*m_main).timeFillButtons[i]);
        const QRect box = place(parts(*m_main).timeBoxes[i]);
        QVERIFY(list.top() > copy12.bottom());
        QVERIFY(run.top() > list.bottom());
        QVERIFY(box.left() > run.right());
        QVERIFY(grid.top() > run.bottom());
        // Each LED's tools above its two columns: the list begins where its mode column does,
        // the time box ends within its time column.
        const int modeColumn = static_cast<int>(2 * i);
        // Column positions count from the viewport's edge, which lies to the right of the step
        // numbers, so the mapping starts from the viewport and not from the view.
        const int modeLeft =
            view->viewport()
                ->mapTo(m_main, QPoint(view->columnViewportPosition(modeColumn), 0))
                .x();
        // Position plus width is the first pixel after the time column, so the box's last pixel
        // must be smaller than this.
        const int timeRight =
            view->viewport()
                ->mapTo(m_main, QPoint(view->columnViewportPosition(modeColumn + 1) +
                                           view->columnWidth(modeColumn + 1),
                                       0))
                .x();
        QCOMPARE(list.left(), modeLeft);
        QVERIFY(box.right() < timeRight);
        // Together with the check above, the box's right edge falls within the time column: it may
        // neither stick out nor end over the mode column.
        QVERIFY(box.right() > timeRight - view->columnWidth(modeColumn + 1));
        if (i > 0) {
            QCOMPARE(list.top(), place(parts(*m_main).modeLists[0]).top());
            QVERIFY(list.left() > place(parts(*m_main).modeLists[i - 1]).right());
        }
    }
    // The captions at the left of their rows, over the step numbers.
    const QRect mode = place(parts(*m_main).rowCaptions[0]);
    const QRect time = place(parts(*m_main).rowCaptions[1]);
    QVERIFY(mode.right() <= place(parts(*m_main).modeLists[0]).left());
    QVERIFY(mode.center().y() - place(parts(*m_main).modeLists[0]).center().y() <= 2);
    QVERIFY(time.top() > mode.bottom());
    // The caption begins over the header with the step numbers, left of the first column.
    QVERIFY(time.left() < grid.left() + view->verticalHeader()->width());

    // The legend at the right, from below the note down beside the grid; it ends lower.
    const QRect legend = place(parts(*m_main).timeLegend);
    QVERIFY(legend.left() > grid.right());
    QVERIFY(legend.top() > note.bottom() - 2);
    QVERIFY(legend.top() < copy12.top());
    QVERIFY(legend.bottom() >= grid.bottom());
    // The legend and the note end at the same edge, give or take 90 twips, which are 6 pixels at
    // 96 pixels an inch.
    QVERIFY(std::abs(legend.right() - note.right()) <= twips(90));
    QVERIFY(frame.contains(legend) && frame.contains(grid) && frame.contains(note));
}

void TestMainWindow::windowIsResizableGreyAndPlaced()
{
    const Wired wired(*m_main);
    // A window of fixed size has equal limits; these two lines ask that it can change and can
    // still grow.
    QVERIFY(m_main->minimumSize() != m_main->maximumSize());
    QVERIFY(m_main->maximumSize().width() > m_main->width());
    // The drawn outer size (no frame offscreen), or the least the controls need.
    QVERIFY(m_main->width() >= twips(10000));
    QVERIFY(m_main->height() >= twips(7500));
    // init() does not call placeMainWindow(), so this is where a new window puts itself: its outer
    // corner 500 twips from the screen's, about 33 pixels at 96 an inch.
    QCOMPARE(m_main->frameGeometry().topLeft(), QPoint(twips(500), twips(500)));
    QCOMPARE(m_main->palette().color(QPalette::Window), QColor(192, 192, 192));
    const Qt::WindowFlags flags = m_main->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
    // Its drawn height, or what its panels' texts need.
    QVERIFY(parts(*m_main).statusPanels->height() >= twips(270));
    // The bar's last pixel row is the window's last, so nothing is left free below it.
    QCOMPARE(parts(*m_main).statusPanels->geometry().bottom(), m_main->rect().bottom());
}

void TestMainWindow::opensWhereItWasClosed_data()
{
    // The place remembered, as rememberMainWindowPlace keeps it; an empty rectangle for none.
    QTest::addColumn<QRect>("remembered");
    // The last two columns differ: maximised is what was stored, restored tells whether the stored
    // place may be used at all. If not, the window must open at its default place.
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<bool>("restored");
    QTest::newRow("nothing remembered: the drawn place") << QRect() << false << false;
    // The rectangle mixes two measures: its corner is that of the outer frame, its size that of
    // the window without the frame. The comparisons below read it the same way.
    QTest::newRow("a place on the screen") << QRect(40, 30, 750, 560) << false << true;
    QTest::newRow("maximised") << QRect(40, 30, 750, 560) << true << true;
    QTest::newRow("off every screen: the drawn place")
        << QRect(5000, 30, 750, 560) << false << false;
    // 200 x 150 lies on the screen but cannot hold the controls, so it must be passed over and not
    // merely enlarged in place.
    QTest::newRow("smaller than the controls need: the drawn place")
        << QRect(60, 40, 200, 150) << false << false;
}

void TestMainWindow::opensWhereItWasClosed()
{
    QFETCH(QRect, remembered);
    QFETCH(bool, maximised);
    QFETCH(bool, restored);
    const Wired wired(*m_main);
    // The offscreen screen has room for the larger of the places.
    const QRect screen = m_main->screen()->availableGeometry();
    // A condition of the test itself: on a smaller screen the remembered place would not fit, and
    // a failure further down would say nothing about the window.
    QVERIFY(screen.contains(QRect(40, 30, 750, 560)));
    QSettings settings;
    // The settings outlast a row, and rememberMainWindowPlace() below writes these keys. Without
    // removing them the first row could find a place left by an earlier run.
    settings.remove(QStringLiteral("Settings/MAIN_WINDOW_PLACE"));
    settings.remove(QStringLiteral("Settings/MAIN_WINDOW_MAXIMIZED"));
    // The row with the empty rectangle leaves both keys missing, as on a first start.
    if (!remembered.isNull()) {
        settings.setValue(QStringLiteral("Settings/MAIN_WINDOW_PLACE"), remembered);
        settings.setValue(QStringLiteral("Settings/MAIN_WINDOW_MAXIMIZED"), maximised);
    }
    settings.sync();

    BusyGate gate;
    MainWindow again(gate);
    const Wired alike(again);
    // Comes after the Wired: whether a place is too small depends on what the filled controls
    // need. It comes before show(), so that the window opens in its place.
    placeMainWindow(again);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    if (restored) {
        // The frame where it was: the title bar comes back where the user left it.
        QTRY_COMPARE(again.isMaximized(), maximised);
        // normalGeometry() is the size the window returns to from being maximised, so this holds
        // for the maximised row too.
        QCOMPARE(again.normalGeometry().size(), remembered.size());
        if (!maximised) {
            QCOMPARE(again.frameGeometry().topLeft(), remembered.topLeft());
        }
    } else {
        QCOMPARE(again.frameGeometry().topLeft(), MainWindow::defaultOuterPlace().topLeft());
        // Neither the far-off nor the too small place may leave a trace: corner, size and state
        // are the default ones.
        QCOMPARE(again.size(), again.defaultSize());
        QVERIFY(!again.isMaximized());
    }

    // Closed somewhere else, it opens there next time, its frame included.
    again.showNormal();
    // In the maximised row the state must be left first; otherwise the geometry set next would not
    // be a normal window's.
    QTRY_VERIFY(!again.isMaximized());
    again.setGeometry(QRect(30, 60, 760, 620));
    const QRect closedAt = again.frameGeometry();
    // Makes sure that the frame adds something on this platform. If the outer and inner rectangles
    // were equal, the last comparison could not tell which of the two had been remembered.
    QVERIFY(closedAt != again.geometry());
    rememberMainWindowPlace(again);
    BusyGate third;
    // A third window, since only a new one goes through opening again. Nothing but the settings
    // carries the place over to it.
    MainWindow once(third);
    const Wired alsoAlike(once);
    placeMainWindow(once);
    once.show();
    QVERIFY(QTest::qWaitForWindowExposed(&once));
    QCOMPARE(once.frameGeometry(), closedAt);
}

void TestMainWindow::aPlaceIsFittedIntoTheScreen_data()
{
    QTest::addColumn<QRect>("outer");
    // The smallest size the window may be given. It wins over the screen when the two conflict.
    QTest::addColumn<QSize>("least");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("fitted");
    const QRect laptop(0, 0, 911, 512); // 1366 x 768 at 150 %
    QTest::newRow("fits: left alone") << QRect(33, 33, 700, 400) << QSize(600, 300) << laptop
                                      << QRect(33, 33, 700, 400);
    // 33 + 500 = 533 goes beyond 512, so the top moves to 512 - 500 = 12. The size stays.
    QTest::newRow("too low: moved up") << QRect(33, 33, 750, 500) << QSize(600, 300) << laptop
                                       << QRect(33, 12, 750, 500);
    // A height of 700 cannot fit in 512, but it may shrink as far as 300: it becomes 512, which
    // leaves only 0 for the top.
    QTest::newRow("too tall: made smaller, down to the least")
        << QRect(33, 33, 750, 700) << QSize(600, 300) << laptop << QRect(33, 0, 750, 512);
    // 400 + 750 = 1150 goes beyond 911, so the left edge moves to 911 - 750 = 161.
    QTest::newRow("too wide and too far right: moved left")
        << QRect(400, 33, 750, 400) << QSize(600, 300) << laptop << QRect(161, 33, 750, 400);
    QTest::newRow("wider than the screen: made smaller")
        << QRect(0, 0, 1200, 400) << QSize(600, 300) << laptop << QRect(0, 0, 911, 400);
    // The width shrinks from 1000 only to 950 and the height from 600 to 550, both still larger
    // than the screen. The right and lower parts are given up, so that the title bar stays within
    // reach.
    QTest::newRow("the least is larger than the screen: its top-left corner on the screen")
        << QRect(33, 33, 1000, 600) << QSize(950, 550) << laptop << QRect(0, 0, 950, 550);
    // The second area starts at x 911 and ends before 1822; 1000 + 700 = 1700 lies inside.
    // Measured from 0 instead of the area's own corner, the place would seem to be outside.
    QTest::newRow("a screen beside the first")
        << QRect(1000, 100, 700, 400) << QSize(600, 300) << QRect(911, 0, 911, 512)
        << QRect(1000, 100, 700, 400);
}

void TestMainWindow::aPlaceIsFittedIntoTheScreen()
{
    QFETCH(QRect, outer);
    QFETCH(QSize, least);
    QFETCH(QRect, area);
    QFETCH(QRect, fitted);
    QCOMPARE(fitInside(outer, least, area), fitted);
}

// The grid takes the room a larger window has: more steps in sight; the legend and the tools
// keep their sizes and places.
void TestMainWindow::aLargerWindowShowsMoreSteps()
{
    const Wired wired(*m_main);
    PatternGridView* view = parts(*m_main).patternGrid;
    // Counts the rows from the one at the viewport's top pixel to the one at its bottom pixel, cut
    // ones included: rows 0 and 19 make 20 steps.
    const auto stepsInSight = [view] {
        return view->rowAt(view->viewport()->height() - 1) - view->rowAt(0) + 1;
    };
    const int before = stepsInSight();
    const QSize legend = parts(*m_main).timeLegend->size();
    const QSize grid = view->size();
    m_main->resize(m_main->width() + 300, m_main->height() + 400);
    // All of the 400 added pixels must reach the grid. The waiting form is used because the layout
    // follows the new size by way of events.
    QTRY_VERIFY(view->height() >= grid.height() + 400);
    // Whole rows only: the division drops the remainder, so 400 pixels at rows of 18 ask for 22
    // more steps.
    QVERIFY2(stepsInSight() >= before + 400 / view->rowHeight(0),
             qPrintable(QStringLiteral("%1 then %2").arg(before).arg(stepsInSight())));
    QCOMPARE(view->width(), grid.width() + 300);
    QCOMPARE(parts(*m_main).timeLegend->size(), legend);
    // The columns share the extra width: no room left over, no scrolling sideways.
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    // Column 7 is the last of the eight. Its right edge may miss the viewport's by one pixel at
    // most.
    const int lastRight = view->columnViewportPosition(7) + view->columnWidth(7);
    QVERIFY(view->viewport()->width() - lastRight <= 1);

    m_main->showMaximized();
    QTRY_VERIFY(m_main->isMaximized());
    QTRY_VERIFY(stepsInSight() >= before);
}

void TestMainWindow::columnToolsFollowTheirColumns_data()
{
    QTest::addColumn<int>("wider");
    QTest::newRow("the drawn width") << 0;
    // 137 = 8 x 17 + 1, so the added width does not divide evenly among the eight columns, and the
    // tools must follow the rounded widths too.
    QTest::newRow("a little wider") << 137;
    QTest::newRow("much wider") << 900;
}

// At any width each LED's mode list, "実行" and time box stand over that LED's two columns of
// the grid, and the copy buttons over LED1-2 and from LED3 on.
void TestMainWindow::columnToolsFollowTheirColumns()
{
    QFETCH(int, wider);
    const Wired wired(*m_main);
    PatternGridView* view = parts(*m_main).patternGrid;
    // The last column's left edge before the change. Once it has moved, the grid has taken the new
    // width; without extra width it would not move, so the wait is left out then.
    const int firstRight = view->columnViewportPosition(7);
    m_main->resize(m_main->width() + wider, m_main->height());
    if (wider > 0) {
        QTRY_VERIFY(view->columnViewportPosition(7) > firstRight);
    }
    // The tools may be moved by events posted after the grid's own change; these are run before
    // anything is measured.
    QCoreApplication::processEvents();
    // A grid column's left and right edges in the window.
    const auto columnSpan = [this, view](int column) {
        const int left =
            view->viewport()->mapTo(m_main, QPoint(view->columnViewportPosition(column), 0)).x();
        // Both this and the next helper give the first and the last pixel, hence the minus one: a
        // column at 100 that is 50 wide spans 100 to 149.
        return std::pair{left, left + view->columnWidth(column) - 1};
    };
    const auto span = [this](const QWidget* w) {
        const int left = w->mapTo(m_main, QPoint()).x();
        return std::pair{left, left + w->width() - 1};
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const int modeColumn = static_cast<int>(2 * i);
        // The LED's room runs from the left of its mode column to the right of its time column:
        // columns 2 and 3 for LED 2.
        const auto [ledLeft, modeRight] = columnSpan(modeColumn);
        const auto [timeLeft, ledRight] = columnSpan(modeColumn + 1);
        const auto list = span(parts(*m_main).modeLists[i]);
        const auto run = span(parts(*m_main).timeFillButtons[i]);
        const auto box = span(parts(*m_main).timeBoxes[i]);
        const QString where = QStringLiteral("LED%1: columns %2-%3, list %4-%5, run %6-%7, box %8-%9")
                                  .arg(i + 1)
                                  .arg(ledLeft)
                                  .arg(ledRight)
                                  .arg(list.first)
                                  .arg(list.second)
                                  .arg(run.first)
                                  .arg(run.second)
                                  .arg(box.first)
                                  .arg(box.second);
        // The list must start exactly with its column. Its right end is free up to the LED's own
        // edge, as its entries may need more than the mode column.
        QVERIFY2(list.first == ledLeft && list.second <= ledRight, qPrintable(where));
        // The button stays between the LED's left edge and its time box, without touching the box.
        QVERIFY2(run.first >= ledLeft && run.second < box.first, qPrintable(where));
        // The box ends over the time column and strictly before its last pixel.
        QVERIFY2(box.second < ledRight && box.second > timeLeft, qPrintable(where));
    }
    const auto copy12 = span(parts(*m_main).copyLed1To2Button);
    const auto copy21 = span(parts(*m_main).copyLed2To1Button);
    // LED 1 and 2 have columns 0 to 3, LED 3 and 4 columns 4 to 7. The first copy button must
    // start at column 0 and stay over the first half, the second must stay over the other half.
    QCOMPARE(copy12.first, columnSpan(0).first);
    QVERIFY(copy12.second <= columnSpan(3).second);
    QVERIFY(copy21.first >= columnSpan(4).first);
    QVERIFY(copy21.first > copy12.second);
    QVERIFY(copy21.second <= columnSpan(7).second);
}

void TestMainWindow::pictureButtonsShowPictures()
{
    for (QToolButton* b : {parts(*m_main).openButton, parts(*m_main).saveButton,
                           parts(*m_main).readButton, parts(*m_main).writeButton}) {
        // A missing resource would leave the icon null, and the button would show its caption
        // alone.
        QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
        QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
    QCOMPARE(parts(*m_main).saveButton->toolTip(), QStringLiteral("名前を付けて保存"));
    QCOMPARE(parts(*m_main).readButton->toolTip(), QStringLiteral("データの読出し"));
    QCOMPARE(parts(*m_main).writeButton->toolTip(), QStringLiteral("データの書込み"));
}

void TestMainWindow::picturesStandOutOnADarkPalette_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light palette: the window's grey, the pictures as drawn") << false;
    QTest::newRow("dark palette: its dark window, the pictures outlined") << true;
}

// The ring of pixels just outside each picture's shape: on a dark palette it stands out from the
// button (the read and write pictures are black chips), on a light one the picture is as drawn.
void TestMainWindow::picturesStandOutOnADarkPalette()
{
    QFETCH(bool, dark);
    const QPalette light = QApplication::palette();
    QPalette palette = light;
    if (dark) {
        palette.setColor(QPalette::Window, QColor(45, 45, 48));
        palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
        palette.setColor(QPalette::Button, QColor(60, 60, 64));
        palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    }
    QApplication::setPalette(palette);
    // The palette belongs to the whole application, so it is put back on each way out, a failed
    // check included; the tests that follow expect the grey window. The guard refers to light,
    // which is declared before it and therefore still exists when it runs.
    const auto restore = qScopeGuard([&light] { QApplication::setPalette(light); });
    // The window hears of the application's new palette from the event loop.
    QTRY_COMPARE(m_main->palette().color(QPalette::Window),
                 dark ? QColor(45, 45, 48) : QColor(192, 192, 192));
    const QMap<QToolButton*, QString> pictures{{parts(*m_main).openButton, ":/icons/open.png"},
                                               {parts(*m_main).saveButton, ":/icons/save.png"},
                                               {parts(*m_main).readButton, ":/icons/read.png"},
                                               {parts(*m_main).writeButton, ":/icons/write.png"}};
    for (auto it = pictures.begin(); it != pictures.end(); ++it) {
        // Both images are brought to the same format, so that they compare pixel by pixel and the
        // alpha can be read from them.
        const QImage drawn = QImage(it.value()).convertToFormat(QImage::Format_ARGB32);
        QImage shown =
            it.key()->icon().pixmap(drawn.size()).toImage().convertToFormat(QImage::Format_ARGB32);
        if (!dark) {
            // On a light palette nothing may be added: the icon must equal the file's picture
            // exactly.
            QCOMPARE(shown, drawn);
            continue;
        }
        // What the button shows: the picture over the button's colour.
        const QColor button = palette.color(QPalette::Button);
        // The icon is partly transparent, and the colour of a transparent pixel says nothing. Laid
        // over the button's colour it gives what is really seen.
        QImage onButton(shown.size(), QImage::Format_ARGB32);
        onButton.fill(button);
        // The painter is a temporary and ends with this statement, so the image is finished before
        // its pixels are read.
        QPainter(&onButton).drawImage(0, 0, shown);
        int ring = 0;
        int standingOut = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                // Judged by the picture as drawn, not by the one shown, where an outline would
                // count as part of the shape. Points outside the image are not opaque, so the
                // neighbours of border pixels can be asked for without a check.
                const auto opaque = [&drawn](int px, int py) {
                    return drawn.rect().contains(px, py) && qAlpha(drawn.pixel(px, py)) > 128;
                };
                if (opaque(x, y)) {
                    continue;
                }
                // A ring pixel is itself not opaque but has an opaque neighbour left, right, above
                // or below; diagonal ones do not count.
                if (opaque(x - 1, y) || opaque(x + 1, y) || opaque(x, y - 1) || opaque(x, y + 1)) {
                    ++ring;
                    // The button's colour 60, 60, 64 has a grey value of 60, so a difference of 80
                    // can only come from a lighter pixel, of 140 or more.
                    const int contrast =
                        std::abs(qGray(onButton.pixel(x, y)) - qGray(button.rgb()));
                    standingOut += contrast >= 80 ? 1 : 0;
                }
            }
        }
        // Nine in ten of the ring's pixels must stand out, written without a division: of 200 at
        // least 180. A picture without any ring fails too, instead of passing with 0 of 0.
        QVERIFY2(ring > 0 && standingOut * 10 >= ring * 9,
                 qPrintable(QStringLiteral("%1: %2 of %3")
                                .arg(it.key()->objectName())
                                .arg(standingOut)
                                .arg(ring)));
    }
}

void TestMainWindow::menusHaveTheirItemsInOrder()
{
    // Undo and redo come first in the Edit menu, from the grid's history.
    QVERIFY(!parts(*m_main).undoAction);
    // Up to here undoAction is null; useHistory() makes the undo and redo actions, so the menus
    // can only be compared after it.
    QUndoStack history;
    m_main->useHistory(history);
    QStringList withShortcut;
    // Besides returning a menu's texts, with "-" for a separator, this adds each item with a
    // shortcut to withShortcut. That list therefore grows in the order of the calls below, and its
    // comparison has to come after the last of them.
    auto texts = [&withShortcut](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions()) {
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (!a->shortcut().isEmpty()) {
                withShortcut << a->text();
            }
        }
        return out;
    };
    const QList<QAction*> bar = m_main->menuBar()->actions();
    QCOMPARE(bar.size(), 5);
    QCOMPARE(bar[0]->text(), QStringLiteral("ファイル(&F)"));
    QCOMPARE(bar[1]->text(), QStringLiteral("編集(&E)"));
    QCOMPARE(bar[2]->text(), QStringLiteral("表示(&V)"));
    QCOMPARE(bar[3]->text(), QStringLiteral("ツール(&T)"));
    QCOMPARE(bar[4]->text(), QStringLiteral("ヘルプ(&H)"));
    QCOMPARE(texts(parts(*m_main).fileMenu),
             (QStringList{"開く(&O)...", "サンプルを開く(&E)", "最近使ったファイル(&R)", "-",
                          "上書き保存(&S)",
                          "名前を付けて保存(&A)...", "-", "終了(&X)"}));
    QCOMPARE(texts(parts(*m_main).editMenu),
             (QStringList{"元に戻す(&U)", "やり直し(&R)", "-", "切り取り(&T)", "コピー(&C)",
                          "貼り付け(&P)", "削除(&D)", "-", "すべて選択(&A)", "-",
                          "ステップを挿入(&I)", "ステップを削除(&L)", "-", "パターン生成(&G)..."}));
    // The platform's keys for the clipboard's commands, and keys of their own for the steps.
    QCOMPARE(parts(*m_main).cutAction->shortcuts(), QKeySequence::keyBindings(QKeySequence::Cut));
    QVERIFY(parts(*m_main).cutAction->shortcuts().contains(QKeySequence("Ctrl+X")));
    QVERIFY(parts(*m_main).copyAction->shortcuts().contains(QKeySequence("Ctrl+C")));
    QVERIFY(parts(*m_main).copyAction->shortcuts().contains(QKeySequence("Ctrl+Ins")));
    QVERIFY(parts(*m_main).pasteAction->shortcuts().contains(QKeySequence("Shift+Ins")));
    QCOMPARE(parts(*m_main).deleteAction->shortcut(), QKeySequence(QKeySequence::Delete));
    QCOMPARE(parts(*m_main).selectAllAction->shortcut(), QKeySequence("Ctrl+A"));
    QCOMPARE(parts(*m_main).insertStepsAction->shortcut(), QKeySequence("Ctrl+Shift+I"));
    QCOMPARE(parts(*m_main).removeStepsAction->shortcut(), QKeySequence("Ctrl+Shift+L"));
    // ... which collide with nothing else in the window and no standard key of the platform.
    QList<QKeySequence> keys;
    // Searches all levels below the window, so actions outside the menus are included.
    for (QAction* a : m_main->findChildren<QAction*>()) {
        keys << a->shortcuts();
    }
    for (const QKeySequence& key : {QKeySequence("Ctrl+Shift+I"), QKeySequence("Ctrl+Shift+L")}) {
        // Exactly one: the action that owns the key. With a second owner Qt would treat the key as
        // ambiguous and trigger neither.
        QCOMPARE(keys.count(key), 1);
        // Goes through the standard keys by their numbers, from the first to Backspace, and asks
        // for the bindings each has on this platform.
        for (int standard = QKeySequence::HelpContents; standard <= QKeySequence::Backspace;
             ++standard) {
            QVERIFY(!QKeySequence::keyBindings(QKeySequence::StandardKey(standard)).contains(key));
        }
    }
    // The grid's context menu holds the same items.
    const QList<QAction*> onGrid = parts(*m_main).patternGrid->actions();
    // With this policy the view builds its context menu from its own actions, so their list is the
    // menu.
    QCOMPARE(parts(*m_main).patternGrid->contextMenuPolicy(), Qt::ActionsContextMenu);
    // Nine entries with the separators, from cutting to removing steps. Index 4 follows cut, copy,
    // paste and delete. Undo, redo and the generator are in the Edit menu only.
    QCOMPARE(onGrid.size(), 9);
    QCOMPARE(onGrid.first(), parts(*m_main).cutAction);
    QVERIFY(onGrid.at(4)->isSeparator());
    QCOMPARE(onGrid.last(), parts(*m_main).removeStepsAction);
    // The actions made by useHistory() must be put before those already in the menu, not added at
    // its end.
    QCOMPARE(parts(*m_main).editMenu->actions().value(0), parts(*m_main).undoAction);
    QCOMPARE(parts(*m_main).editMenu->actions().value(1), parts(*m_main).redoAction);
    QCOMPARE(parts(*m_main).undoAction->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+Z")});
    QCOMPARE(parts(*m_main).redoAction->shortcuts(),
             (QList<QKeySequence>{QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}));
    // Nothing to undo or redo in a new window.
    QVERIFY(!parts(*m_main).undoAction->isEnabled());
    QVERIFY(!parts(*m_main).redoAction->isEnabled());
    QCOMPARE(texts(parts(*m_main).viewMenu),
             (QStringList{"ｽﾃｰﾀｽ ﾊﾞｰ(&B)", "-", "プレビュー(&P)", "-", "言語(&L)"}));
    QCOMPARE(texts(parts(*m_main).languageMenu),
             (QStringList{"日本語", "English", "-", "システムに合わせる"}));
    QCOMPARE(texts(parts(*m_main).toolsMenu),
             (QStringList{"バッファクリア(&C)", "-", "点滅データをデフォルトに戻す(&D)",
                          "書込み後に照合(&V)", "-", "通信確認(&O)...",
                          "すべてのキットに書込み(&K)..."}));
    QCOMPARE(texts(parts(*m_main).helpMenu),
             (QStringList{"LEDモードについて", "-", "ヘルプ(&H)", "バージョン情報(&A)"}));
    // Exactly these items have a key, in the order of the menus read above. A shortcut added to
    // another item in those menus shows up here.
    QCOMPARE(withShortcut,
             (QStringList{"開く(&O)...", "上書き保存(&S)", "名前を付けて保存(&A)...",
                          "元に戻す(&U)", "やり直し(&R)", "切り取り(&T)", "コピー(&C)",
                          "貼り付け(&P)", "削除(&D)", "すべて選択(&A)", "ステップを挿入(&I)",
                          "ステップを削除(&L)", "プレビュー(&P)"}));
    QCOMPARE(parts(*m_main).openAction->shortcut(), QKeySequence("Ctrl+O"));
    QCOMPARE(parts(*m_main).saveAction->shortcut(), QKeySequence("Ctrl+S"));
    QCOMPARE(parts(*m_main).saveAsAction->shortcut(), QKeySequence("Ctrl+Shift+S"));
    QCOMPARE(parts(*m_main).previewAction->shortcut(), QKeySequence(Qt::Key_F5));
    QVERIFY(parts(*m_main).statusBarAction->isCheckable());
    QVERIFY(parts(*m_main).statusBarAction->isChecked());
}

void TestMainWindow::shortcutsRunTheirCommands_data()
{
    QTest::addColumn<QString>("control"); // an action's or a button's object name
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("Open") << "openAction" << QKeySequence("Ctrl+O");
    QTest::newRow("Save") << "saveAction" << QKeySequence("Ctrl+S");
    QTest::newRow("Save As") << "saveAsAction" << QKeySequence("Ctrl+Shift+S");
    QTest::newRow("read from the kit") << "readButton" << QKeySequence("Ctrl+Shift+R");
    QTest::newRow("write to the kit") << "writeButton" << QKeySequence("Ctrl+Shift+W");
}

// Pressed with the focus anywhere in the window, the grid and a time box included.
void TestMainWindow::shortcutsRunTheirCommands()
{
    QFETCH(QString, control);
    QFETCH(QKeySequence, keys);
    const Wired wired(*m_main);
    // Shortcuts are only matched in an active window, and the focus can only be checked there too.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    for (QWidget* focus :
         std::initializer_list<QWidget*>{parts(*m_main).patternGrid, parts(*m_main).timeBoxes[1]}) {
        focus->setFocus();
        QVERIFY(focus->hasFocus());
        // A new spy for each focus, so the count starts from 0 again. It is held by a pointer
        // because the signal depends on what kind of control the name belongs to.
        std::unique_ptr<QSignalSpy> spy;
        if (auto* action = m_main->findChild<QAction*>(control)) {
            spy = std::make_unique<QSignalSpy>(action, &QAction::triggered);
        } else {
            auto* button = m_main->findChild<QAbstractButton*>(control);
            // Here the name is that of neither an action nor a button; without this check the spy
            // would be given a null pointer.
            QVERIFY(button);
            spy = std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked);
        }
        // The keys go to the widget with the focus, not to the control, so the test fails if the
        // grid or the box keeps them for itself.
        QTest::keySequence(QApplication::focusWidget(), keys);
        // The command may already have run during the line before. The count is asked first,
        // because wait() looks for a further signal and would sit out its time.
        QVERIFY(spy->count() == 1 || spy->wait());
        QCOMPARE(spy->count(), 1);
    }
}

void TestMainWindow::kitKeysCollideWithNoStandardKey()
{
    const QList<QKeySequence> ours{parts(*m_main).readButton->shortcut(),
                                   parts(*m_main).writeButton->shortcut()};
    // An empty sequence means that a button has no key. The searches below would then find no
    // collision and pass for nothing.
    QVERIFY(!ours.contains(QKeySequence()));
    // The enum's own list of names gives the standard keys, so ones added by a newer Qt are
    // included, and the key's name is at hand for the message.
    const QMetaEnum standard = QMetaEnum::fromType<QKeySequence::StandardKey>();
    for (int i = 0; i < standard.keyCount(); ++i) {
        const auto key = static_cast<QKeySequence::StandardKey>(standard.value(i));
        for (const QKeySequence& bound : QKeySequence::keyBindings(key)) {
            QVERIFY2(!ours.contains(bound), standard.key(i));
        }
    }
    // Nor with the window's own.
    for (const QAction* action : m_main->findChildren<QAction*>()) {
        // The two keys belong to buttons, not actions, so any match here is a real collision; one
        // use by the owner need not be allowed for.
        for (const QKeySequence& keys : action->shortcuts()) {
            QVERIFY2(!ours.contains(keys), qPrintable(action->text()));
        }
    }
}

void TestMainWindow::statusBarStartsWithItsPanels()
{
    StatusBar* bar = parts(*m_main).statusPanels;
    QCOMPARE(bar->panelText(StatusPanel::Message), QStringLiteral("ｽﾃｰﾀｽ"));
    QCOMPARE(bar->panelText(StatusPanel::File), QString());
    const QLocale locale = QLocale::system();
    QCOMPARE(bar->panelText(StatusPanel::Date),
             locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    // The time panel shows hours and minutes; allow for a minute turning over meanwhile.
    const QString format = hoursAndMinutesFormat(locale);
    // If the panel was filled at 10:59 and the clock now says 11:00, the second text is 10:59 and
    // matches. A panel more than a minute behind fails.
    const QString now = locale.toString(QTime::currentTime(), format);
    const QString before = locale.toString(QTime::currentTime().addSecs(-60), format);
    QVERIFY2(bar->panelText(StatusPanel::Time) == now ||
                 bar->panelText(StatusPanel::Time) == before,
             qPrintable(bar->panelText(StatusPanel::Time)));
    QVERIFY(bar->panel(StatusPanel::Message)->width() >= twips(1440));
    QVERIFY(bar->panel(StatusPanel::Date)->width() >= twips(1000));
    QVERIFY(bar->panel(StatusPanel::Time)->width() >= twips(1000));
    // No letter cut off at the bottom: the whole line of the font, descent included.
    for (StatusPanel p :
         {StatusPanel::Message, StatusPanel::File, StatusPanel::Date, StatusPanel::Time}) {
        const QLabel* panel = bar->panel(p);
        // Compared with the height of a whole font line and not the ink of the present text, so
        // that it holds for later texts with descending letters as well.
        QVERIFY2(panel->contentsRect().height() >= panel->fontMetrics().height(),
                 qPrintable(QStringLiteral("%1 < %2")
                                .arg(panel->contentsRect().height())
                                .arg(panel->fontMetrics().height())));
    }
}

void TestMainWindow::statusPanelsShareTheBar_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // Whether the panel is expected to shorten its text. The rows go from nothing cut, through the
    // path alone, to both.
    QTest::addColumn<bool>("fileCut");
    QTest::addColumn<bool>("messageCut");
    const QString longPath = QStringLiteral("/home/user/ずっと深いフォルダー/その下のフォルダー/"
                                            "さらに下/パターン集/お気に入り/wave-for-the-kit.eep");
    const QString longMessage = QStringLiteral("2 ステップを挿入しました。ステップ 64 より後の 2 ス"
                                               "テップは消えました。");
    QTest::newRow("no file, a short message") << QString() << QStringLiteral("読出し完了")
                                              << false << false;
    QTest::newRow("a short path, a long message")
        << QStringLiteral("/tmp/a.eep") << longMessage << false << false;
    QTest::newRow("a long path, a long message") << longPath << longMessage << true << false;
    // The message three times over is too long for the rest of the bar, so here the message panel
    // has to cut its text too.
    QTest::newRow("a long path, a longer message")
        << longPath << longMessage + longMessage + longMessage << true << true;
}

// The file panel takes at most its share of the bar, its path cut in the middle so that the
// file's name stays; the message panel takes the rest, its whole text in its tool tip when cut.
void TestMainWindow::statusPanelsShareTheBar()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(bool, fileCut);
    QFETCH(bool, messageCut);
    StatusBar* bar = parts(*m_main).statusPanels;
    // A window wide enough for the long message once the file panel takes no more than its
    // share.
    m_main->resize(1000, m_main->height());
    m_main->setStatusText(StatusPanel::File, file);
    m_main->setStatusText(StatusPanel::Message, message);
    // The bar takes the window's new width from events. The layout requests sent afterwards divide
    // that width among the panels; before that the widths would be old ones.
    QTRY_COMPARE(bar->width(), m_main->width());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    StatusPanelLabel* filePanel = bar->panel(StatusPanel::File);
    StatusPanelLabel* messagePanel = bar->panel(StatusPanel::Message);
    const QString where = QStringLiteral("bar %1, message %2, file %3")
                              .arg(bar->width())
                              .arg(messagePanel->width())
                              .arg(filePanel->width());
    // The share is a limit with one exception: a panel is not made narrower than its own minimum
    // width, even if that is larger.
    QVERIFY2(filePanel->width() <= std::max(filePanel->minimumWidth(),
                                            bar->width() / StatusBar::filePanelShareDivisor),
             qPrintable(where));
    QCOMPARE(filePanel->isElided(), fileCut);
    // The file panel's tool tip holds the path whether it is cut or not, while the message panel
    // has one only when its text is cut.
    QCOMPARE(filePanel->toolTip(), file);
    // panelText() gives the whole text that was set, and text() of the label what is drawn. Only
    // the second may be shortened.
    QCOMPARE(bar->panelText(StatusPanel::File), file);
    if (fileCut) {
        // The cut must fall in the middle: the file's name at the end and the start of the path
        // are both still there.
        QVERIFY2(filePanel->text().endsWith(QStringLiteral("wave-for-the-kit.eep")),
                 qPrintable(filePanel->text()));
        QVERIFY2(filePanel->text().startsWith(QStringLiteral("/home/")),
                 qPrintable(filePanel->text()));
    } else {
        QCOMPARE(filePanel->text(), file);
    }
    // The message panel has all the room the file, the date and the time leave.
    const int others = filePanel->width() + bar->panel(StatusPanel::Date)->width() +
                       bar->panel(StatusPanel::Time)->width();
    // The 40 pixels allow for the gaps and margins between the panels.
    QVERIFY2(messagePanel->width() >= bar->width() - others - 40, qPrintable(where));
    QCOMPARE(messagePanel->isElided(), messageCut);
    QCOMPARE(messagePanel->toolTip(), messageCut ? message : QString());
    QCOMPARE(bar->panelText(StatusPanel::Message), message);
    // A screen reader gets the whole message, even when the label shows it cut.
    QVERIFY(messagePanel->accessibleName().endsWith(message));
}

void TestMainWindow::timePanelDropsSeconds_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    // The expected formats keep the locale's own style of hours: two digits, one digit, or twelve
    // hours with AP for the half of the day. Only the seconds are gone.
    QTest::newRow("C") << QLocale::c() << "HH:mm";
    QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan) << "H:mm";
    QTest::newRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates) << "h:mm AP";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "HH:mm";
}

void TestMainWindow::timePanelDropsSeconds()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    QCOMPARE(hoursAndMinutesFormat(locale), expected);
}

void TestMainWindow::statusTextsSurviveAHiddenBar()
{
    parts(*m_main).statusBarAction->trigger();
    QVERIFY(!parts(*m_main).statusPanels->isVisible());
    // Set while the bar is hidden. Both texts must be there when it comes back, in the window's
    // answer, and the message in the label as well.
    m_main->setStatusText(StatusPanel::Message, QStringLiteral("読出し完了"));
    m_main->setStatusText(StatusPanel::File, QStringLiteral("/tmp/a.eep"));
    parts(*m_main).statusBarAction->trigger();
    QVERIFY(parts(*m_main).statusPanels->isVisible());
    QCOMPARE(m_main->statusText(StatusPanel::Message), QStringLiteral("読出し完了"));
    QCOMPARE(m_main->statusText(StatusPanel::File), QStringLiteral("/tmp/a.eep"));
    QCOMPARE(parts(*m_main).statusPanels->panel(StatusPanel::Message)->text(),
             QStringLiteral("読出し完了"));
}

// An exchange reports every byte; the bar paints none of them there and then (that would stand
// between an acknowledgement and the next byte), but follows with the latest value.
void TestMainWindow::progressPaintsLaterWithTheLatestValue()
{
    StatusBar* bar = parts(*m_main).statusPanels;
    StatusProgressBar* progress = bar->progressBar();
    bar->showProgress(0, 256);
    // The progress takes the message panel's place: one is visible while the other is hidden, and
    // hideProgress() swaps them back.
    QVERIFY(progress->isVisible());
    QVERIFY(!bar->panel(StatusPanel::Message)->isVisible());
    QCOMPARE(progress->maximum(), 256);
    test::PaintCounter paints(progress);
    // No event runs between these 256 calls, so a paint counted at the end could only have been
    // made directly inside showProgress().
    for (int done = 1; done <= 256; ++done) {
        bar->showProgress(done, 256);
    }
    QCOMPARE(paints.count, 0);
    // Now the event loop runs. The shown value may trail behind the reported one, but it must
    // arrive at the last value, with at least one paint.
    QTRY_COMPARE(progress->shownValue(), 256);
    QTRY_VERIFY(paints.count > 0);
    bar->hideProgress();
    QVERIFY(!progress->isVisible());
    QVERIFY(bar->panel(StatusPanel::Message)->isVisible());
}

void TestMainWindow::viewMenuTogglesTheBarAndControlsStay()
{
    const QRect grid = parts(*m_main).patternGrid->geometry();
    // The geometry is relative to the parent and would stay the same if the whole window moved;
    // the place on the screen shows that as well.
    const QPoint gridOnScreen = parts(*m_main).patternGrid->mapToGlobal(QPoint());
    parts(*m_main).statusBarAction->trigger();
    QVERIFY(!parts(*m_main).statusBarAction->isChecked());
    QVERIFY(!parts(*m_main).statusPanels->isVisible());
    QCOMPARE(parts(*m_main).patternGrid->geometry(), grid);
    QCOMPARE(parts(*m_main).patternGrid->mapToGlobal(QPoint()), gridOnScreen);
    parts(*m_main).statusBarAction->trigger();
    QVERIFY(parts(*m_main).statusBarAction->isChecked());
    QVERIFY(parts(*m_main).statusPanels->isVisible());
}

void TestMainWindow::exitAndCloseBoxEndTheProgram()
{
    QSignalSpy closing(m_main, &MainWindow::closing);
    // Leaving by the menu must go the same way as the close box: the signal comes once and the
    // window is hidden, not deleted, so it can be shown again for the second half.
    parts(*m_main).exitAction->trigger();
    QCOMPARE(closing.count(), 1);
    QVERIFY(!m_main->isVisible());

    m_main->show();
    QVERIFY(m_main->close());
    // The count goes on from the first half: one signal for the menu, one for close().
    QCOMPARE(closing.count(), 2);
}

void TestMainWindow::closeWaitsForARunningExchange()
{
    QSignalSpy closing(m_main, &MainWindow::closing);
    {
        // The hold lasts to the end of the inner block and stands for a running exchange. It is
        // taken from m_gate, the gate this window was built with.
        BusyGate::Hold hold = m_gate->tryHold();
        QVERIFY(hold);
        QVERIFY(!parts(*m_main).readButton->isEnabled());
        QVERIFY(!parts(*m_main).patternGrid->isEnabled());
        QVERIFY(!parts(*m_main).openAction->isEnabled());
        // The close is refused for now: close() returns false, the window stays, and no signal is
        // sent.
        QVERIFY(!m_main->close());
        QVERIFY(m_main->isVisible());
        QCOMPARE(closing.count(), 0);
    }
    QVERIFY(parts(*m_main).readButton->isEnabled());
    // Nobody calls close() again: the refused request is carried out by itself after the hold has
    // been released, which takes a turn of the event loop.
    QVERIFY(QTest::qWaitFor([&] { return closing.count() == 1; }));
    QVERIFY(!m_main->isVisible());
}

void TestMainWindow::everyControlIsNamedForScreenReaders()
{
    QList<QWidget*> controls{parts(*m_main).openButton,        parts(*m_main).saveButton,
                             parts(*m_main).readButton,        parts(*m_main).writeButton,
                             parts(*m_main).copyLed1To2Button, parts(*m_main).copyLed2To1Button,
                             parts(*m_main).patternGrid,       parts(*m_main).timeLegend};
    // Adds three controls for each of the four LEDs. With the eight above and the four panels
    // below that makes 24 names.
    for (std::size_t i = 0; i < 4; ++i) {
        controls << parts(*m_main).modeLists[i] << parts(*m_main).timeBoxes[i]
                 << parts(*m_main).timeFillButtons[i];
    }
    for (const StatusPanel p :
         {StatusPanel::Message, StatusPanel::File, StatusPanel::Date, StatusPanel::Time}) {
        controls << parts(*m_main).statusPanels->panel(p);
    }
    QStringList names;
    for (QWidget* w : controls) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        QVERIFY(iface);
        // Asks through the accessibility interface, as a screen reader does, so a name that Qt
        // derives from a control's text counts as much as one set by hand.
        const QString name = iface->text(QAccessible::Name);
        QVERIFY2(!name.isEmpty(), qPrintable(w->objectName()));
        names << name;
    }
    // The four "実行" buttons, lists and boxes must be told apart by ear.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
}

MIRELO_TEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
