#include "pattern.h"
#include "patternplayer.h"
#include "handclock.h"
#include "testmain.h"

#include <cmath>
#include <limits>

using mirelo::PatternBytes;
using mirelo::PatternPlayer;

namespace {

// Positions are sums of step lengths such as 30/7: equal to well within a nanosecond.
constexpr double tolerance = 1e-9;

#define COMPARE_NEAR(actual, expected)                                                             \
    do {                                                                                           \
        const double a_ = (actual);                                                                \
        const double e_ = (expected);                                                              \
        if (!(std::abs(a_ - e_) <= tolerance)) {                                                   \
            QFAIL(qPrintable(QStringLiteral("%1 is %2, expected %3")                               \
                                 .arg(QStringLiteral(#actual))                                     \
                                 .arg(a_, 0, 'g', 17)                                              \
                                 .arg(e_, 0, 'g', 17)));                                           \
        }                                                                                          \
    } while (false)

using mirelo::test::HandClock;

// A player on a clock of its own.
struct Rig
{
    explicit Rig(const PatternBytes& pattern) { player.setPattern(pattern); }

    // Lets `seconds` pass on the clock and brings the player up to it.
    void play(double seconds)
    {
        clock.advance(seconds);
        player.update();
    }
    mirelo::LedPlayState led(int n) const { return player.led(n); }

    HandClock clock;
    PatternPlayer player{clock};
};

// Every step of every LED the same byte.
PatternBytes uniform(int mode, int time)
{
    PatternBytes pattern{};
    pattern.fill(mirelo::patternByte(mode, time));
    return pattern;
}

void setStep(PatternBytes& pattern, int step, int led, int mode, int time)
{
    pattern[static_cast<std::size_t>(mirelo::patternIndex(step, led))] =
        mirelo::patternByte(mode, time);
}

// Every step of one LED the same byte.
void setLed(PatternBytes& pattern, int led, int mode, int time)
{
    for (int step = 0; step < 64; ++step) {
        setStep(pattern, step, led, mode, time);
    }
}

} // namespace

class TestPatternPlayer : public QObject
{
    Q_OBJECT

private slots:
    void stepLengths_data();
    void stepLengths();
    void brightnessThroughAStep_data();
    void brightnessThroughAStep();
    void stepsFollowInOrderAndWrap();
    void ledsRunIndependently();
    void loopLengths();
    void longGapsLandWhereShortStepsDo();
    void speedScalesAllButMode5_data();
    void speedScalesAllButMode5();
    void speedChangeKeepsPositions();
    void editKeepsStepAndShare();
    void pausedLedsStayAndStepOnByHand();
    void suspendedTimeStandsStill();
    void restartGoesToTheStartOfStep1();
    void timeToNextStep();
    void badInputsMoveNothing();
};

void TestPatternPlayer::stepLengths_data()
{
    QTest::addColumn<int>("time");
    QTest::addColumn<double>("pulseSeconds"); // modes 4 and 5

    // 30 / (32 - time): the time legend's 1 s for time 1 and 30 s for time 31, rounded.
    const double expected[] = {
        30.0 / 31, 1.0,       30.0 / 29, 30.0 / 28, 30.0 / 27, 30.0 / 26, 30.0 / 25, 30.0 / 24,
        30.0 / 23, 30.0 / 22, 30.0 / 21, 30.0 / 20, 30.0 / 19, 30.0 / 18, 30.0 / 17, 30.0 / 16,
        2.0,       30.0 / 14, 30.0 / 13, 2.5,       30.0 / 11, 3.0,       30.0 / 9,  3.75,
        30.0 / 7,  5.0,       6.0,       7.5,       10.0,      15.0,      30.0,      30.0};
    static_assert(std::size(expected) == 32);
    for (int time = 1; time <= 32; ++time) {
        const char* note = time == 32 ? " (stored 0, as long as 31)" : "";
        QTest::addRow("time %d%s", time, note) << time << expected[time - 1];
    }
}

void TestPatternPlayer::stepLengths()
{
    QFETCH(int, time);
    QFETCH(double, pulseSeconds);
    COMPARE_NEAR(PatternPlayer::stepSeconds(4, time), pulseSeconds);
    COMPARE_NEAR(PatternPlayer::stepSeconds(5, time), pulseSeconds);
    for (const int mode : {0, 1, 2, 3, 6, 7}) {
        COMPARE_NEAR(PatternPlayer::stepSeconds(mode, time), pulseSeconds / 2);
    }
    // The player reads the same length out of the byte, and its step lasts exactly that long.
    Rig rig(uniform(4, time));
    COMPARE_NEAR(rig.led(0).stepSeconds, pulseSeconds);
    QCOMPARE(rig.led(0).time, time);
    // The clock counts whole nanoseconds.
    rig.play(pulseSeconds - 1e-6);
    QCOMPARE(rig.led(0).step, 0);
    rig.play(2e-6);
    QCOMPARE(rig.led(0).step, 1);
}

void TestPatternPlayer::brightnessThroughAStep_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("atStart");
    QTest::addColumn<double>("atQuarter");
    QTest::addColumn<double>("atMiddle");
    QTest::addColumn<double>("nearEnd"); // 1/16 of the step before its end
    QTest::addColumn<double>("atEnd");
    QTest::addColumn<bool>("unknown");
    QTest::addColumn<bool>("steady"); // one light for the whole step

    QTest::newRow("0 stays off") << 0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << false << true;
    QTest::newRow("1 rises") << 1 << 0.0 << 0.25 << 0.5 << 0.9375 << 1.0 << false << false;
    QTest::newRow("2 falls") << 2 << 1.0 << 0.75 << 0.5 << 0.0625 << 0.0 << false << false;
    QTest::newRow("3 stays on") << 3 << 1.0 << 1.0 << 1.0 << 1.0 << 1.0 << false << true;
    QTest::newRow("4 rises and falls") << 4 << 0.0 << 0.5 << 1.0 << 0.125 << 0.0 << false << false;
    QTest::newRow("5 rises and falls") << 5 << 0.0 << 0.5 << 1.0 << 0.125 << 0.0 << false << false;
    QTest::newRow("6 unknown, off") << 6 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << true << true;
    QTest::newRow("7 unknown, off") << 7 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << true << true;
}

void TestPatternPlayer::brightnessThroughAStep()
{
    QFETCH(int, mode);
    QFETCH(double, atStart);
    QFETCH(double, atQuarter);
    QFETCH(double, atMiddle);
    QFETCH(double, nearEnd);
    QFETCH(double, atEnd);
    QFETCH(bool, unknown);
    QFETCH(bool, steady);

    // Time 17: 2 s for modes 4 and 5, 1 s for the others; a 1/16 of either is exact.
    Rig rig(uniform(mode, 17));
    const double length = PatternPlayer::stepSeconds(mode, 17);
    QCOMPARE(rig.led(0).unknownMode, unknown);
    QCOMPARE(rig.player.isSteady(), steady);
    COMPARE_NEAR(rig.led(0).brightness, atStart);
    rig.play(length / 4);
    COMPARE_NEAR(rig.led(0).secondsIntoStep, length / 4);
    COMPARE_NEAR(rig.led(0).brightness, atQuarter);
    rig.play(length / 4);
    COMPARE_NEAR(rig.led(0).brightness, atMiddle);
    rig.play(length * 7 / 16);
    COMPARE_NEAR(rig.led(0).brightness, nearEnd);
    QCOMPARE(rig.led(0).step, 0);

    // The very end of the step, where the next one begins with its own start.
    COMPARE_NEAR(PatternPlayer::brightness(mode, length, length), atEnd);
    rig.play(length / 16);
    QCOMPARE(rig.led(0).step, 1);
    COMPARE_NEAR(rig.led(0).brightness, atStart);
}

void TestPatternPlayer::stepsFollowInOrderAndWrap()
{
    // Mode 3, time 2: every step lasts exactly 0.5 s; step 11 is mode 4, time 17 (2 s).
    PatternBytes pattern = uniform(3, 2);
    setStep(pattern, 10, 0, 4, 17);
    Rig rig(pattern);

    QCOMPARE(rig.led(0).step, 0);
    rig.play(0.5);
    QCOMPARE(rig.led(0).step, 1);
    COMPARE_NEAR(rig.led(0).secondsIntoStep, 0);
    rig.play(9 * 0.5 + 1.5);
    QCOMPARE(rig.led(0).step, 10);
    QCOMPARE(rig.led(0).mode, 4);
    COMPARE_NEAR(rig.led(0).secondsIntoStep, 1.5);
    rig.play(0.5 + 52 * 0.5 + 0.25);
    QCOMPARE(rig.led(0).step, 63);
    COMPARE_NEAR(rig.led(0).secondsIntoStep, 0.25);
    // After step 64, step 1 again.
    rig.play(0.25);
    QCOMPARE(rig.led(0).step, 0);
    COMPARE_NEAR(rig.led(0).secondsIntoStep, 0);
    // A second loop takes as long as the first: 63 x 0.5 s + 2 s.
    rig.play(33.5 - 0.125);
    QCOMPARE(rig.led(0).step, 63);
    rig.play(0.125);
    QCOMPARE(rig.led(0).step, 0);
}

void TestPatternPlayer::ledsRunIndependently()
{
    PatternBytes pattern = uniform(3, 2); // LED1: 0.5 s steps
    setLed(pattern, 1, 4, 2);             // LED2: 1 s
    setLed(pattern, 2, 0, 22);            // LED3: 1.5 s
    setLed(pattern, 3, 5, 31);            // LED4: 30 s
    Rig rig(pattern);
    rig.play(3.25);
    QCOMPARE(rig.led(0).step, 6);
    QCOMPARE(rig.led(1).step, 3);
    QCOMPARE(rig.led(2).step, 2);
    QCOMPARE(rig.led(3).step, 0);
    COMPARE_NEAR(rig.led(0).secondsIntoStep, 0.25);
    COMPARE_NEAR(rig.led(1).secondsIntoStep, 0.25);
    COMPARE_NEAR(rig.led(2).secondsIntoStep, 0.25);
    COMPARE_NEAR(rig.led(3).secondsIntoStep, 3.25);
    // LED1 wraps after 32 s while the others go on.
    rig.play(32);
    QCOMPARE(rig.led(0).step, 6);
    QCOMPARE(rig.led(1).step, 35);
    QCOMPARE(rig.led(2).step, 23);
    QCOMPARE(rig.led(3).step, 1);
}

void TestPatternPlayer::loopLengths()
{
    PatternBytes pattern = uniform(4, 31); // LED1: 64 x 30 s
    setLed(pattern, 1, 0, 2);              // LED2: 64 x 0.5 s
    for (int step = 0; step < 64; ++step) {
        // LED3: 2 s and 1.5 s by turns.
        setStep(pattern, step, 2, step % 2 ? 3 : 4, step % 2 ? 22 : 17);
        // LED4: a stored time of 0 (byte 0x00), as long as time 31: 15 s for mode 0.
        pattern[static_cast<std::size_t>(mirelo::patternIndex(step, 3))] = 0x00;
    }
    Rig rig(pattern);
    COMPARE_NEAR(rig.player.loopSeconds(0), 1920);
    COMPARE_NEAR(rig.player.loopSeconds(1), 32);
    COMPARE_NEAR(rig.player.loopSeconds(2), 112);
    COMPARE_NEAR(rig.player.loopSeconds(3), 960);
    QCOMPARE(rig.led(3).time, 32);

    // The loop's length is the kit's: the preview's speed does not change it.
    rig.player.setSpeed(4);
    COMPARE_NEAR(rig.player.loopSeconds(1), 32);
    // One loop of LED2 at x4 is 8 s on the clock.
    rig.play(8 - 0.0625);
    QCOMPARE(rig.led(1).step, 63);
    rig.play(0.0625);
    QCOMPARE(rig.led(1).step, 0);

    // A cleared table: mode 0, time 1 everywhere, 64 x 15/31 s.
    COMPARE_NEAR(Rig(uniform(0, 1)).player.loopSeconds(0), 64 * 15.0 / 31);
}

void TestPatternPlayer::longGapsLandWhereShortStepsDo()
{
    // Mixed lengths, so that a gap of whole loops and a part tests the shortcut over loops.
    PatternBytes pattern{};
    for (int step = 0; step < 64; ++step) {
        for (int led = 0; led < 4; ++led) {
            setStep(pattern, step, led, (step + led) % 6, 1 + (step * 7 + led * 3) % 31);
        }
    }
    Rig once(pattern);
    Rig inFrames(pattern);
    once.player.setSpeed(2);
    inFrames.player.setSpeed(2);
    // Over two loops of LED1 at x2, in frames of 1/32 s, which the clock counts exactly.
    const int frames = static_cast<int>(std::ceil((once.player.loopSeconds(0) + 17.3) * 32));
    once.play(frames / 32.0);
    for (int i = 0; i < frames; ++i) {
        inFrames.play(1 / 32.0);
    }
    for (int led = 0; led < 4; ++led) {
        QCOMPARE(once.led(led).step, inFrames.led(led).step);
        QVERIFY(std::abs(once.led(led).secondsIntoStep - inFrames.led(led).secondsIntoStep) < 1e-6);
    }
}

void TestPatternPlayer::speedScalesAllButMode5_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("intoStep"); // after 0.25 s on the clock, in seconds of the kit

    // Time 17: 1 s steps for modes 0 to 3, 2 s for modes 4 and 5.
    for (const int mode : {0, 1, 2, 3, 4, 6, 7}) {
        QTest::addRow("mode %d at x2", mode) << mode << 2.0 << 0.5;
        QTest::addRow("mode %d at x0.25", mode) << mode << 0.25 << 0.0625;
    }
    QTest::newRow("mode 2 at x0.5") << 2 << 0.5 << 0.125;
    QTest::newRow("mode 4 at x4") << 4 << 4.0 << 1.0;
    QTest::newRow("mode 1 at x1") << 1 << 1.0 << 0.25;
    QTest::newRow("mode 5 at x4 keeps the kit's pace") << 5 << 4.0 << 0.25;
    QTest::newRow("mode 5 at x2 keeps the kit's pace") << 5 << 2.0 << 0.25;
    QTest::newRow("mode 5 at x0.25 keeps the kit's pace") << 5 << 0.25 << 0.25;
}

void TestPatternPlayer::speedScalesAllButMode5()
{
    QFETCH(int, mode);
    QFETCH(double, speed);
    QFETCH(double, intoStep);

    Rig rig(uniform(mode, 17));
    rig.player.setSpeed(speed);
    QCOMPARE(rig.player.speed(), speed);
    rig.play(0.25);
    QCOMPARE(rig.led(0).step, 0);
    COMPARE_NEAR(rig.led(0).secondsIntoStep, intoStep);
    COMPARE_NEAR(rig.led(0).brightness,
                 PatternPlayer::brightness(mode, intoStep, PatternPlayer::stepSeconds(mode, 17)));
}

void TestPatternPlayer::speedChangeKeepsPositions()
{
    // LED1 mode 4 (follows the speed), LED2 mode 5 (does not), both 2 s steps.
    PatternBytes pattern = uniform(4, 17);
    setLed(pattern, 1, 5, 17);
    Rig rig(pattern);
    rig.play(0.5);
    const double brightness = rig.led(0).brightness;
    rig.clock.advance(0.25); // not yet seen by the player: it counts at the old speed
    rig.player.setSpeed(4);
    COMPARE_NEAR(rig.led(0).secondsIntoStep, 0.75);
    QVERIFY(rig.led(0).brightness > brightness);
    COMPARE_NEAR(rig.led(1).secondsIntoStep, 0.75);
    rig.play(0.25);
    COMPARE_NEAR(rig.led(0).secondsIntoStep, 1.75);
    COMPARE_NEAR(rig.led(1).secondsIntoStep, 1.0);
    // Across the end of the step at the new pace: 0.0625 s finishes it, 0.1875 s more is 0.75 s
    // into the next one.
    rig.play(0.25);
    QCOMPARE(rig.led(0).step, 1);
    COMPARE_NEAR(rig.led(0).secondsIntoStep, 0.75);
    rig.player.setSpeed(0.5);
    rig.play(0.5);
    COMPARE_NEAR(rig.led(0).secondsIntoStep, 1.0);
    // 0.75 + 0.25 + 0.25 + 0.5 = 1.75 s of LED2's 2 s.
    QCOMPARE(rig.led(1).step, 0);
    COMPARE_NEAR(rig.led(1).secondsIntoStep, 1.75);
}

void TestPatternPlayer::editKeepsStepAndShare()
{
    Rig rig(uniform(1, 17)); // 1 s steps
    rig.play(3.25);
    QCOMPARE(rig.led(0).step, 3);
    COMPARE_NEAR(rig.led(0).brightness, 0.25);
    // Step 4 becomes 2 s long: the same quarter of it, now 0.5 s in.
    PatternBytes edited = rig.player.pattern();
    setStep(edited, 3, 0, 4, 17);
    rig.player.setPattern(edited);
    QCOMPARE(rig.led(0).step, 3);
    QCOMPARE(rig.led(0).mode, 4);
    QCOMPARE(rig.led(0).time, 17);
    COMPARE_NEAR(rig.led(0).secondsIntoStep, 0.5);
    COMPARE_NEAR(rig.led(0).brightness, 0.5);
    // and it lasts its new length: 1.5 s more to its end.
    rig.play(1.5 - 0.0625);
    QCOMPARE(rig.led(0).step, 3);
    rig.play(0.0625);
    QCOMPARE(rig.led(0).step, 4);
}

void TestPatternPlayer::pausedLedsStayAndStepOnByHand()
{
    PatternBytes pattern = uniform(2, 17);
    setStep(pattern, 0, 2, 4, 31);
    Rig rig(pattern);
    rig.play(0.5);
    rig.player.setPlaying(false);
    QVERIFY(!rig.player.isRunning());
    rig.play(100);
    QCOMPARE(rig.led(0).step, 0);
    COMPARE_NEAR(rig.led(0).secondsIntoStep, 0.5);
    QCOMPARE(rig.player.secondsToNextStep(), std::numeric_limits<double>::infinity());

    // Every LED to the start of its next step, whatever its length.
    rig.player.stepForward();
    for (int led = 0; led < 4; ++led) {
        QCOMPARE(rig.led(led).step, 1);
        COMPARE_NEAR(rig.led(led).secondsIntoStep, 0);
        COMPARE_NEAR(rig.led(led).brightness, 1);
    }
    for (int i = 0; i < 62; ++i) {
        rig.player.stepForward();
    }
    QCOMPARE(rig.led(3).step, 63);
    rig.player.stepForward();
    QCOMPARE(rig.led(3).step, 0);

    // Playing again goes on from there: the paused time does not count.
    rig.player.setPlaying(true);
    rig.play(0.5);
    QCOMPARE(rig.led(0).step, 0);
    COMPARE_NEAR(rig.led(0).secondsIntoStep, 0.5);
}

void TestPatternPlayer::suspendedTimeStandsStill()
{
    Rig rig(uniform(1, 17));
    rig.play(0.25);
    rig.player.setSuspended(true);
    rig.play(5);
    COMPARE_NEAR(rig.led(0).secondsIntoStep, 0.25);
    QCOMPARE(rig.led(0).step, 0);
    // A pause made while suspended still holds when it ends.
    rig.player.setPlaying(false);
    rig.player.setSuspended(false);
    rig.play(5);
    COMPARE_NEAR(rig.led(0).secondsIntoStep, 0.25);
    rig.player.setPlaying(true);
    rig.play(0.5);
    COMPARE_NEAR(rig.led(0).secondsIntoStep, 0.75);
}

void TestPatternPlayer::restartGoesToTheStartOfStep1()
{
    PatternBytes pattern = uniform(1, 17);
    setStep(pattern, 0, 1, 3, 25);
    Rig rig(pattern);
    rig.play(70.7);
    rig.player.restart();
    for (int led = 0; led < 4; ++led) {
        QCOMPARE(rig.led(led).step, 0);
        COMPARE_NEAR(rig.led(led).secondsIntoStep, 0);
    }
    COMPARE_NEAR(rig.led(0).brightness, 0);
    COMPARE_NEAR(rig.led(1).brightness, 1);
    QVERIFY(rig.player.isPlaying());
    rig.play(0.25);
    COMPARE_NEAR(rig.led(0).secondsIntoStep, 0.25);
}

void TestPatternPlayer::timeToNextStep()
{
    PatternBytes pattern = uniform(4, 31); // 30 s
    setLed(pattern, 2, 5, 29);             // 10 s, at the kit's pace
    Rig rig(pattern);
    COMPARE_NEAR(rig.player.secondsToNextStep(), 10);
    rig.player.setSpeed(4); // LED1 now 7.5 s
    rig.play(1);
    COMPARE_NEAR(rig.player.secondsToNextStep(), 6.5);
    rig.play(6);
    COMPARE_NEAR(rig.player.secondsToNextStep(), 0.5);
    rig.player.setSuspended(true);
    QCOMPARE(rig.player.secondsToNextStep(), std::numeric_limits<double>::infinity());
}

void TestPatternPlayer::badInputsMoveNothing()
{
    Rig rig(uniform(1, 17));
    rig.play(0.25);
    // A clock that goes back (it never should) moves nothing, and nothing jumps afterwards.
    rig.play(-10);
    COMPARE_NEAR(rig.led(0).secondsIntoStep, 0.25);
    rig.play(0.25);
    COMPARE_NEAR(rig.led(0).secondsIntoStep, 0.5);

    rig.player.setSpeed(0.01);
    QCOMPARE(rig.player.speed(), PatternPlayer::slowestSpeed);
    rig.player.setSpeed(100);
    QCOMPARE(rig.player.speed(), PatternPlayer::fastestSpeed);
    rig.player.setSpeed(std::nan(""));
    QCOMPARE(rig.player.speed(), PatternPlayer::fastestSpeed);
    // An LED number out of range reads the nearest LED rather than beyond the pattern.
    QCOMPARE(rig.led(7).step, rig.led(3).step);
    QCOMPARE(rig.led(-1).step, rig.led(0).step);
}

MIRELO_TEST_MAIN_CORE(TestPatternPlayer)
#include "test_patternplayer.moc"
