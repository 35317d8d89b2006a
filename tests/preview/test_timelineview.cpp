/*
 * Drives the timeline inside a real preview window and checks what it shows, what it changes in
 * the grid and what it saves. The tests with a window each build their own Fixture from a pattern
 * table, so grid, undo history and clock start fresh. An edit by key or mouse reaches the grid at
 * once; the window reads the grid again later and emits patternReloaded, which tests wait for
 * before they look at the new blocks. Time moves by play() on the hand clock, so the playheads do
 * not depend on how fast a test runs.
 */
#include "fonts.h"
#include "timelinepainter.h"
#include "gridhistory.h"
#include "utilities.h"
#include "gridmodel.h"
#include "gridtablemodel.h"
#include "pattern.h"
#include "patternplayer.h"
#include "patterntable.h"
#include "previewwindow.h"
#include "timelineview.h"
#include "handclock.h"
#include "paintcounter.h"
#include "testmain.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QFontInfo>
#include <QSet>
#include <QXmlStreamReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>

#include <cmath>

using mirelo::GridModel;
using mirelo::PatternPlayer;
using mirelo::PreviewWindow;
using mirelo::TimelinePlace;
using mirelo::TimelineView;

namespace {

void setByte(mirelo::PatternBytes& table, int step, int led, int mode, int time)
{
    table[static_cast<std::size_t>(mirelo::patternIndex(step, led))] =
        mirelo::patternByte(mode, time);
}

mirelo::PatternBytes filledTable(int mode, int time)
{
    return mirelo::filledPattern(mirelo::patternByte(mode, time));
}

// A grid showing a table, its history, and the preview with its timeline on a hand-moved clock.
struct Fixture
{
    explicit Fixture(const mirelo::PatternBytes& start)
    {
        mirelo::layOutGrid(grid);
        mirelo::tableToGrid(start, grid);
        // Cleared after the table is written, so that the undo counts checked later are of the
        // test's own edits.
        history.clear();
        window = std::make_unique<PreviewWindow>(cells, nullptr, &clock);
        // The focus and Tab checks need the window in front, and the painting checks need it
        // exposed. If it is not exposed in time there is a warning, and the test still runs.
        window->bringToFront();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            qWarning("the preview was never exposed");
        }
    }

    TimelineView& timeline() const { return *window->timeline(); }
    QString description() const { return timeline().accessibleDescription(); }
    void play(double seconds)
    {
        clock.advance(seconds);
        // Called here rather than left to a timer, so the caller can look at the playheads
        // straight away.
        window->showFrame();
    }
    int playheadX(int lane) const
    {
        // The scale rounds to a whole pixel, so two calls can give the same x although time has
        // moved on.
        return timeline().scale().x(timeline().playheads().seconds(lane));
    }
    // The middle of a block in the viewport.
    QPoint centre(const TimelinePlace& place) const
    {
        return timeline().blockRect(place).center();
    }

    GridModel grid;
    // The history and the cells are built on the grid, so the grid has to be declared before them.
    mirelo::GridHistory history{grid};
    mirelo::GridTableModel cells{grid};
    mirelo::test::HandClock clock;
    // Declared last and so destroyed first, while the cells and the clock it was given still
    // exist.
    std::unique_ptr<PreviewWindow> window;
};

// The paint events a widget gets, with what each one repaints.
class PaintRecorder : public QObject
{
public:
    // The filter sees the events of this one widget. For the timeline pass its viewport, where a
    // scroll area's content is painted.
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QList<QRegion> regions;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            regions << static_cast<QPaintEvent*>(event)->region();
        }
        // Lets the event go on, so the widget still paints as it would without the recorder.
        return false;
    }
};

// How many pixels of a row of the image, between two x, have the colour.
int countColour(const QImage& image, int y, int fromX, int toX, const QColor& colour)
{
    // Column fromX is counted and toX is not. The row and the columns have to lie inside the
    // image.
    int count = 0;
    for (int x = fromX; x < toX; ++x) {
        // An exact match: a pixel blended at an edge or covered by something else does not count.
        // That is why callers ask for 70 or 80 % of a width rather than all of it.
        count += QColor(image.pixel(x, y)) == colour;
    }
    return count;
}

} // namespace

class TestTimelineView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void isNamedAndDescribesTheSelectedBlock();
    void blocksStandWhereThePlayerPlaysThem_data();
    void blocksStandWhereThePlayerPlaysThem();
    void shorterLanesRepeatLighter();
    void followsAnEditWithinAFrame();
    void keysWalkTheBlocks();
    void clickSelectsAndToolTipTells();
    void playheadsRepaintOnlyTheirStrips();
    void wakesWhenAPlayheadReachesItsNextPixel();
    void zoomsAboutThePointerScrollsAndFits();
    void savedPicturesOpenAgain();
    void stepNumbersNeverCrossTheLight_data();
    void stepNumbersNeverCrossTheLight();
    void savedSvgNamesItsFontAndStaysSmall_data();
    void savedSvgNamesItsFontAndStaysSmall();
    void savedSvgShowsEveryKindOfTextInOtherRenderers_data();
    void savedSvgShowsEveryKindOfTextInOtherRenderers();
    void keysEditTheSelectedStep();
    void timeKeysStayWithinOneToThirtyOne_data();
    void timeKeysStayWithinOneToThirtyOne();
    void dragOfAnEdgeSnapsToTheTimes();
    void dragThatEndsWhereItBeganChangesNothing();
    void notEditableOnlyWalks();
};

// QtTest calls this once before the first test, so each Fixture's window is built with the
// substitutions in place. The family named in the saved SVG depends on them.
void TestTimelineView::initTestCase()
{
    // The program's fonts, as start-up sets them: the Windows names stand for installed fonts.
    mirelo::installFontSubstitutions();
}

void TestTimelineView::isNamedAndDescribesTheSelectedBlock()
{
    Fixture f(filledTable(0, 1));
    TimelineView& timeline = f.timeline();
    QCOMPARE(timeline.accessibleName(), QStringLiteral("タイムライン"));
    // Assistive programs ask this interface, so name and description are checked here as well as
    // on the widget.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&timeline);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("タイムライン"));
    // The first block is selected from the start. Mode 0 at time 1 lasts 15/31 s, shown as 0.48.
    QCOMPARE(face->text(QAccessible::Description),
             QStringLiteral("LED1、ステップ 1、モード 0、時間 1、0.48 秒"));
    QVERIFY(timeline.focusPolicy() & Qt::TabFocus);
    // Below the samples and the buttons, with its own two.
    auto* fit = f.window->findChild<QPushButton*>("fitButton");
    auto* save = f.window->findChild<QPushButton*>("saveImageButton");
    QCOMPARE(fit->text(), QStringLiteral("全体表示"));
    QCOMPARE(save->text(), QStringLiteral("画像として保存(&S)..."));
    QVERIFY(timeline.geometry().top() >
            f.window->findChild<QPushButton*>("pauseButton")->geometry().bottom());
    // Tab reaches it from the button before it, and leaves it for the one after.
    f.window->findChild<QWidget*>("speedList")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &timeline);
    QTest::keyClick(&timeline, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), fit);
}

void TestTimelineView::blocksStandWhereThePlayerPlaysThem_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("time");
    // Time 32 is above the 31 that the grid's rule leaves, yet a table can hold it, and its block
    // must still match the player.
    for (const int mode : {0, 1, 3, 4, 5, 6}) {
        for (const int time : {1, 16, 31, 32}) {
            QTest::addRow("mode %d, time %d", mode, time) << mode << time;
        }
    }
}

void TestTimelineView::blocksStandWhereThePlayerPlaysThem()
{
    QFETCH(int, mode);
    QFETCH(int, time);
    // LED2: steps of every kind before step 6, the step under test, then the rest.
    mirelo::PatternBytes table = filledTable(3, 17);
    for (int step = 0; step < 6; ++step) {
        // Modes 0 to 5 with times 1, 6, 11, 16, 21 and 26. Their lengths add up to about 10.44 s,
        // where step 6 starts.
        setByte(table, step, 1, step, 5 * step + 1);
    }
    setByte(table, 6, 1, mode, time);
    Fixture f(table);
    TimelineView& timeline = f.timeline();
    const mirelo::TimelineScale scale = timeline.scale();
    double start = 0;
    for (int step = 0; step < 6; ++step) {
        start += PatternPlayer::stepSeconds(step, 5 * step + 1);
    }
    const double length = PatternPlayer::stepSeconds(mode, time);
    const QRect block = timeline.blockRect({1, 6, 0});
    QCOMPARE(block.left(), static_cast<int>(std::lround(scale.left + start * scale.pixelsPerSecond)));
    // QRect::right() is one less than left + width, so the sum is used to get the edge shared with
    // the next block.
    QCOMPARE(block.left() + block.width(),
             static_cast<int>(std::lround(scale.left + (start + length) * scale.pixelsPerSecond)));
    QCOMPARE(block.top(), timeline.laneRect(1).top());
    QCOMPARE(block.height(), timeline.laneRect(1).height());
    // Fitted: the whole longest loop in sight.
    const int axisEnd = scale.x(timeline.layout().axisSeconds());
    // The axis ends less than 20 pixels before the right edge: the fit neither cuts the loop off
    // nor wastes much of the view.
    QVERIFY(axisEnd < timeline.viewport()->width());
    QVERIFY(axisEnd > timeline.viewport()->width() - 20);
    // The tool tip's and the description's figures are the player's too.
    QCOMPARE(timeline.blockDescription(1, 6),
             QStringLiteral("LED2、ステップ 7、モード %1、時間 %2、%3 秒")
                 .arg(mode)
                 .arg(std::min(time, 31)) // the leave rule's "31" for a "32" put there
                 .arg(mirelo::secondsText(length)));
}

void TestTimelineView::shorterLanesRepeatLighter()
{
    // LED1 lit throughout in 7.5 s steps (8 min), LED2 to LED4 in 15 s steps (16 min).
    mirelo::PatternBytes table = filledTable(3, 31);
    for (int step = 0; step < 64; ++step) {
        setByte(table, step, 0, 3, 30);
    }
    Fixture f(table);
    TimelineView& timeline = f.timeline();
    // The axis is 960 s and LED1's loop 480 s, so it fits exactly twice, with no third round
    // begun.
    QCOMPARE(timeline.layout().roundCount(0), 2);
    const QImage shown = timeline.viewport()->grab().toImage();
    // Low in the lane, where the fill under a steady light covers the row.
    const int y = timeline.laneRect(0).bottom() - 2;
    const int middle = timeline.scale().x(timeline.layout().loopSeconds(0));
    const int end = timeline.scale().x(timeline.layout().axisSeconds());
    const QColor heading(255, 128, 128);
    // For green and blue, 128 + 0.55 × 127 = 197.85, so 198.
    const QColor lighter(255, 198, 198); // 55 % of the way to white
    const int half = middle - timeline.scale().left;
    // The remaining fifth leaves room for what is drawn over the fill, such as a playhead.
    QVERIFY(countColour(shown, y, timeline.scale().left, middle, heading) > half * 8 / 10);
    QCOMPARE(countColour(shown, y, timeline.scale().left, middle, lighter), 0);
    QVERIFY(countColour(shown, y, middle, end, lighter) > (end - middle) * 8 / 10);
    // LED2 is the longest: drawn once, in full colour to the end.
    const int y2 = timeline.laneRect(1).bottom() - 2;
    QVERIFY(countColour(shown, y2, middle, end, QColor(255, 255, 128)) > (end - middle) * 8 / 10);
}

void TestTimelineView::followsAnEditWithinAFrame()
{
    Fixture f(filledTable(0, 1));
    QSignalSpy reloaded(f.window.get(), &PreviewWindow::patternReloaded);
    // Row 1 is the first step, and LED n has its mode in column 2n − 1 and its time in column 2n.
    // This cell is therefore LED2's time, which the layout calls lane 1, step 0.
    f.grid.setCurrentCell(1, 4);
    f.grid.keyPress('2');
    f.grid.keyPress('0');
    // The grid is read again on a later turn of the event loop. wait() looks for a signal that
    // comes after its own call, so each change is followed by a wait of its own.
    QVERIFY(reloaded.wait());
    // Typed, not yet left: as the leave rule will leave it.
    QCOMPARE(f.timeline().layout().block(1, 0).time, 20);
    // The cell now holds 209, which is above the longest time and so shows as 31.
    f.grid.keyPress('9');
    QVERIFY(reloaded.wait());
    QCOMPARE(f.timeline().layout().block(1, 0).time, 31);
    // One undo takes back all three digits, to the 1 the cell had before.
    f.history.undo();
    QVERIFY(reloaded.wait());
    QCOMPARE(f.timeline().layout().block(1, 0).time, 1);
    // A read or an Open: once, when the grid is shown again.
    mirelo::PatternBytes read = filledTable(4, 20);
    mirelo::tableToGrid(read, f.grid);
    QVERIFY(reloaded.wait());
    // LED4's last step shows that the table was read to its end. Mode 4 at time 20 lasts 30 / (32
    // − 20) = 2.5 s.
    QCOMPARE(f.timeline().layout().block(3, 63).mode, 4);
    QCOMPARE(f.description(), QStringLiteral("LED1、ステップ 1、モード 4、時間 20、2.5 秒"));
}

void TestTimelineView::keysWalkTheBlocks()
{
    // LED1 1 s steps, LED2 2 s steps: LED2's step 3 plays while LED1 plays its steps 5 and 6.
    mirelo::PatternBytes table = filledTable(4, 17);
    for (int step = 0; step < 64; ++step) {
        setByte(table, step, 0, 1, 17);
    }
    // The last step lasts 0.5 s, which makes LED1's loop 63.5 s against LED2's 128 s. Its third
    // round starts at 127 s and has room for step 0 alone; the walk over the ends below relies on
    // this.
    setByte(table, 63, 0, 3, 2);
    Fixture f(table);
    TimelineView& timeline = f.timeline();
    timeline.setFocus();
    // Returns the description after the key, so that one comparison covers both the move and the
    // text.
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(&timeline, key);
        return f.description();
    };
    QCOMPARE(press(Qt::Key_Right), QStringLiteral("LED1、ステップ 2、モード 1、時間 17、1 秒"));
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    QCOMPARE(press(Qt::Key_Right), QStringLiteral("LED1、ステップ 6、モード 1、時間 17、1 秒"));
    // Down: the step playing at the same moment (5.5 s), and back up to where it was.
    QCOMPARE(press(Qt::Key_Down), QStringLiteral("LED2、ステップ 3、モード 4、時間 17、2 秒"));
    QCOMPARE(press(Qt::Key_Up), QStringLiteral("LED1、ステップ 6、モード 1、時間 17、1 秒"));
    // There is no lane above LED1, so Up leaves the selection where it is.
    QCOMPARE(press(Qt::Key_Up), QStringLiteral("LED1、ステップ 6、モード 1、時間 17、1 秒"));
    QCOMPARE(press(Qt::Key_End), QStringLiteral("LED1、ステップ 64、モード 3、時間 2、0.5 秒"));
    QCOMPARE(press(Qt::Key_Home), QStringLiteral("LED1、ステップ 1、モード 1、時間 17、1 秒"));
    // LED1 repeats on the axis: Left from its first step is its last one in the last round.
    press(Qt::Key_Left);
    // The third round is cut off long before its step 63, so the last one on the axis is in round
    // 1.
    QCOMPARE(timeline.selectedBlock(), (TimelinePlace{0, 63, 1}));
    QCOMPARE(f.description(), QStringLiteral("LED1、ステップ 64、モード 3、時間 2、0.5 秒"));
    // Right: on into the next round where it begins on the axis, else back to the first.
    QCOMPARE(press(Qt::Key_Right), QStringLiteral("LED1、ステップ 1、モード 1、時間 17、1 秒"));
    // Round 2 starts at 127 s, still on the axis. Its step 1 would start at 128 s, the axis' end,
    // so the next Right goes to step 1 of round 0.
    QCOMPARE(timeline.selectedBlock(), (TimelinePlace{0, 0, 2}));
    press(Qt::Key_Right);
    QCOMPARE(timeline.selectedBlock(), (TimelinePlace{0, 1, 0}));
    // Keys it does not take go on to the window: Escape closes it.
    QTest::keyClick(&timeline, Qt::Key_Escape);
    QVERIFY(!f.window->isVisible());
}

void TestTimelineView::clickSelectsAndToolTipTells()
{
    mirelo::PatternBytes table = filledTable(0, 1);
    // Lasts 30 / (32 − 29) = 10 s among steps of 0.48 s, which makes it a wide target.
    setByte(table, 2, 2, 5, 29);
    Fixture f(table);
    TimelineView& timeline = f.timeline();
    const QPoint at = f.centre({2, 2, 0});
    QTest::mouseClick(timeline.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(timeline.selectedBlock(), (TimelinePlace{2, 2, 0}));
    QCOMPARE(QApplication::focusWidget(), &timeline);
    QCOMPARE(f.description(), QStringLiteral("LED3、ステップ 3、モード 5、時間 29、10 秒"));
    // A second click soon after is a click as well.
    QTest::mouseDClick(timeline.viewport(), Qt::LeftButton, {}, f.centre({1, 40, 0}));
    QCOMPARE(timeline.selectedBlock(), (TimelinePlace{1, 40, 0}));
    QTest::mouseClick(timeline.viewport(), Qt::LeftButton, {}, at);

    // Sent directly instead of resting the pointer on the block, so there is no hover delay to
    // wait for.
    QHelpEvent help(QEvent::ToolTip, at, timeline.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(timeline.viewport(), &help);
    QCOMPARE(QToolTip::text(), QStringLiteral("LED3、ステップ 3、モード 5、時間 29、10 秒"));
    // Three pixels above LED1's lane there is no block, so the tip has to go. Qt hides a tip after
    // a short delay, hence the repeated check.
    const QPoint lanes(timeline.laneRect(0).left() + 2, timeline.laneRect(0).top() - 3);
    QHelpEvent outside(QEvent::ToolTip, lanes, timeline.viewport()->mapToGlobal(lanes));
    QCoreApplication::sendEvent(timeline.viewport(), &outside);
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestTimelineView::playheadsRepaintOnlyTheirStrips()
{
    // Lights steady; every LED 1 s steps.
    Fixture f(filledTable(3, 17));
    TimelineView& timeline = f.timeline();
    // The window's first full painting has to be over before the recorder starts, or its wide
    // region would fail the check below.
    mirelo::test::deliverPendingPaints();
    PaintRecorder paints(timeline.viewport());
    const int before = f.playheadX(0);
    f.play(1.5);
    mirelo::test::deliverPendingPaints();
    QVERIFY(f.playheadX(0) > before);
    QVERIFY(!paints.regions.isEmpty());
    // Each rectangle is measured by itself. A region may hold the strip a playhead left and the
    // one it moved to, and the box around both would be wider than either.
    for (const QRegion& region : paints.regions) {
        for (const QRect& r : region) {
            QVERIFY2(r.width() <= 10, qPrintable(QStringLiteral("a repaint %1 wide").arg(r.width())));
        }
    }
    // Paused: nothing moves and nothing is drawn.
    f.window->togglePlaying();
    // Pausing may itself repaint something, so those paints are delivered and dropped before the
    // count starts.
    mirelo::test::deliverPendingPaints();
    paints.regions.clear();
    f.play(5);
    f.play(5);
    mirelo::test::deliverPendingPaints();
    QCOMPARE(paints.regions.size(), 0);
    // The wake-up timer has to stop as well, or a paused window would go on waking for nothing.
    QVERIFY(!f.window->findChild<QTimer*>("stepTimer")->isActive());
    QVERIFY(!f.window->isAnimating());
}

void TestTimelineView::wakesWhenAPlayheadReachesItsNextPixel()
{
    // Steady lights in 15 s steps: no frames, and the steps end seldom.
    Fixture f(filledTable(3, 31));
    auto* wake = f.window->findChild<QTimer*>("stepTimer");
    QVERIFY(!f.window->isAnimating());
    QVERIFY(wake->isActive());
    // The fitted loop is 960 s, so a playhead crosses many pixels within one step of 15 s. The
    // next wake-up is for the next pixel and comes before the step's end.
    QVERIFY(wake->interval() < 15'000);
    // What the wake-up does when it comes: the playhead one pixel on, and the next one set.
    for (int i = 0; i < 3; ++i) {
        const int x = f.playheadX(0);
        // The interval is in whole milliseconds. If it were rounded down, the playhead would still
        // be just short of the pixel at the wake-up, and the next line would fail.
        f.play(wake->interval() / 1000.0);
        QCOMPARE(f.playheadX(0), x + 1);
        QVERIFY(wake->isActive());
    }
}

void TestTimelineView::zoomsAboutThePointerScrollsAndFits()
{
    Fixture f(filledTable(1, 17)); // 64 s
    TimelineView& timeline = f.timeline();
    QVERIFY(timeline.isFitted());
    const double fitted = timeline.pixelsPerSecond();
    // The middle of a step of 1 s that starts at 40 s, so the pointer is at about 40.5 s.
    const QPoint at = f.centre({1, 40, 0});
    const double moment = timeline.scale().secondsAt(at.x());
    // 240 is two wheel notches of 120. With Ctrl each one zooms in by 1.25, so the scale grows
    // 1.5625 times.
    QWheelEvent zoomIn(at, timeline.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 240),
                       Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(timeline.viewport(), &zoomIn);
    QVERIFY(!timeline.isFitted());
    QCOMPARE(timeline.pixelsPerSecond(), fitted * 1.25 * 1.25);
    // The scroll bar holds whole numbers, so the moment under the pointer may shift a little. The
    // time one pixel covered in the fitted view is the limit.
    QVERIFY(std::abs(timeline.scale().secondsAt(at.x()) - moment) <= 1 / fitted);
    auto* bar = timeline.horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    const int value = bar->value();

    // The wheel alone moves along the axis.
    QWheelEvent scroll(at, timeline.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(timeline.viewport(), &scroll);
    // A negative turn moves on towards later times.
    QVERIFY(bar->value() > value);

    // No further out than the whole loop; "全体表示" brings the whole loop back.
    timeline.zoomAbout(1e-3, at.x());
    // This request and the one for 1e6 go far beyond the range, so they stop at its ends: the
    // fitted scale and closestPixelsPerSecond.
    QVERIFY(timeline.isFitted());
    QCOMPARE(timeline.pixelsPerSecond(), fitted);
    timeline.zoomAbout(1e6, at.x());
    QCOMPARE(timeline.pixelsPerSecond(), TimelineView::closestPixelsPerSecond);
    f.window->findChild<QPushButton*>("fitButton")->click();
    QVERIFY(timeline.isFitted());
    QCOMPARE(bar->value(), 0);
    QCOMPARE(timeline.pixelsPerSecond(), fitted);
}

void TestTimelineView::savedPicturesOpenAgain()
{
    // LED1 lit throughout, LED2 to LED4 off.
    mirelo::PatternBytes table = filledTable(0, 31);
    for (int step = 0; step < 64; ++step) {
        // Mode 3 is a steady light, so LED1's lane is filled with its colour from the first step
        // to the last.
        setByte(table, step, 0, 3, 31);
    }
    Fixture f(table);
    TimelineView& timeline = f.timeline();
    const QSize size = timeline.pictureSize();
    QVERIFY(size.width() >= TimelineView::smallestPictureWidth);
    // The row comes from the view's lane and is used for both pictures, so the test relies on
    // lanes being at the same height in all three.
    const int y = timeline.laneRect(0).bottom() - 2;
    const QColor heading(255, 128, 128);

    const QImage png = QImage::fromData(timeline.pngBytes(), "PNG");
    QCOMPARE(png.size(), size);
    // Measured over the whole picture, of which the lane does not fill the full width; hence 70 %.
    QVERIFY(countColour(png, y, 0, size.width(), heading) > size.width() * 7 / 10);

    QSvgRenderer svg(timeline.svgBytes());
    QVERIFY(svg.isValid());
    // Its own units are the picture's pixels; at 96 dots an inch it is as large.
    QCOMPARE(svg.viewBox(), QRect(QPoint(0, 0), size));
    QImage drawn(size, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        // The inner block ends the painter, so the drawing is finished before its pixels are
        // counted.
        QPainter painter(&drawn);
        svg.render(&painter);
    }
    QVERIFY(countColour(drawn, y, 0, size.width(), heading) > size.width() * 7 / 10);
}

void TestTimelineView::stepNumbersNeverCrossTheLight_data()
{
    QTest::addColumn<int>("mode");
    for (int mode = 0; mode <= 7; ++mode) {
        QTest::newRow(qPrintable(QStringLiteral("mode %1").arg(mode))) << mode;
    }
}

// A step's number goes where the light's curve is not, or nowhere; a block wide and tall
// enough always has such a place. The curve is the player's brightness over the step.
void TestTimelineView::stepNumbersNeverCrossTheLight()
{
    QFETCH(int, mode);
    using mirelo::PatternPlayer;
    using mirelo::TimelinePainter;
    const QSize number(14, 15);
    const int pad = 3;
    for (const int height : {17, 24, 36, 60}) {
        // From far narrower than the number, which is 14 pixels wide, to more than ten times its
        // width.
        for (int width = 4; width <= 160; width += 3) {
            const QRect block(100, 40, width, height);
            // Full light is taken to be 4 pixels below the block's top, and no light at its
            // bottom.
            const int curveTop = block.top() + 4;
            const auto place = TimelinePainter::numberPlace(mode, block, curveTop, number, pad);
            const QString where = QStringLiteral("%1 x %2").arg(width).arg(height);
            if (!place) {
                // A missing place is accepted for blocks less than 6 × 14 = 84 pixels wide or 2 ×
                // 15 + 6 = 36 tall. Heights 17 and 24 may thus go without a number at each width,
                // while 36 and 60 need one from width 85 on.
                QVERIFY2(width < 6 * number.width() || height < 2 * number.height() + 6,
                         qPrintable(where + QStringLiteral(": no place")));
                continue;
            }
            QVERIFY2(block.contains(*place), qPrintable(where));
            // For a mode the player does not know there is no curve to compare with, so the check
            // ends with the number being inside its block.
            if (!PatternPlayer::isKnownMode(mode)) {
                continue;
            }
            // One column more on each side, and one pixel above and below in the comparison, so
            // the curve may not touch the number either.
            for (int x = place->left() - 1; x <= place->right() + 1; ++x) {
                // The block's width stands for the step's length and the middle of the pixel for
                // the time gone by, both counted in pixels.
                const double light =
                    PatternPlayer::brightness(mode, x - block.left() + 0.5, block.width());
                // With height 36 the bottom is at 75 and curveTop at 44, so half light lies at 75
                // − 0.5 × 31 = 59.5.
                const double y = block.bottom() - light * (block.bottom() - curveTop);
                QVERIFY2(y < place->top() - 1 || y > place->bottom() + 1,
                         qPrintable(QStringLiteral("%1: the curve at %2 crosses the number at %3")
                                        .arg(where)
                                        .arg(y)
                                        .arg(place->top())));
            }
        }
    }
}

void TestTimelineView::savedSvgNamesItsFontAndStaysSmall_data()
{
    QTest::addColumn<mirelo::PatternBytes>("table");
    QTest::newRow("the cleared pattern") << filledTable(0, 1);
    QTest::newRow("breathing together") << filledTable(4, 11);
    mirelo::PatternBytes mixed = filledTable(0, 1);
    for (int step = 0; step < 64; ++step) {
        for (int led = 0; led < 4; ++led) {
            // 7 shares no factor with 8 nor 5 with 31, so over 64 steps each lane gets all eight
            // modes and all 31 times. Step 2 of lane 1 gets mode 17 mod 8 = 1 and time 1 + 21 =
            // 22.
            setByte(mixed, step, led, (step * 7 + led * 3) % 8, 1 + (step * 5 + led * 11) % 31);
        }
    }
    QTest::newRow("every mode and many times") << mixed;
}

// The picture names the family its texts are drawn in, with a generic one after it, and draws
// each kind of shape once for a lane's round rather than once a block.
void TestTimelineView::savedSvgNamesItsFontAndStaysSmall()
{
    QFETCH(mirelo::PatternBytes, table);
    Fixture f(table);
    const QByteArray svg = f.timeline().svgBytes();
    // Set this variable to keep the pictures for a look. Its value goes straight before the row's
    // name, so a folder needs its closing slash.
    if (const QString dump = qEnvironmentVariable("MIRELO_SVG_DUMP"); !dump.isEmpty()) {
        QFile out(dump + QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".svg"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(svg);
    }
    // Four lanes of 64 steps make at least 256 blocks, so the limit allows 400 bytes for each,
    // with everything else included.
    QVERIFY2(svg.size() < 100 * 1024, qPrintable(QString::number(svg.size())));
    // QFontInfo tells the family really used after substitution, not the one that was asked for.
    const QString family = QFontInfo(f.timeline().font()).family();
    QVERIFY(!family.startsWith(QStringLiteral("ＭＳ")));
    QXmlStreamReader xml(svg);
    int texts = 0;
    QSet<QString> families;
    QString style;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            const QStringView named = xml.attributes().value(QStringLiteral("font-family"));
            if (!named.isEmpty()) {
                families.insert(named.toString());
            }
            texts += xml.name() == QLatin1String("text");
            if (xml.name() == QLatin1String("style")) {
                // This also reads past the closing tag, and the loop goes on from there.
                style = xml.readElementText();
            }
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // The names of the four lanes alone would make four, so there have to be numbers or other
    // texts as well.
    QVERIFY(texts > 4);
    // Each text names the family; the style sheet adds the generic one for whoever lacks it.
    QCOMPARE(families, QSet<QString>{family});
    QCOMPARE(style, QStringLiteral("text { font-family: \"%1\", sans-serif; }").arg(family));
}

void TestTimelineView::savedSvgShowsEveryKindOfTextInOtherRenderers_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    // %1 stands for the file to read and %2 for the one to write; render puts the paths in.
    QTest::newRow("rsvg-convert") << "rsvg-convert" << QStringList{"%1", "-o", "%2"};
    QTest::newRow("ImageMagick") << "convert" << QStringList{"%1", "%2"};
}

// Another program draws every kind of text the picture holds (the "秒" of the axis, a lane's
// name, an axis number, a step's number): each drawn without it differs from the whole.
void TestTimelineView::savedSvgShowsEveryKindOfTextInOtherRenderers()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        QSKIP(qPrintable(tool + QStringLiteral(" is not installed (make test installs it)")));
    }
    // Finding a program called convert is not enough: Windows has one that converts file systems.
    // The version text tells them apart.
    if (tool == QLatin1String("convert")) {
        QProcess version;
        version.start(program, {QStringLiteral("-version")});
        if (!version.waitForFinished(30000) || !version.readAll().contains("ImageMagick")) {
            QSKIP("ImageMagick is not installed (make test installs it)");
        }
    }
    // Steps long enough for their numbers.
    Fixture f(filledTable(0, 31));
    const QByteArray svg = f.timeline().svgBytes();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    int made = 0;
    // Returns a null image on failure, which the callers check. Each call uses a new pair of
    // numbered files, so an earlier output cannot pass for a new one when a tool writes nothing.
    const auto render = [&](const QByteArray& bytes) {
        const QString in = dir.filePath(QStringLiteral("in%1.svg").arg(made));
        const QString out = dir.filePath(QStringLiteral("out%1.png").arg(made));
        ++made;
        QFile file(in);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return QImage();
        }
        // Closing writes out what is still buffered, so the tool reads the whole picture.
        file.close();
        QStringList args;
        for (const QString& a : arguments) {
            // replace() changes the string it is called on, so it works on a copy and the row's
            // placeholders are still there for the next call.
            args << QString(a).replace(QLatin1String("%1"), in).replace(QLatin1String("%2"), out);
        }
        QProcess run;
        run.start(program, args);
        if (!run.waitForFinished(60000) || run.exitCode() != 0) {
            qWarning("%s", run.readAllStandardError().constData());
            return QImage();
        }
        // The same format for each image, so that comparing two of them comes down to their
        // pixels.
        return QImage(out).convertToFormat(QImage::Format_RGB32);
    };
    const QImage whole = render(svg);
    QVERIFY(!whole.isNull());
    const QRegularExpression element(QStringLiteral("<text [^>]*>([^<]*)</text>"));
    QStringList seen;
    for (const QString& text : {QStringLiteral("秒"), QStringLiteral("LED1"), QStringLiteral("0"),
                                QStringLiteral("2")}) {
        QRegularExpressionMatchIterator it = element.globalMatch(QString::fromUtf8(svg));
        QString without;
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(1) == text) {
                // The match's positions count the characters of the decoded string, so the cut is
                // made there. In the UTF-8 bytes "秒" takes three, and the positions after it would
                // no longer fit.
                without = QString::fromUtf8(svg).remove(m.capturedStart(), m.capturedLength());
                break;
            }
        }
        QVERIFY2(!without.isEmpty(), qPrintable(QStringLiteral("no text \"%1\"").arg(text)));
        const QImage drawn = render(without.toUtf8());
        QVERIFY(!drawn.isNull());
        QVERIFY2(drawn != whole, qPrintable(QStringLiteral("\"%1\" is not drawn").arg(text)));
    }
}

void TestTimelineView::keysEditTheSelectedStep()
{
    Fixture f(filledTable(0, 1));
    TimelineView& timeline = f.timeline();
    QSignalSpy reloaded(f.window.get(), &PreviewWindow::patternReloaded);
    // A cell away from the step under edit, so the checks further down would notice if an edit
    // moved it.
    f.grid.setCurrentCell(10, 7);
    timeline.setFocus();
    // LED2, step 3.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Right}) {
        QTest::keyClick(&timeline, key);
    }
    const auto edit = [&](const QString& keys) {
        QTest::keyClicks(&timeline, keys);
        // A missing signal turns into a text that matches no description, so the comparison fails
        // and its message tells why.
        if (!reloaded.wait()) {
            return QStringLiteral("(not read again)");
        }
        return f.description();
    };
    // The length goes from 15/31 to 15/30 s, and at time 3 to 15/29, shown as 0.52.
    QCOMPARE(edit("+"), QStringLiteral("LED2、ステップ 3、モード 0、時間 2、0.5 秒"));
    QCOMPARE(f.grid.cellText(3, 4), QStringLiteral("2"));
    QCOMPARE(edit("+"), QStringLiteral("LED2、ステップ 3、モード 0、時間 3、0.52 秒"));
    QCOMPARE(edit("-"), QStringLiteral("LED2、ステップ 3、モード 0、時間 2、0.5 秒"));
    // Mode 4 lasts twice as long as mode 0 at the same time value, so 0.5 s becomes 1 s.
    QCOMPARE(edit("4"), QStringLiteral("LED2、ステップ 3、モード 4、時間 2、1 秒"));
    QCOMPARE(f.grid.cellText(3, 3), QStringLiteral("4"));
    // Each key press is an undo step of its own, although all four change the same step. The undos
    // below rely on it.
    QCOMPARE(f.history.stack().count(), 4);
    // A mode it already has, and the digits that are no mode: nothing, no step.
    QTest::keyClicks(&timeline, "46789");
    QCOMPARE(f.history.stack().count(), 4);
    QCOMPARE(f.grid.cellText(3, 3), QStringLiteral("4"));
    // The current cell stays where the user left it.
    QCOMPARE(f.grid.currentRow(), 10);
    QCOMPARE(f.grid.currentColumn(), 7);

    // Each key one step back.
    f.history.undo();
    QVERIFY(reloaded.wait());
    QCOMPARE(f.grid.cellText(3, 3), QStringLiteral("0"));
    QCOMPARE(f.description(), QStringLiteral("LED2、ステップ 3、モード 0、時間 2、0.5 秒"));
    // Back over time 3 to time 2. Both undos come before the event loop runs again, so one wait
    // serves for the two.
    f.history.undo();
    f.history.undo();
    QVERIFY(reloaded.wait());
    QCOMPARE(f.grid.cellText(3, 4), QStringLiteral("2"));
    f.history.undo();
    QVERIFY(reloaded.wait());
    QCOMPARE(f.grid.cellText(3, 4), QStringLiteral("1"));
    QCOMPARE(f.description(), QStringLiteral("LED2、ステップ 3、モード 0、時間 1、0.48 秒"));
}

void TestTimelineView::timeKeysStayWithinOneToThirtyOne_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("after"); // empty: nothing changes
    QTest::newRow("1 longer") << "1" << "+" << "2";
    QTest::newRow("1 shorter: already the shortest") << "1" << "-" << "";
    QTest::newRow("30 longer") << "30" << "+" << "31";
    QTest::newRow("31 longer: already the longest") << "31" << "+" << "";
    QTest::newRow("31 shorter") << "31" << "-" << "30";
    QTest::newRow("leading zeros") << "007" << "+" << "8";
    QTest::newRow("an empty cell plays as 31") << "" << "-" << "30";
    QTest::newRow("an empty cell longer: the longest") << "" << "+" << "";
}

void TestTimelineView::timeKeysStayWithinOneToThirtyOne()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, after);
    Fixture f(filledTable(3, 17));
    QSignalSpy reloaded(f.window.get(), &PreviewWindow::patternReloaded);
    // Row 5, column 6 is the time of LED3's fifth step, which is the block {2, 4, 0} selected
    // below.
    f.grid.setCellTexts({{5, 6, text}});
    // Leaves this set-up out of the history, so the counts below are of the key's edit alone.
    f.history.clear();
    // The set-up has its own reread, which must be over so that the key meets a timeline already
    // showing the text.
    QVERIFY(reloaded.wait());
    TimelineView& timeline = f.timeline();
    timeline.selectBlock({2, 4, 0});
    timeline.setFocus();
    QTest::keyClicks(&timeline, key);
    if (after.isEmpty()) {
        // A key without effect must not rewrite the cell, not even an empty one as the 31 it plays
        // as.
        QCOMPARE(f.grid.cellText(5, 6), text);
        QCOMPARE(f.history.stack().count(), 0);
    } else {
        QCOMPARE(f.grid.cellText(5, 6), after);
        QCOMPARE(f.history.stack().count(), 1);
    }
}

void TestTimelineView::dragOfAnEdgeSnapsToTheTimes()
{
    Fixture f(filledTable(0, 1));
    TimelineView& timeline = f.timeline();
    QSignalSpy reloaded(f.window.get(), &PreviewWindow::patternReloaded);
    f.grid.setCurrentCell(20, 2);
    // Near 0.9 s the times lie about 0.05 s apart: 14 is 0.83 s, 15 is 0.88 s and 16 is 0.94 s.
    // Zoomed in, a whole pixel is fine enough to tell them apart.
    timeline.zoomAbout(8, timeline.scale().left);
    const TimelinePlace place{0, 1, 0};
    // The block's rectangle is taken before the drag, because it changes while the edge is moved.
    const QRect block = timeline.blockRect(place);
    const double start = timeline.layout().startOf(place);
    const mirelo::TimelineScale scale = timeline.scale();
    QWidget* viewport = timeline.viewport();
    // The edge is taken a pixel inside it; the pointer goes to 0.9 s, nearest to time 15
    // (30/17/2 = 0.88 s).
    const QPoint grip(block.right(), block.center().y());
    QTest::mousePress(viewport, Qt::LeftButton, {}, grip);
    QCOMPARE(timeline.selectedBlock(), place);
    QTest::mouseMove(viewport, QPoint(scale.x(start + 0.9), grip.y()));
    // Shown while dragging, the grid still as it was; the tip tells the time value and its
    // length.
    QCOMPARE(timeline.layout().block(0, 1).time, 15);
    QCOMPARE(timeline.dragTip(), QStringLiteral("時間 15 ＝ 0.88 秒"));
    // right() is the block's last pixel, so one more gives its edge. It stands at the snapped
    // length of 0.88 s, not under the pointer at 0.9 s.
    QCOMPARE(timeline.blockRect(place).right() + 1, scale.x(start + 30.0 / 17 / 2));
    QCOMPARE(f.grid.cellText(2, 2), QStringLiteral("1"));
    // Letting go is what writes the cell, as a single undo step and without moving the grid's
    // current cell.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(scale.x(start + 0.9), grip.y()));
    QCOMPARE(f.grid.cellText(2, 2), QStringLiteral("15"));
    QCOMPARE(f.history.stack().count(), 1);
    QCOMPARE(f.grid.currentRow(), 20);
    QCOMPARE(f.grid.currentColumn(), 2);
    QVERIFY(reloaded.wait());
    QCOMPARE(f.description(), QStringLiteral("LED1、ステップ 2、モード 0、時間 15、0.88 秒"));
    f.history.undo();
    QVERIFY(reloaded.wait());
    QCOMPARE(f.grid.cellText(2, 2), QStringLiteral("1"));
    QCOMPARE(timeline.layout().block(0, 1).time, 1);
}

void TestTimelineView::dragThatEndsWhereItBeganChangesNothing()
{
    Fixture f(filledTable(4, 10));
    TimelineView& timeline = f.timeline();
    timeline.zoomAbout(4, timeline.scale().left);
    const TimelinePlace place{1, 0, 0};
    const QRect block = timeline.blockRect(place);
    QWidget* viewport = timeline.viewport();
    // One pixel further right than the block's last, so already over the next block. The edge can
    // be taken from that side too.
    const QPoint grip(block.right() + 1, block.center().y());
    QTest::mousePress(viewport, Qt::LeftButton, {}, grip);
    QTest::mouseMove(viewport, grip + QPoint(60, 0));
    // Shows that the drag took hold. Without this, the checks below would also pass if the press
    // had missed the edge.
    QVERIFY(timeline.layout().block(1, 0).time > 10);
    QTest::mouseMove(viewport, grip);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, grip);
    QCOMPARE(timeline.layout().block(1, 0).time, 10);
    QCOMPARE(f.history.stack().count(), 0);
    QCOMPARE(f.grid.cellText(1, 4), QStringLiteral("10"));
    // Escape gives a drag up, whereever it went.
    QTest::mousePress(viewport, Qt::LeftButton, {}, grip);
    QTest::mouseMove(viewport, grip + QPoint(80, 0));
    // During a drag Escape gives up the drag alone: the window stays open, and the release that
    // follows must not write the dragged time. With no drag going on, the same key closes the
    // window.
    QTest::keyClick(&timeline, Qt::Key_Escape);
    QCOMPARE(timeline.layout().block(1, 0).time, 10);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, grip + QPoint(80, 0));
    QCOMPARE(f.history.stack().count(), 0);
    QVERIFY(f.window->isVisible());
}

void TestTimelineView::notEditableOnlyWalks()
{
    Fixture f(filledTable(0, 1));
    TimelineView& timeline = f.timeline();
    QSignalSpy cellRequests(&timeline, &TimelineView::gridCellRequested);
    // With editing off, the mode and time keys and Return must have no effect, while walking and
    // selecting go on.
    f.window->setEditingEnabled(false);
    timeline.setFocus();
    QTest::keyClicks(&timeline, "+3");
    QTest::keyClick(&timeline, Qt::Key_Return);
    QTest::keyClick(&timeline, Qt::Key_Right);
    const QRect block = timeline.blockRect({0, 3, 0});
    const int y = block.center().y();
    // A press on an edge now selects the block without taking hold of the edge, so the move and
    // the release change nothing.
    QTest::mousePress(timeline.viewport(), Qt::LeftButton, {}, QPoint(block.right(), y));
    QTest::mouseMove(timeline.viewport(), QPoint(block.right() + 50, y));
    QTest::mouseRelease(timeline.viewport(), Qt::LeftButton, {}, QPoint(block.right() + 50, y));
    QCOMPARE(f.history.stack().count(), 0);
    QCOMPARE(cellRequests.count(), 0);
    QCOMPARE(timeline.selectedBlock(), (TimelinePlace{0, 3, 0}));

    f.window->setEditingEnabled(true);
    QTest::keyClick(&timeline, Qt::Key_Return);
    QCOMPARE(cellRequests.count(), 1);
    // Return asks for the cell of the selected block: step index 3 is row 4, and column 1 is
    // LED1's mode.
    QCOMPARE(cellRequests.at(0), (QList<QVariant>{4, 1}));
}

MIRELO_TEST_MAIN(TestTimelineView)
#include "test_timelineview.moc"
