/*
 * Checks the arithmetic that turns a four-lane pattern of 64 steps into blocks on a time axis.
 * Pattern tables go into a TimelineLayout, and its blocks, rounds and places are compared with
 * PatternPlayer's step lengths or with seconds worked out by hand. The longest lane's loop sets
 * the axis; shorter lanes repeat along it in rounds. TimelineScale turns those seconds into
 * pixels, and TimelinePlayheads follows each lane on through its repeats. Lanes, steps and rounds
 * count from 0, so lane 2 is LED3.
 */
#include "pattern.h"
#include "patternplayer.h"
#include "timelinelayout.h"
#include "handclock.h"
#include "testmain.h"

#include <cmath>

using mirelo::PatternBytes;
using mirelo::PatternPlayer;
using mirelo::TimelineLayout;
using mirelo::TimelinePlace;

namespace {

// Neither step nor led is checked here, so callers stay within 0 to 63 and 0 to 3.
void setStep(PatternBytes& pattern, int step, int led, int mode, int time)
{
    pattern[static_cast<std::size_t>(mirelo::patternIndex(step, led))] =
        mirelo::patternByte(mode, time);
}

PatternBytes uniform(int mode, int time)
{
    PatternBytes pattern{};
    pattern.fill(mirelo::patternByte(mode, time));
    return pattern;
}

} // namespace

// QtTest runs each private slot as a test, once for each row that the slot of the same name with
// _data adds. The class is declared in a .cpp, so its .moc has to be included at the end.
class TestTimelineLayout : public QObject
{
    Q_OBJECT

private slots:
    void blocksAreThePlayersSteps_data();
    void blocksAreThePlayersSteps();
    void blocksMeetOnPixelsWithoutGaps();
    void shorterLanesRepeatAlongTheLongestLoop();
    void placesAndStepsAtMoments_data();
    void placesAndStepsAtMoments();
    void nearestTimeSnapsToTheModesLengths_data();
    void nearestTimeSnapsToTheModesLengths();
    void playheadsGoOnIntoTheRepeatAndComeBack();
    void tickSpacing_data();
    void tickSpacing();
};

void TestTimelineLayout::blocksAreThePlayersSteps_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("time");
    for (const int mode : {0, 1, 2, 3, 4, 5, 6, 7}) {
        // Time 32 lies beyond the longest time that nearestTime gives; the layout still has to
        // report it as the pattern holds it.
        for (const int time : {1, 2, 17, 31, 32}) {
            QTest::addRow("mode %d, time %d", mode, time) << mode << time;
        }
    }
}

void TestTimelineLayout::blocksAreThePlayersSteps()
{
    QFETCH(int, mode);
    QFETCH(int, time);
    // The step under test among others of every length, on LED3, so that its start is a sum of
    // mixed lengths; LED1 stays cleared.
    PatternBytes pattern = uniform(0, 1);
    // Goes through modes 0 to 5 and times 1 to 32: step 3 gets mode 15 mod 6 = 3 and time 1 + 21 =
    // 22.
    for (int step = 0; step < 64; ++step) {
        setStep(pattern, step, 2, (step * 5) % 6, 1 + (step * 7) % 32);
    }
    setStep(pattern, 40, 2, mode, time);
    TimelineLayout layout;
    layout.setPattern(pattern);

    const mirelo::TimelineBlock& block = layout.block(2, 40);
    QCOMPARE(block.step, 40);
    QCOMPARE(block.mode, mode);
    QCOMPARE(block.time, time);
    QCOMPARE(block.seconds, PatternPlayer::stepSeconds(mode, time));
    double start = 0;
    // Summed from the pattern bytes, so the expected start does not come from the layout. QCOMPARE
    // allows doubles a small tolerance, which takes up the rounding of the sum.
    for (int step = 0; step < 40; ++step) {
        const quint8 b = pattern[static_cast<std::size_t>(mirelo::patternIndex(step, 2))];
        start += PatternPlayer::stepSeconds(mirelo::patternMode(b), mirelo::patternTime(b));
    }
    QCOMPARE(block.start, start);

    // The loops are the player's.
    mirelo::test::HandClock clock;
    PatternPlayer player(clock);
    player.setPattern(pattern);
    for (int lane = 0; lane < 4; ++lane) {
        QCOMPARE(layout.loopSeconds(lane), player.loopSeconds(lane));
    }
    // LED3 is the longest lane: the others have 64 steps of the shortest length, 15/31 s, about 31
    // s in all.
    QCOMPARE(layout.axisSeconds(), player.loopSeconds(2));
}

void TestTimelineLayout::blocksMeetOnPixelsWithoutGaps()
{
    PatternBytes pattern{};
    for (int step = 0; step < 64; ++step) {
        setStep(pattern, step, 0, step % 6, 1 + step % 31);
    }
    TimelineLayout layout;
    layout.setPattern(pattern);
    for (const double pps : {0.4, 3.7, 29.0, 400.0}) {
        mirelo::TimelineScale scale;
        scale.pixelsPerSecond = pps;
        scale.left = 52;
        scale.firstSecond = 1.25;
        for (int step = 0; step < 63; ++step) {
            const mirelo::TimelineBlock& block = layout.block(0, step);
            // Step 0 at 29 pixels a second: 52 + (0 − 1.25) × 29 = 15.75, so pixel 16. It ends
            // after 15/31 s, at 29.78, so pixel 30, where step 1 has to start. Rounding widths
            // instead of edges would leave gaps or overlaps.
            QCOMPARE(scale.x(block.start),
                     static_cast<int>(std::lround(52 + (block.start - 1.25) * pps)));
            QCOMPARE(scale.x(block.end()), scale.x(layout.block(0, step + 1).start));
        }
        QCOMPARE(scale.secondsAt(scale.exactX(7.5)), 7.5);
    }
}

void TestTimelineLayout::shorterLanesRepeatAlongTheLongestLoop()
{
    // LED1: 64 × 15/31 s (30.97 s); LED2: 64 × 2 s (128 s); LED3: 64 × 1 s; LED4 as LED2.
    PatternBytes pattern = uniform(0, 1);
    for (int step = 0; step < 64; ++step) {
        setStep(pattern, step, 1, 4, 17);
        setStep(pattern, step, 2, 3, 17);
        setStep(pattern, step, 3, 5, 17);
    }
    TimelineLayout layout;
    layout.setPattern(pattern);
    QCOMPARE(layout.axisSeconds(), 128.0);
    QCOMPARE(layout.roundCount(0), 5); // 4.13 rounds: the fifth is cut at the axis' end
    QCOMPARE(layout.roundCount(1), 1);
    QCOMPARE(layout.roundCount(2), 2); // exactly two
    QCOMPARE(layout.roundCount(3), 1);
    // Round 1 is the second pass, so its step 0 starts one whole loop in, and LED3's step 10 there
    // is at 64 + 10 s.
    QCOMPARE(layout.startOf({0, 0, 1}), 64 * 15.0 / 31);
    QCOMPARE(layout.startOf({2, 10, 1}), 74.0);
    QCOMPARE(layout.endOf({2, 63, 1}), 128.0);

    // A lane that is the longest alone is drawn once, whatever the others.
    layout.setPattern(uniform(0, 1));
    for (int lane = 0; lane < 4; ++lane) {
        QCOMPARE(layout.roundCount(lane), 1);
    }
}

void TestTimelineLayout::placesAndStepsAtMoments_data()
{
    QTest::addColumn<int>("lane");
    QTest::addColumn<double>("seconds");
    // Where this is false no place is expected, and the row's step and round are not compared.
    QTest::addColumn<bool>("onAxis");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("round");
    // LED1 1 s steps (64 s), LED2 2 s steps (128 s).
    QTest::newRow("the start") << 0 << 0.0 << true << 0 << 0;
    QTest::newRow("inside a step") << 0 << 10.5 << true << 10 << 0;
    QTest::newRow("a step's end belongs to the next") << 0 << 11.0 << true << 11 << 0;
    QTest::newRow("the last step of the first round") << 0 << 63.99 << true << 63 << 0;
    QTest::newRow("in the repeat") << 0 << 64.5 << true << 0 << 1;
    QTest::newRow("the longest lane") << 1 << 127.0 << true << 63 << 0;
    // Like a step, the axis takes in its start but not its end.
    QTest::newRow("the axis' end") << 1 << 128.0 << false << 0 << 0;
    QTest::newRow("before the start") << 0 << -0.1 << false << 0 << 0;
}

void TestTimelineLayout::placesAndStepsAtMoments()
{
    QFETCH(int, lane);
    QFETCH(double, seconds);
    QFETCH(bool, onAxis);
    QFETCH(int, step);
    QFETCH(int, round);
    PatternBytes pattern{};
    for (int s = 0; s < 64; ++s) {
        setStep(pattern, s, 0, 1, 17);
        setStep(pattern, s, 1, 4, 17);
        setStep(pattern, s, 2, 1, 17);
        setStep(pattern, s, 3, 1, 17);
    }
    TimelineLayout layout;
    layout.setPattern(pattern);
    const std::optional<TimelinePlace> place = layout.placeAt(lane, seconds);
    QCOMPARE(place.has_value(), onAxis);
    if (onAxis) {
        // The parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(*place, (TimelinePlace{lane, step, round}));
        QCOMPARE(layout.stepAt(lane, seconds), step);
    }
}

void TestTimelineLayout::nearestTimeSnapsToTheModesLengths_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("time");
    QTest::newRow("nothing: the shortest") << 0 << 0.0 << 1;
    QTest::newRow("far beyond: the longest") << 4 << 1000.0 << 31;
    QTest::newRow("1 s in mode 1 is time 17") << 1 << 1.0 << 17;
    QTest::newRow("1 s in mode 4 is time 2") << 4 << 1.0 << 2;
    // A time in mode 3 lasts 15 / (32 − time) s, so 17 is 1 s and 18 is 1.07 s. Halfway is 1.036
    // s: 1.03 goes down and 1.04 goes up.
    QTest::newRow("1.03 s in mode 3 is still 17") << 3 << 1.03 << 17;
    QTest::newRow("1.04 s in mode 3 is 18 (1.07 s)") << 3 << 1.04 << 18;
    QTest::newRow("mode 5 as mode 4") << 5 << 2.0 << 17;
    QTest::newRow("modes 6 and 7 as modes 0 to 3") << 7 << 15.0 << 31;
}

void TestTimelineLayout::nearestTimeSnapsToTheModesLengths()
{
    QFETCH(int, mode);
    QFETCH(double, seconds);
    QFETCH(int, time);
    QCOMPARE(TimelineLayout::nearestTime(mode, seconds), time);
    // Every length a time gives comes back to that time.
    for (int t = 1; t <= 31; ++t) {
        QCOMPARE(TimelineLayout::nearestTime(mode, PatternPlayer::stepSeconds(mode, t)), t);
    }
}

void TestTimelineLayout::playheadsGoOnIntoTheRepeatAndComeBack()
{
    // LED1 loops in 48 s (1 s and 0.5 s steps by turns), LED2 in 128 s.
    PatternBytes pattern{};
    for (int step = 0; step < 64; ++step) {
        setStep(pattern, step, 0, 1, step % 2 ? 2 : 17);
        setStep(pattern, step, 1, 4, 17);
        setStep(pattern, step, 2, 4, 17);
        setStep(pattern, step, 3, 4, 17);
    }
    TimelineLayout layout;
    layout.setPattern(pattern);
    QCOMPARE(layout.block(0, 1).seconds, 0.5);
    mirelo::TimelinePlayheads heads;
    // Five pairs of 1.5 s come before step 10, so the playhead is at 7.5 + 0.25 s.
    heads.follow(layout, 0, 10, 0.25);
    QCOMPARE(heads.seconds(0), 7.75);
    QCOMPARE(heads.round(0), 0);
    // Wrapped: on into the first repeat, then the second.
    heads.follow(layout, 0, 63, 0.25);
    // No round is passed in: a step lower than the lane's last one counts as a wrap. One loop is
    // 48 s, so 0.5 s into step 0 is 48.5 s.
    heads.follow(layout, 0, 0, 0.5);
    QCOMPARE(heads.round(0), 1);
    QCOMPARE(heads.seconds(0), 48.5);
    heads.follow(layout, 0, 40, 0);
    heads.follow(layout, 0, 3, 0);
    QCOMPARE(heads.round(0), 2);
    QCOMPARE(heads.seconds(0), 98.5);
    // Where the second repeat passes the axis' end (96 + 33 s of 128), back to the first round.
    heads.follow(layout, 0, 44, 0);
    QCOMPARE(heads.round(0), 0);
    QCOMPARE(heads.seconds(0), 33.0);
    heads.follow(layout, 0, 21, 0);
    // Step 21 is lower than 44, so the lane wraps again: 48 + 16 s.
    QCOMPARE(heads.round(0), 1);
    QCOMPARE(heads.seconds(0), 64.0);
    // Past a block's end (a drag shows a shorter one) it waits at that end.
    heads.follow(layout, 0, 21, 5);
    // The block is 0.5 s long, so 5 s into it is held at 64 + 0.5 s.
    QCOMPARE(heads.seconds(0), 64.5);
    heads.restart();
    QCOMPARE(heads.round(0), 0);
    QCOMPARE(heads.seconds(0), 0.0);
}

void TestTimelineLayout::tickSpacing_data()
{
    QTest::addColumn<double>("pixelsPerSecond");
    QTest::addColumn<double>("seconds");
    QTest::newRow("close: a fifth") << 400.0 << 0.2;
    QTest::newRow("29 px a second: 2 s") << 29.0 << 2.0;
    QTest::newRow("3.5 px a second: 20 s") << 3.5 << 20.0;
    QTest::newRow("1.4 px a second: a minute") << 1.4 << 60.0;
    QTest::newRow("a long loop fitted: 5 minutes") << 0.2 << 300.0;
}

void TestTimelineLayout::tickSpacing()
{
    QFETCH(double, pixelsPerSecond);
    QFETCH(double, seconds);
    // In each row the expected seconds cover at least the 50 pixels asked for: at 29 pixels a
    // second 2 s are 58 pixels, while 1 s would be 29.
    QCOMPARE(mirelo::timelineTickSeconds(pixelsPerSecond, 50), seconds);
}

MIRELO_TEST_MAIN_CORE(TestTimelineLayout)
#include "test_timelinelayout.moc"
