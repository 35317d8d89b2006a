/*
 * Checks an animation that moves three brightness levels by 32 a tick: one rises and wraps, one
 * falls and starts over, one climbs and falls by turns. The expected runs are written out tick by
 * tick and compared with what repeated step() calls yield from a fresh object. A longer run then
 * checks the ranges and cycle lengths, and the last test checks how a level becomes a colour.
 */
#include "modeanimation.h"
#include "testmain.h"

#include <functional>

using mirelo::ModeAnimation;

class TestModeAnimation : public QObject
{
    Q_OBJECT
private slots:
    void creationValues();
    void sequences_data();
    void sequences();
    void longRunStaysInRange();
    void pulseTurnsAtTopAndBottom();
    void levelColour_data();
    void levelColour();
};

void TestModeAnimation::creationValues()
{
    const ModeAnimation fresh;
    QCOMPARE(fresh.riseLevel, 0);
    // The falling level starts one above the 255 it later restarts from, so its first round
    // differs from the later ones: 224 down to 32, then 223 down to 31.
    QCOMPARE(fresh.fallLevel, 256);
    QCOMPARE(fresh.pulseLevel, 0);
    QCOMPARE(fresh.pulseFalling, false);
}

using Level = std::function<int(const ModeAnimation&)>;
// Lets Qt's meta-type system carry the function type, which the "level" data column and QFETCH
// need.
Q_DECLARE_METATYPE(Level)

void TestModeAnimation::sequences_data()
{
    QTest::addColumn<Level>("level");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("led(1) rises in eight ticks and wraps to 0, twice")
        << Level([](const ModeAnimation& a) { return int(a.riseLevel); })
        << QList<int>{32, 64, 96, 128, 160, 192, 224, 0, 32, 64, 96, 128, 160, 192, 224, 0, 32};
    // The first round ends with 32 - 32 = 0 and later ones with 31 - 32 = -1; both show as 255, so
    // the list never holds 0.
    QTest::newRow("led(2) falls from 224, then repeats 255 down to 31, never 0")
        << Level([](const ModeAnimation& a) { return int(a.fallLevel); })
        << QList<int>{224, 192, 160, 128, 96,  64,  32,  255, 223, 191, 159, 127,
                      95,  63,  31,  255, 223, 191, 159, 127, 95,  63,  31,  255};
    QTest::newRow("led(4) climbs to 224, falls to 0, in fourteen ticks, twice")
        << Level([](const ModeAnimation& a) { return int(a.pulseLevel); })
        << QList<int>{32, 64, 96,  128, 160, 192, 224, 192, 160, 128, 96, 64, 32, 0, 32,
                      64, 96, 128, 160, 192, 224, 192, 160, 128, 96,  64, 32, 0,  32};
}

void TestModeAnimation::sequences()
{
    QFETCH(Level, level);
    QFETCH(QList<int>, expected);
    ModeAnimation animation;
    QList<int> seen;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        animation.step();
        // Sampled after the step, so the first expected entry is the level after one tick, not the
        // starting level.
        seen.append(level(animation));
    }
    QCOMPARE(seen, expected);
}

void TestModeAnimation::longRunStaysInRange()
{
    // An hour of ticks: the falling sample never goes black, nothing leaves 0 to 255, and the
    // cycles keep their lengths (8 and 14 ticks, and 8 after the falling sample's first round).
    ModeAnimation animation;
    // Holds starting values until tick 8; the comparison below first reads it at tick 24.
    ModeAnimation atTick8;
    ModeAnimation atTick14;
    for (int tick = 1; tick <= 3600 * 3; ++tick) {
        animation.step();
        QVERIFY2(animation.fallLevel > 0 && animation.fallLevel <= 255,
                 qPrintable(QString::number(tick)));
        QVERIFY(animation.riseLevel >= 0 && animation.riseLevel <= 224);
        QVERIFY(animation.pulseLevel >= 0 && animation.pulseLevel <= 224);
        if (tick == 8) {
            atTick8 = animation;
        }
        // Taken before the comparison further down, so tick 14 compares the copy with itself and
        // tick 28 is the first real check.
        if (tick == 14) {
            atTick14 = animation;
        }
        if (tick > 16 && tick % 8 == 0) {
            QCOMPARE(animation.riseLevel, atTick8.riseLevel);
            QCOMPARE(animation.fallLevel, 255);
        }
        if (tick % 14 == 0) {
            QCOMPARE(animation.pulseLevel, atTick14.pulseLevel);
            QCOMPARE(animation.pulseFalling, atTick14.pulseFalling);
        }
    }
}

void TestModeAnimation::pulseTurnsAtTopAndBottom()
{
    ModeAnimation animation;
    // Six ticks of 32 give 192, one short of the turn.
    for (int i = 0; i < 6; ++i) {
        animation.step();
    }
    QCOMPARE(animation.pulseLevel, 192);
    QVERIFY(!animation.pulseFalling);
    animation.step(); // 224 reaches 223 or more: turns on this very tick
    QCOMPARE(animation.pulseLevel, 224);
    QVERIFY(animation.pulseFalling);
    for (int i = 0; i < 7; ++i) {
        animation.step();
    }
    QCOMPARE(animation.pulseLevel, 0); // 0 or less: turns back on this tick
    QVERIFY(!animation.pulseFalling);
    animation.step();
    QCOMPARE(animation.pulseLevel, 32);
}

void TestModeAnimation::levelColour_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::newRow("0 is black") << 0 << 0 << 0 << 0;
    QTest::newRow("128 is half red") << 128 << 128 << 0 << 0;
    QTest::newRow("255 is full red") << 255 << 255 << 0 << 0;
    // The level is not clamped: 256 has a low byte of 0, which is red, and a 1 in the next byte,
    // which is green. It is also the falling level before its first tick.
    QTest::newRow("256 is the platform value of faint green") << 256 << 0 << 1 << 0;
}

void TestModeAnimation::levelColour()
{
    QFETCH(int, level);
    const mirelo::LevelColour colour = mirelo::levelColour(level);
    QTEST(colour.red, "red");
    QTEST(colour.green, "green");
    QTEST(colour.blue, "blue");
}

MIRELO_TEST_MAIN_CORE(TestModeAnimation)
#include "test_modeanimation.moc"
