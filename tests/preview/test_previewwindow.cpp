/*
 * Drives the preview window on a clock moved by hand and checks what it shows: label texts,
 * accessible descriptions, lamp colours and the tint of the playing steps in the grid. Edits go
 * into the grid model, and the window reads them after a short delay and then signals
 * patternReloaded, so tests wait for that signal before looking. Time reaches the window when a
 * test advances the clock and a frame is drawn or a timer fires. The helpers that look up parts of
 * the window need it to have been opened first.
 */
#include "mainwindow.h"
#include "previewcommands.h"
#include "busygate.h"
#include "pattern.h"
#include "columnfill.h"
#include "gridclipboard.h"
#include "gridmodel.h"
#include "gridtablemodel.h"
#include "patterngridview.h"
#include "patterntable.h"
#include "previewwindow.h"
#include "rangeedits.h"
#include "handclock.h"
#include "ledsample.h"
#include "testmain.h"
#include "windowparts.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using mirelo::GridModel;
using mirelo::PreviewWindow;
using mirelo::test::parts;

namespace {

// A grid showing a table, its item model, and a preview of it on a hand-moved clock.
struct Fixture
{
    // The grid gets its layout before the table's bytes are written into its cells.
    explicit Fixture(const mirelo::PatternBytes& start)
        : table(start)
    {
        mirelo::layOutGrid(grid);
        mirelo::tableToGrid(table, grid);
    }

    // Creates the window on the first call and afterwards shows the same one again, so a test can
    // close it, reopen it and find the player where it stood.
    PreviewWindow& open()
    {
        if (!window) {
            // The window gets the hand-moved clock, so playing time passes only when a test
            // advances it. Its timers still run in real time.
            window = std::make_unique<PreviewWindow>(cells, nullptr, &clock);
        }
        window->bringToFront();
        return *window;
    }

    // Lets time pass and draws the frame a timer would.
    void play(double seconds)
    {
        // The clock moves first, because the frame is drawn for the time it then shows.
        clock.advance(seconds);
        window->showFrame();
    }

    // Gives null if the window has no child of that type and name. The helpers below use the
    // result unchecked, so a renamed child crashes them rather than failing a comparison.
    template <typename T> T* child(const QString& name) const
    {
        return window->findChild<T*>(name);
    }
    // LEDs count from 1 here, as in the object names, while setByte() and player().led() count
    // from 0.
    QString stateText(int led) const
    {
        return child<QLabel>(QStringLiteral("ledState%1").arg(led))->text();
    }
    QString description(int led) const
    {
        return child<mirelo::LedSample>(QStringLiteral("ledSample%1").arg(led))
            ->accessibleDescription();
    }
    QColor colour(int led) const
    {
        return child<mirelo::LedSample>(QStringLiteral("ledSample%1").arg(led))->fillColor();
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }

    // The order of these members matters: the item model refers to the grid, and the window uses
    // the item model and the clock. Members are destroyed in reverse, so the window goes before
    // what it uses.
    mirelo::PatternBytes table;
    GridModel grid;
    mirelo::GridTableModel cells{grid};
    mirelo::test::HandClock clock;
    std::unique_ptr<PreviewWindow> window;
};

mirelo::PatternBytes filledTable(quint8 byte)
{
    mirelo::PatternBytes table{};
    table.fill(byte);
    return table;
}

// Step and LED count from 0, so step 0 is the one the window calls step 1.
void setByte(mirelo::PatternBytes& table, int step, int led, int mode, int time)
{
    table[static_cast<std::size_t>(mirelo::patternIndex(step, led))] =
        mirelo::patternByte(mode, time);
}

using Rows = std::array<int, 4>;

} // namespace

class TestPreviewWindow : public QObject
{
    Q_OBJECT

private slots:
    void showsTheFourLedsAndTheirLoops();
    void controlsAreNamedByTheirTexts();
    void playsWithTheClockAndDescribesTheLeds();
    void pauseStepAndRestart();
    void speedListSetsThePace();
    void gridChangesShowAtOnceWithoutTouchingTheGrid();
    void bulkOperationIsReadOnceWhenItEnds();
    void gridTintFollowsTheLedsWhileOpen();
    void drawsOnlyWhileShownAndPlaying();
    void spaceTogglesPauseAndEscapeCloses();
    void viewMenuOpensOneWindowAndBringsItBack();
    void textsOfLoopsAndStates_data();
    void textsOfLoopsAndStates();
};

void TestPreviewWindow::showsTheFourLedsAndTheirLoops()
{
    mirelo::PatternBytes table = filledTable(0x1F); // mode 0, time 1: 64 x 15/31 s
    for (int step = 0; step < 64; ++step) {
        setByte(table, step, 1, 4, 31); // 64 x 30 s
        setByte(table, step, 2, 3, 22); // 64 x 1.5 s
    }
    // Only step 1 of LED4 gets the unknown mode, which is enough because the state text describes
    // the current step.
    setByte(table, 0, 3, 6, 17);
    Fixture f(table);
    PreviewWindow& window = f.open();
    QCOMPARE(window.windowTitle(), QStringLiteral("パターン プレビュー"));
    QVERIFY(!window.isModal());
    QVERIFY(window.isVisible());
    for (int led = 1; led <= 4; ++led) {
        auto* sample = f.child<mirelo::LedSample>(QStringLiteral("ledSample%1").arg(led));
        QVERIFY(sample);
        QCOMPARE(sample->accessibleName(), QStringLiteral("LED%1").arg(led));
        QCOMPARE(f.child<QLabel>(QStringLiteral("ledName%1").arg(led))->text(),
                 QStringLiteral("LED%1").arg(led));
    }
    // 64 x 15/31 s is 30.97 s, shown as 31; 64 x 30 s is 1920 s, or 32 minutes; 64 x 1.5 s is 96
    // s, or 1 minute 36.
    QCOMPARE(f.child<QLabel>("ledLoop1")->text(), QStringLiteral("1周 31秒"));
    QCOMPARE(f.child<QLabel>("ledLoop2")->text(), QStringLiteral("1周 32分0秒"));
    QCOMPARE(f.child<QLabel>("ledLoop3")->text(), QStringLiteral("1周 1分36秒"));
    QCOMPARE(f.stateText(2), QStringLiteral("ステップ 1　モード 4　時間 31"));
    // The label marks mode 6 as unknown, while the accessible description below gives just the
    // number and a brightness of 0%.
    QCOMPARE(f.stateText(4), QStringLiteral("ステップ 1　モード 6 (不明)　時間 17"));
    QCOMPARE(f.description(4), QStringLiteral("ステップ 1、モード 6、時間 17、明るさ 0%"));
}

void TestPreviewWindow::controlsAreNamedByTheirTexts()
{
    Fixture f(filledTable(0x1F));
    f.open();
    for (const auto& [name, text] :
         {std::pair{"pauseButton", "一時停止"}, std::pair{"restartButton", "最初から"},
          std::pair{"nextStepButton", "次のステップ"}}) {
        QPushButton* b = f.button(name);
        // The message names the button, as the loop alone would not tell which one is missing.
        QVERIFY2(b, name);
        QCOMPARE(b->text(), QString::fromUtf8(text));
        // Asks for the name through the accessibility interface, which is what assistive tools
        // read, besides the visible text.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(b);
        QCOMPARE(face->text(QAccessible::Name), QString::fromUtf8(text));
    }
    auto* speed = f.child<QComboBox>("speedList");
    // Named "速さ"; on Linux Qt gives a list its current entry as the name and the name through
    // the label that stands for it.
    QCOMPARE(speed->accessibleName(), QStringLiteral("速さ"));
    QStringList labels;
    for (const auto& [label, relation] :
         QAccessible::queryAccessibleInterface(speed)->relations(QAccessible::Label)) {
        labels << label->text(QAccessible::Name);
    }
    QCOMPARE(labels, QStringList{"速さ"});
    QStringList entries;
    for (int i = 0; i < speed->count(); ++i) {
        entries << speed->itemText(i);
    }
    // The order counts as well as the texts: other code picks a speed by its index, such as 3 for
    // ×2 and 0 for ×0.25.
    QCOMPARE(entries, (QStringList{"×0.25", "×0.5", "×1", "×2", "×4"}));
    QCOMPARE(speed->currentText(), QStringLiteral("×1"));
    auto* sample = f.child<mirelo::LedSample>("ledSample1");
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(sample);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("LED1"));
    QCOMPARE(face->text(QAccessible::Description),
             QStringLiteral("ステップ 1、モード 0、時間 1、明るさ 0%"));
}

void TestPreviewWindow::playsWithTheClockAndDescribesTheLeds()
{
    mirelo::PatternBytes table = filledTable(0x1F);
    for (int step = 0; step < 64; ++step) {
        setByte(table, step, 0, 1, 17); // rises over 1 s
        setByte(table, step, 1, 4, 17); // rises and falls over 2 s
        setByte(table, step, 2, 2, 17); // falls over 1 s
        setByte(table, step, 3, 5, 17); // as mode 4, at the kit's pace
    }
    Fixture f(table);
    f.open();
    // Mode 2 starts at full brightness, so LED3 is lit before any time has passed.
    QCOMPARE(f.colour(3), QColor(255, 0, 0));
    f.play(0.25);
    // After 0.25 s, LED1 is a quarter up its 1 s rise. LED2 rises during the first of its 2 s, so
    // it is at 25% too, and LED3 has fallen to 75%.
    QCOMPARE(f.description(1), QStringLiteral("ステップ 1、モード 1、時間 17、明るさ 25%"));
    QCOMPARE(f.description(2), QStringLiteral("ステップ 1、モード 4、時間 17、明るさ 25%"));
    QCOMPARE(f.description(3), QStringLiteral("ステップ 1、モード 2、時間 17、明るさ 75%"));
    // A quarter of 255 is 63.75, rounded to 64.
    QCOMPARE(f.colour(1), QColor(64, 0, 0));
    // Descriptions follow four times a second while playing, not with every frame.
    f.play(0.125);
    QCOMPARE(f.description(1), QStringLiteral("ステップ 1、モード 1、時間 17、明るさ 25%"));
    // The colour follows each frame: 0.375 x 255 is 95.6, rounded to 96, while the description
    // still says 25%.
    QCOMPARE(f.colour(1), QColor(96, 0, 0));
    // Now 0.25 s have passed since the last description, so it is renewed.
    f.play(0.125);
    QCOMPARE(f.description(1), QStringLiteral("ステップ 1、モード 1、時間 17、明るさ 50%"));
    // 1.25 s in all: LED1 is 0.25 s into its second step, and LED2 is on its way down with 0.75 s
    // left, hence 75%.
    f.play(0.75);
    QCOMPARE(f.stateText(1), QStringLiteral("ステップ 2　モード 1　時間 17"));
    QCOMPARE(f.description(1), QStringLiteral("ステップ 2、モード 1、時間 17、明るさ 25%"));
    QCOMPARE(f.description(2), QStringLiteral("ステップ 1、モード 4、時間 17、明るさ 75%"));
}

void TestPreviewWindow::pauseStepAndRestart()
{
    mirelo::PatternBytes table = filledTable(0x1F);
    for (int step = 0; step < 64; ++step) {
        // Steps with an odd number in the window rise, those with an even number stay on, so each
        // single step shows a different brightness.
        setByte(table, step, 0, step % 2 ? 3 : 1, 17);
    }
    Fixture f(table);
    f.open();
    f.play(0.5);
    // Stepping by hand is offered only while paused.
    QVERIFY(!f.button("nextStepButton")->isEnabled());
    f.button("pauseButton")->click();
    QCOMPARE(f.button("pauseButton")->text(), QStringLiteral("再生"));
    QVERIFY(f.button("nextStepButton")->isEnabled());
    QCOMPARE(f.description(1), QStringLiteral("ステップ 1、モード 1、時間 17、明るさ 50%"));
    // The clock runs on, but the time spent paused must not reach the LEDs.
    f.play(10);
    QCOMPARE(f.description(1), QStringLiteral("ステップ 1、モード 1、時間 17、明るさ 50%"));

    // Step by step, each described at once.
    f.button("nextStepButton")->click();
    QCOMPARE(f.description(1), QStringLiteral("ステップ 2、モード 3、時間 17、明るさ 100%"));
    QCOMPARE(f.stateText(1), QStringLiteral("ステップ 2　モード 3　時間 17"));
    f.button("nextStepButton")->click();
    QCOMPARE(f.description(1), QStringLiteral("ステップ 3、モード 1、時間 17、明るさ 0%"));

    f.button("pauseButton")->click();
    QCOMPARE(f.button("pauseButton")->text(), QStringLiteral("一時停止"));
    QVERIFY(!f.button("nextStepButton")->isEnabled());
    // Play resumes from the start of step 3, where the second click left it, so 0.75 s of a 1 s
    // rise gives 75%.
    f.play(0.75);
    QCOMPARE(f.description(1), QStringLiteral("ステップ 3、モード 1、時間 17、明るさ 75%"));
    // Ignored while playing, as its button is disabled then.
    f.window->stepForward();
    // Counted from 0, this is still step 3.
    QCOMPARE(f.window->player().led(0).step, 2);

    f.button("restartButton")->click();
    for (int led = 0; led < 4; ++led) {
        QCOMPARE(f.window->player().led(led).step, 0);
        QCOMPARE(f.window->player().led(led).secondsIntoStep, 0.0);
    }
    // The description is renewed by the restart itself; no frame is drawn in between, although the
    // preview is playing.
    QCOMPARE(f.description(1), QStringLiteral("ステップ 1、モード 1、時間 17、明るさ 0%"));
}

void TestPreviewWindow::speedListSetsThePace()
{
    mirelo::PatternBytes table = filledTable(0x1F);
    for (int step = 0; step < 64; ++step) {
        setByte(table, step, 0, 1, 17); // 1 s steps, follow the speed
        setByte(table, step, 1, 5, 17); // 2 s steps at the kit's pace
    }
    Fixture f(table);
    f.open();
    auto* speed = f.child<QComboBox>("speedList");
    speed->setCurrentIndex(3); // ×2
    QCOMPARE(f.window->player().speed(), 2.0);
    // At ×2, 0.25 s on the clock is 0.5 s for LED1, half of its step. Mode 5 ignores the speed, so
    // LED2 is only 0.25 s into its 2 s.
    f.play(0.25);
    QCOMPARE(f.description(1), QStringLiteral("ステップ 1、モード 1、時間 17、明るさ 50%"));
    QCOMPARE(f.description(2), QStringLiteral("ステップ 1、モード 5、時間 17、明るさ 25%"));
    f.window->selectSpeed(0); // ×0.25
    // Choosing a speed through the window also moves the list, so the two cannot show different
    // speeds.
    QCOMPARE(speed->currentText(), QStringLiteral("×0.25"));
    // At ×0.25, one second adds 0.25 s to LED1, making 75%. LED2 gets the full second and stands
    // at 1.25 s of 2 s, falling, which is also 75%.
    f.play(1);
    QCOMPARE(f.description(1), QStringLiteral("ステップ 1、モード 1、時間 17、明るさ 75%"));
    QCOMPARE(f.description(2), QStringLiteral("ステップ 1、モード 5、時間 17、明るさ 75%"));
    f.window->selectSpeed(9); // no such entry
    // An index beyond the list leaves the speed as it was.
    QCOMPARE(f.window->player().speed(), 0.25);
}

void TestPreviewWindow::gridChangesShowAtOnceWithoutTouchingTheGrid()
{
    Fixture f(filledTable(0x1F));
    PreviewWindow& window = f.open();
    // Made before the first edit. Each wait() below runs the event loop until a further signal
    // comes, which the delayed reading of the grid needs.
    QSignalSpy reloaded(&window, &PreviewWindow::patternReloaded);

    // Typing: mode 3 into LED1 step 1 (the cursor then moves down a row).
    f.grid.setCurrentCell(1, 1);
    // Row 1 is step 1, and the columns go in pairs of mode and time for each LED: 1 and 2 for
    // LED1, up to 7 and 8 for LED4.
    f.grid.keyPress('3');
    QVERIFY(reloaded.wait());
    QCOMPARE(f.stateText(1), QStringLiteral("ステップ 1　モード 3　時間 1"));
    QCOMPARE(f.colour(1), QColor(255, 0, 0));

    // A time being typed reads as the leave rule will leave it, and stays as typed.
    f.grid.setCurrentCell(1, 4);
    f.grid.keyPress('4');
    f.grid.keyPress('5');
    QVERIFY(reloaded.wait());
    // 45 is above the largest time, so the preview plays 31, while the cell keeps the typed text.
    QCOMPARE(f.stateText(2), QStringLiteral("ステップ 1　モード 0　時間 31"));
    QCOMPARE(f.grid.cellText(1, 4), QStringLiteral("45"));
    QCOMPARE(f.grid.currentRow(), 1);
    QCOMPARE(f.grid.currentColumn(), 4);
    // The flag must stay clear, or the next digit would replace the text instead of extending it.
    QVERIFY(!f.grid.freshFlag());
    // The next digit still extends the text: the preview ran no rule.
    f.grid.keyPress('6');
    QCOMPARE(f.grid.cellText(1, 4), QStringLiteral("456"));

    // A fill of a whole column.
    mirelo::fillModeColumn(f.grid, 5, 5);
    QVERIFY(reloaded.wait());
    QCOMPARE(f.stateText(3), QStringLiteral("ステップ 1　モード 5　時間 1"));

    // The commands on a range: a step inserted above step 1, a block pasted.
    mirelo::insertSteps(f.grid, {1, 1, 5, 6});
    QVERIFY(reloaded.wait());
    // The inserted step has mode 0 and time 1, and the step filled with mode 5 has moved down to
    // step 2.
    QCOMPARE(f.stateText(3), QStringLiteral("ステップ 1　モード 0　時間 1"));
    f.grid.setSelection(mirelo::GridRange::cell(1, 7));
    // The tab separates two cells: 2 goes into LED4's mode column and 9 into its time column.
    mirelo::pasteBlock(f.grid, mirelo::readClipboardText(u"2\t9\n").block);
    QVERIFY(reloaded.wait());
    QCOMPARE(f.stateText(4), QStringLiteral("ステップ 1　モード 2　時間 9"));
    QCOMPARE(f.table, filledTable(0x1F)); // the table is the commands' business
}

void TestPreviewWindow::bulkOperationIsReadOnceWhenItEnds()
{
    Fixture f(filledTable(0x1F));
    PreviewWindow& window = f.open();
    QSignalSpy reloaded(&window, &PreviewWindow::patternReloaded);
    mirelo::PatternBytes read = filledTable(0x1F);
    // Makes LED4's first step differ from the grid's present contents, so the state text proves
    // that the new table was read.
    setByte(read, 0, 3, 4, 20);
    mirelo::tableToGrid(read, f.grid); // as a read or an Open ends
    QVERIFY(reloaded.wait());
    // Writing a whole table touches many cells, yet by the time the first signal arrives there has
    // been one reading, not one for each cell.
    QCOMPARE(reloaded.count(), 1);
    QCOMPARE(f.stateText(4), QStringLiteral("ステップ 1　モード 4　時間 20"));
}

void TestPreviewWindow::gridTintFollowsTheLedsWhileOpen()
{
    mirelo::PatternBytes table = filledTable(0x1F);
    for (int step = 0; step < 64; ++step) {
        setByte(table, step, 0, 3, 17); // 1 s steps
        setByte(table, step, 1, 3, 2);  // 0.5 s
        setByte(table, step, 2, 4, 31); // 30 s
        setByte(table, step, 3, 4, 31);
    }
    Fixture f(table);
    f.grid.setCurrentCell(5, 3);
    // A row of 0 means that nothing is marked for that LED; no window has been opened yet.
    QCOMPARE(f.cells.playingRows(), (Rows{0, 0, 0, 0}));
    f.open();
    QCOMPARE(f.cells.playingRows(), (Rows{1, 1, 1, 1}));
    QVERIFY(f.cells.data(f.cells.indexOfCell(1, 1), Qt::BackgroundRole).isValid());
    // The tint covers both cells of the LED's step, mode and time.
    QVERIFY(f.cells.data(f.cells.indexOfCell(1, 2), Qt::BackgroundRole).isValid());
    QVERIFY(!f.cells.data(f.cells.indexOfCell(2, 1), Qt::BackgroundRole).isValid());

    // Starts counting after the window has set its first tint, so only the changes made by play()
    // are seen.
    QSignalSpy changes(&f.cells, &QAbstractItemModel::dataChanged);
    f.play(1.25);
    // After 1.25 s LED1 has finished one step of 1 s and LED2 two of 0.5 s, which puts them on
    // rows 2 and 3. The 30 s steps of the other two have not ended.
    QCOMPARE(f.cells.playingRows(), (Rows{2, 3, 1, 1}));
    QVERIFY(!f.cells.data(f.cells.indexOfCell(1, 1), Qt::BackgroundRole).isValid());
    QVERIFY(f.cells.data(f.cells.indexOfCell(3, 4), Qt::BackgroundRole).isValid());
    // Only colours change: two LEDs, each the old pair and the new one.
    QCOMPARE(changes.count(), 4);
    for (const QList<QVariant>& change : changes) {
        // The third argument of dataChanged lists the roles, so this shows that no cell text was
        // reported as changed.
        QCOMPARE(change.at(2).value<QList<int>>(),
                 (QList<int>{Qt::BackgroundRole, Qt::ForegroundRole}));
    }
    // The tint moves without taking the user's cell cursor along.
    QCOMPARE(f.grid.currentRow(), 5);
    QCOMPARE(f.grid.currentColumn(), 3);
    // The preview does not read its own tint as an edit.
    QVERIFY(!f.window->findChild<QTimer*>("reloadTimer")->isActive());

    f.window->close();
    // Closing takes the tint off the grid. Reopening brings back rows 2 and 3, since the player
    // kept its positions.
    QCOMPARE(f.cells.playingRows(), (Rows{0, 0, 0, 0}));
    f.open();
    QCOMPARE(f.cells.playingRows(), (Rows{2, 3, 1, 1}));
    // Destroying an open window must clear the tint as well, because the item model lives on after
    // it.
    f.window.reset();
    QCOMPARE(f.cells.playingRows(), (Rows{0, 0, 0, 0}));

    // Rows beyond the steps mark nothing.
    f.cells.setPlayingRows({0, 65, -1, 64});
    // Rows 65 and -1 lie outside 1 to 64 and become 0, while 64, the last step, is kept.
    QCOMPARE(f.cells.playingRows(), (Rows{0, 0, 0, 64}));
    QVERIFY(f.cells.data(f.cells.indexOfCell(64, 8), Qt::BackgroundRole).isValid());
    QVERIFY(!f.cells.data(f.cells.indexOfCell(64, 6), Qt::BackgroundRole).isValid());
}

void TestPreviewWindow::drawsOnlyWhileShownAndPlaying()
{
    // Every step 15/31 s long; LED1 rises in step 1 and is on in step 2, all else is off.
    mirelo::PatternBytes table = filledTable(0x1F);
    setByte(table, 0, 0, 1, 1);
    setByte(table, 1, 0, 3, 1);
    Fixture f(table);
    PreviewWindow& window = f.open();
    auto* steps = window.findChild<QTimer*>("stepTimer");
    QVERIFY(window.isAnimating());
    QCOMPARE(window.findChild<QTimer*>("frameTimer")->interval(), 33);
    // The step timer stands in for the frame timer when no frames are needed, so it rests while
    // the preview animates.
    QVERIFY(!steps->isActive());

    window.togglePlaying();
    QVERIFY(!window.isAnimating());
    QVERIFY(!steps->isActive());
    window.togglePlaying();
    QVERIFY(window.isAnimating());

    // Minimised: no frames; the LEDs play on, woken when a step ends to move the grid's tint.
    window.setWindowState(Qt::WindowMinimized);
    QVERIFY(!window.isAnimating());
    // With no frames being drawn, this timer is what moves the player and the tint on.
    QVERIFY(steps->isActive());
    // 15/31 s is 483.9 ms, rounded up to 484. The extra millisecond puts the wake-up past the end
    // of the step rather than just before it.
    QCOMPARE(steps->interval(), 485); // ceil(15/31 s) + 1 ms
    // Goes past the 0.484 s step by hand, since the timer waits in real time but the player reads
    // this clock.
    f.clock.advance(0.5);
    QSignalSpy woken(steps, &QTimer::timeout);
    QVERIFY(woken.wait());
    // All four LEDs have steps of the same length, so one wake-up moves them together.
    QCOMPARE(f.cells.playingRows(), (Rows{2, 2, 2, 2}));

    // Shown again, with every light steady for the rest of the step: no frames either, only a
    // wake-up when the step ends (ceil(15/31 s - 16.1 ms) + 1 ms) or, before that, when a
    // playhead of the timeline reaches its next pixel.
    window.bringToFront();
    // LED1 is now in its second step, mode 3, which is fully on.
    QCOMPARE(f.colour(1), QColor(255, 0, 0));
    QVERIFY(!window.isAnimating());
    QVERIFY(steps->isActive());
    QVERIFY(steps->interval() <= 469);
    QVERIFY(steps->interval() > PreviewWindow::playheadWakeMs);

    // Closed: nothing runs, and time stands still until it opens again.
    window.close();
    QVERIFY(!window.isAnimating());
    QVERIFY(!steps->isActive());
    // The position is remembered, and the 100 s that pass while the window is closed must not
    // change it.
    const double into = window.player().led(0).secondsIntoStep;
    f.clock.advance(100);
    f.open();
    QCOMPARE(window.player().led(0).secondsIntoStep, into);
    QCOMPARE(window.player().led(0).step, 1);
}

void TestPreviewWindow::spaceTogglesPauseAndEscapeCloses()
{
    Fixture f(filledTable(0x1F));
    PreviewWindow& window = f.open();
    // Keyboard focus works reliably only in an active window, so the keys wait for that.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Space normally clicks the focused button. With the focus on the restart button, the test
    // shows that the key toggles the pause instead.
    f.button("restartButton")->setFocus();
    QTest::keyClick(&window, Qt::Key_Space);
    QVERIFY(!window.player().isPlaying());
    QCOMPARE(f.button("pauseButton")->text(), QStringLiteral("再生"));
    // Sent to the button itself this time, and it still has to reach the window's pause toggle.
    QTest::keyClick(f.button("restartButton"), Qt::Key_Space);
    QVERIFY(window.player().isPlaying());
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
    QVERIFY(!window.isOpen());
}

void TestPreviewWindow::viewMenuOpensOneWindowAndBringsItBack()
{
    mirelo::BusyGate gate;
    mirelo::MainWindow main(gate);
    GridModel grid;
    mirelo::layOutGrid(grid);
    // Connects the grid to the main window's view; the tint checked at the end is read from that
    // view's item model.
    parts(main).patternGrid->setGridModel(&grid);
    mirelo::test::HandClock clock;
    mirelo::PreviewCommands commands(main, gate, &clock);
    main.show();

    // The preview is not created until its menu action is first used.
    QVERIFY(!commands.previewWindow());
    parts(main).previewAction->trigger();
    PreviewWindow* window = commands.previewWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->parentWidget(), &main);
    window->close();
    parts(main).previewAction->trigger();
    // Closing only hid the window: the action shows the same object again instead of making a
    // second one.
    QCOMPARE(commands.previewWindow(), window);
    QVERIFY(window->isVisible());
    window->setWindowState(Qt::WindowMinimized);
    parts(main).previewAction->trigger();
    QVERIFY(!window->isMinimized());
    // The hand-moved clock has not been advanced, so every LED is still on step 1.
    QCOMPARE(parts(main).patternGrid->tableModel()->playingRows(), (Rows{1, 1, 1, 1}));
}

void TestPreviewWindow::textsOfLoopsAndStates_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("under a minute") << 30.97 << "31秒";
    // The seconds are rounded before they are split into minutes: 59.6 becomes 60 and so 1 minute
    // 0, not 60 seconds.
    QTest::newRow("rounds up to a minute") << 59.6 << "1分0秒";
    QTest::newRow("minutes and seconds") << 83.2 << "1分23秒";
    QTest::newRow("the longest loop") << 1920.0 << "32分0秒";
}

void TestPreviewWindow::textsOfLoopsAndStates()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(PreviewWindow::loopText(seconds), text);
}

MIRELO_TEST_MAIN(TestPreviewWindow)
#include "test_previewwindow.moc"
