/*
 * Checks the functions that turn a range of steps, a choice of LEDs and a few parameters into
 * pattern cells. The chase, breathing and alternate tests build a target from a digit string, call
 * the generator and compare its cells, drawn as text rows, with rows written out by hand. The wave
 * and random tests check properties instead: equal loop lengths, rotation, and draws staying
 * inside the chosen sets. The rest tie the generators to their surroundings, namely the grid
 * texts, the list entries with their parameter values, and the durations shown to the user. Steps
 * and LEDs count from 0 in cells and from 1 in the digit strings and row names.
 */
#include "patterngenerators.h"
#include "patternplayer.h"
#include "pattern.h"
#include "utilities.h"
#include "testmain.h"

#include <cmath>
#include <set>
#include <utility>

using mirelo::BlinkGroups;
using mirelo::ChaseDirection;
using mirelo::GeneratedCells;
using mirelo::GeneratorTarget;

namespace {

// The digits name the LEDs from 1, so "13" sets leds[0] and leds[2]. The bounds are stored as
// given, even when first is above last, which lets a row hand a generator a reversed range.
GeneratorTarget target(int first, int last, const QString& leds)
{
    GeneratorTarget t;
    t.firstStep = first;
    t.lastStep = last;
    for (int led = 0; led < 4; ++led) {
        t.leds[static_cast<std::size_t>(led)] = leds.contains(QString::number(led + 1));
    }
    return t;
}

// Steps first to last, one line each: "mode/time" for LED1 to LED4, "." where no cell was set.
// Fails when a cell lies outside those steps or is set twice.
QStringList render(const GeneratedCells& cells, int first, int last)
{
    // Row 0 stands for step `first`, so the bounds must already be in order: with first above last
    // there would be no rows and every cell would count as outside.
    QList<QStringList> lines;
    for (int s = first; s <= last; ++s) {
        lines << QStringList{".", ".", ".", "."};
    }
    for (const auto& c : cells) {
        // Has to come before the indexing below, which would otherwise reach past the rows or the
        // four slots.
        if (c.step < first || c.step > last || c.led < 0 || c.led > 3) {
            // The message replaces the whole drawing, so the caller's comparison fails and prints
            // which cell was wrong.
            return {QStringLiteral("cell outside: step %1 LED %2").arg(c.step).arg(c.led)};
        }
        // A reference into the row, so the assignment further down changes the drawing itself. A
        // slot that no longer holds "." has been written before.
        QString& slot = lines[c.step - first][c.led];
        if (slot != QLatin1String(".")) {
            return {QStringLiteral("set twice: step %1 LED %2").arg(c.step).arg(c.led)};
        }
        slot = QStringLiteral("%1/%2").arg(c.mode).arg(c.time);
    }
    QStringList out;
    for (const QStringList& l : lines) {
        out << l.join(QLatin1Char(' '));
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first, to get the rows it repeats the test with.
class TestPatternGenerators : public QObject
{
    Q_OBJECT

private slots:
    void chase_data();
    void chase();
    void breathing_data();
    void breathing();
    void breathingWaveKeepsItsShape_data();
    void breathingWaveKeepsItsShape();
    void darkStepsMatchTheBreaths_data();
    void darkStepsMatchTheBreaths();
    void alternate_data();
    void alternate();
    void randomSameSeedSamePattern();
    void randomDrawsFromTheChosenSets_data();
    void randomDrawsFromTheChosenSets();
    void randomCellsOfOneSeedStayTheSame();
    void cellTexts();
    void listEntriesTakeTheirParameters();
    void durationTexts_data();
    void durationTexts();
};

void TestPatternGenerators::chase_data()
{
    QTest::addColumn<GeneratorTarget>("where");
    QTest::addColumn<int>("time");
    QTest::addColumn<bool>("backAndForth");
    QTest::addColumn<QStringList>("expected");

    // The lit LED is the step's place in the range modulo the number of chosen LEDs: places 0 to 4
    // over three LEDs give 0, 1, 2, 0, 1. An unlit chosen LED still gets a cell, mode 0 with the
    // same time, so the lanes stay in step.
    QTest::newRow("forward over LED1 to LED3, steps 1 to 5, time 1")
        << target(0, 4, "123") << 1 << false
        << QStringList{"3/1 0/1 0/1 .", "0/1 3/1 0/1 .", "0/1 0/1 3/1 .", "3/1 0/1 0/1 .",
                       "0/1 3/1 0/1 ."};
    // One round is 2 * (3 - 1) = 4 steps, LED1, LED2, LED3, LED2, and then LED1 again.
    QTest::newRow("back and forth over LED1 to LED3 does not light the ends twice")
        << target(0, 6, "123") << 1 << true
        << QStringList{"3/1 0/1 0/1 .", "0/1 3/1 0/1 .", "0/1 0/1 3/1 .", "0/1 3/1 0/1 .",
                       "3/1 0/1 0/1 .", "0/1 3/1 0/1 .", "0/1 0/1 3/1 ."};
    QTest::newRow("LED2 and LED4 in steps 5 to 8 with time 5: the others untouched")
        << target(4, 7, "24") << 5 << false
        << QStringList{". 3/5 . 0/5", ". 0/5 . 3/5", ". 3/5 . 0/5", ". 0/5 . 3/5"};
    QTest::newRow("back and forth with two LEDs swaps every step")
        << target(10, 13, "14") << 2 << true
        << QStringList{"3/2 . . 0/2", "0/2 . . 3/2", "3/2 . . 0/2", "0/2 . . 3/2"};
    // The edge case of the round's length: 2 * (n - 1) is 0 for a single LED, so there is no round
    // to take a remainder by.
    QTest::newRow("one LED is lit in every step, both ways")
        << target(62, 63, "3") << 31 << true << QStringList{". . 3/31 .", ". . 3/31 ."};
    QTest::newRow("steps given backwards are taken in order")
        << target(2, 0, "12") << 1 << false
        << QStringList{"3/1 0/1 . .", "0/1 3/1 . .", "3/1 0/1 . ."};
    // The limit holds for lit and dark cells alike: 40 becomes 31 in both.
    QTest::newRow("a time above 31 is taken as 31, below 1 as 1")
        << target(0, 0, "12") << 40 << false << QStringList{"3/31 0/31 . ."};
    QTest::newRow("no LED chosen sets nothing")
        << target(0, 1, "") << 1 << false << QStringList{". . . .", ". . . ."};
}

void TestPatternGenerators::chase()
{
    QFETCH(GeneratorTarget, where);
    QFETCH(int, time);
    QFETCH(bool, backAndForth);
    QFETCH(QStringList, expected);
    // Only the drawing uses the ordered bounds. The generator gets `where` as the row gave it, so
    // it has to put a reversed range in order itself.
    const GeneratorTarget t = where.normalized();
    QCOMPARE(render(mirelo::chaseCells(where, time,
                                       backAndForth ? ChaseDirection::BackAndForth
                                                    : ChaseDirection::Forward),
                    t.firstStep, t.lastStep),
             expected);
}

// With a delay of d and n LEDs, a round is d * n steps, of which each LED breathes for d. In the
// five-step row, LED1 breathes at places 0, 1 and 4, and LED2 at place k plays what LED1 plays at
// (k - 2) modulo 5, which gives places 1, 2 and 3.
void TestPatternGenerators::breathing_data()
{
    QTest::addColumn<GeneratorTarget>("where");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QStringList>("expected");

    // Without a delay there are no dark steps: each cell is mode 4 with the time as given.
    QTest::newRow("all four in phase") << target(0, 1, "1234") << 11 << 0
                                       << QStringList{"4/11 4/11 4/11 4/11", "4/11 4/11 4/11 4/11"};
    // Time 12 breathes 1.5 s a step; an off step of time 22 lasts 1.5 s.
    QTest::newRow("LED1, LED3, LED4 each two steps after the one before")
        << target(20, 25, "134") << 12 << 2
        << QStringList{"4/12 . 0/22 0/22", "4/12 . 0/22 0/22", "0/22 . 4/12 0/22",
                       "0/22 . 4/12 0/22", "0/22 . 0/22 4/12", "0/22 . 0/22 4/12"};
    // Five steps are no whole number of rounds of the wave (4 steps): LED2's steps come round
    // from the range's end, and its turn meets LED1's next one in step 2.
    QTest::newRow("the wave goes round the range")
        << target(0, 4, "12") << 30 << 2
        << QStringList{"4/30 0/31 . .", "4/30 4/30 . .", "0/31 4/30 . .", "0/31 4/30 . .",
                       "4/30 0/31 . ."};
    QTest::newRow("a delay as long as the range leaves nothing to shift")
        << target(0, 2, "12") << 1 << 5 << QStringList{"4/1 4/1 . .", "4/1 4/1 . .", "4/1 4/1 . ."};
}

// The rows' bounds go straight to the drawing, so a new row must give its steps in order.
void TestPatternGenerators::breathing()
{
    QFETCH(GeneratorTarget, where);
    QFETCH(int, time);
    QFETCH(int, delay);
    QFETCH(QStringList, expected);
    QCOMPARE(render(mirelo::breathingCells(where, time, delay), where.firstStep, where.lastStep),
             expected);
}

// Three LED sets, three ranges of 64, 32 and 14 steps, five delays and three times make 135 rows.
// They include ranges that are no whole number of rounds, and a delay of 16 that is longer than
// the 14-step range.
void TestPatternGenerators::breathingWaveKeepsItsShape_data()
{
    QTest::addColumn<GeneratorTarget>("where");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("delay");
    for (const char* leds : {"1234", "24", "134"}) {
        for (const auto& [first, last] : {std::pair{0, 63}, std::pair{8, 39}, std::pair{3, 16}}) {
            for (const int delay : {1, 2, 3, 5, 16}) {
                for (const int time : {1, 11, 25}) {
                    // The name carries all the row's values, with steps counted from 1, so a
                    // failure can be traced to its combination.
                    QTest::newRow(qPrintable(QStringLiteral("LEDs %1, steps %2-%3, delay %4, time %5")
                                                 .arg(QLatin1String(leds))
                                                 .arg(first + 1)
                                                 .arg(last + 1)
                                                 .arg(delay)
                                                 .arg(time)))
                        << target(first, last, QLatin1String(leds)) << time << delay;
                }
            }
        }
    }
}

// Every chosen LED plays the first one's steps rotated by its place times the delay, so every
// loop is equally long, in the generator's range and over the whole pattern.
void TestPatternGenerators::breathingWaveKeepsItsShape()
{
    QFETCH(GeneratorTarget, where);
    QFETCH(int, time);
    QFETCH(int, delay);
    const GeneratedCells cells = mirelo::breathingCells(where, time, delay);
    const std::vector<int> leds = where.chosenLeds();
    const int steps = where.stepCount();
    QCOMPARE(cells.size(), std::size_t(steps) * leds.size());
    // Each LED's (mode, time) over the range, and the whole pattern with them written in.
    std::vector<std::vector<std::pair<int, int>>> played(4);
    // Steps outside the range hold the same byte for all LEDs, so they add the same time to each
    // loop and cannot hide or cause a difference.
    mirelo::PatternBytes pattern = mirelo::filledPattern(mirelo::clearedPatternByte);
    for (const mirelo::GeneratedCell& c : cells) {
        // Cells are appended as they come, so the k-th entry is the range's k-th step only while
        // the generator lists each LED's cells in step order. The rotation check below rests on
        // that.
        played[static_cast<std::size_t>(c.led)].push_back({c.mode, c.time});
        pattern[static_cast<std::size_t>(mirelo::patternIndex(c.step, c.led))] =
            mirelo::patternByte(c.mode, c.time);
    }
    const auto& first = played[static_cast<std::size_t>(leds.front())];
    int lit = 0;
    for (const auto& [mode, t] : first) {
        lit += mode == 4 ? 1 : 0;
    }
    // Without this, a pattern that is dark throughout would pass the rotation and the loop length
    // checks.
    QVERIFY2(lit >= std::min(delay, steps), "the first LED breathes in its share of the steps");
    const auto loopSeconds = [&pattern](int led) {
        double sum = 0;
        for (int step = 0; step < mirelo::patternStepCount; ++step) {
            const quint8 b = pattern[static_cast<std::size_t>(mirelo::patternIndex(step, led))];
            sum += mirelo::PatternPlayer::stepSeconds(mirelo::patternMode(b),
                                                      mirelo::patternTime(b));
        }
        return sum;
    };
    for (std::size_t i = 0; i < leds.size(); ++i) {
        const auto& mine = played[static_cast<std::size_t>(leds[i])];
        for (int k = 0; k < steps; ++k) {
            // The remainder of a negative number is negative in C++, so the length is added and
            // the remainder taken again. For k = 0, the fourth LED, delay 16 and 14 steps: -48 %
            // 14 is -6, and -6 + 14 gives step 8.
            const int from = ((k - static_cast<int>(i) * delay) % steps + steps) % steps;
            QVERIFY2(mine[static_cast<std::size_t>(k)] == first[static_cast<std::size_t>(from)],
                     qPrintable(QStringLiteral("LED%1, step %2").arg(leds[i] + 1).arg(k)));
        }
        // Rotation adds the same durations in another order, which can change the last bits of a
        // floating-point sum, hence the fuzzy comparison.
        QVERIFY(qFuzzyCompare(loopSeconds(leds[i]), loopSeconds(leds.front())));
    }
}

// Setting 15 / (32 - d) equal to 30 / (32 - t) gives d = 16 + t / 2, so even times have an exact
// partner: 6 gives 19. Time 11 would need 21.5; 21 is 0.06 s off and 22 is 0.07 s off, so 21 wins.
// Time 31 would need 31.5 and stops at 31.
void TestPatternGenerators::darkStepsMatchTheBreaths_data()
{
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("darkTime");
    QTest::addColumn<bool>("exactly");
    // Time t lasts 30 / (32 - t) s in mode 4, an off step 15 / (32 - t) s.
    QTest::newRow("time 12 (1.5 s): time 22 (1.5 s)") << 12 << 22 << true;
    QTest::newRow("time 6 (1.15 s): time 19 (1.15 s)") << 6 << 19 << true;
    QTest::newRow("time 30 (15 s): time 31 (15 s)") << 30 << 31 << true;
    QTest::newRow("time 11 (1.43 s): time 21 (1.36 s), the nearest") << 11 << 21 << false;
    QTest::newRow("time 31 (30 s): time 31 (15 s), the longest there is") << 31 << 31 << false;
}

void TestPatternGenerators::darkStepsMatchTheBreaths()
{
    QFETCH(int, time);
    QFETCH(int, darkTime);
    QFETCH(bool, exactly);
    using mirelo::PatternPlayer;
    QCOMPARE(mirelo::matchingDarkTime(time), darkTime);
    const double breath = PatternPlayer::stepSeconds(4, time);
    const double dark = PatternPlayer::stepSeconds(0, darkTime);
    QCOMPARE(qFuzzyCompare(dark, breath), exactly);
    // Tries all the times there are, so the result is shown to be the nearest and not merely near.
    // Equal distances are allowed.
    for (int other = 1; other <= 31; ++other) {
        QVERIFY(std::abs(PatternPlayer::stepSeconds(0, other) - breath) >=
                std::abs(dark - breath));
    }
    // The generator's entry tells the dialog the same.
    const auto& breathing = mirelo::patternGenerators()[1];
    QVERIFY(breathing.matchedSteps);
    // The values are the time and the delay. With a delay of 0 no step is dark, so there is
    // nothing to match and the result is empty.
    QVERIFY(!breathing.matchedSteps({time, 0}));
    const auto matched = breathing.matchedSteps({time, 2});
    QVERIFY(matched);
    QCOMPARE(matched->darkTime, darkTime);
    QCOMPARE(matched->litTime, time);
}

// The groups go by an LED's place among the chosen ones, and the first group is lit in the range's
// first step, whatever that step's number.
void TestPatternGenerators::alternate_data()
{
    QTest::addColumn<GeneratorTarget>("where");
    QTest::addColumn<bool>("halves");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("every other of four: 1 and 3 against 2 and 4")
        << target(0, 2, "1234") << false
        << QStringList{"3/1 0/1 3/1 0/1", "0/1 3/1 0/1 3/1", "3/1 0/1 3/1 0/1"};
    QTest::newRow("halves of four: 1 and 2 against 3 and 4")
        << target(0, 1, "1234") << true << QStringList{"3/1 3/1 0/1 0/1", "0/1 0/1 3/1 3/1"};
    // Three LEDs split as two and one, the odd one going to the first group. The range starts at
    // step index 5, an odd number, and the first group is still lit first.
    QTest::newRow("halves of three: the first group has two")
        << target(5, 6, "234") << true << QStringList{". 3/1 3/1 0/1", ". 0/1 0/1 3/1"};
    // LED2 is first among the chosen and so lit first. Grouping by LED number would put it with
    // LED4.
    QTest::newRow("every other of LED2 and LED3 in steps 10 and 11")
        << target(9, 10, "23") << false << QStringList{". 3/1 0/1 .", ". 0/1 3/1 ."};
    // The second group is empty, so the LED is dark in every other step, unlike a chase with one
    // LED.
    QTest::newRow("one LED blinks on its own")
        << target(0, 1, "4") << false << QStringList{". . . 3/1", ". . . 0/1"};
}

void TestPatternGenerators::alternate()
{
    QFETCH(GeneratorTarget, where);
    QFETCH(bool, halves);
    QFETCH(QStringList, expected);
    QCOMPARE(render(mirelo::alternateCells(where, 1,
                                           halves ? BlinkGroups::Halves : BlinkGroups::EveryOther),
                    where.firstStep, where.lastStep),
             expected);
}

void TestPatternGenerators::randomSameSeedSamePattern()
{
    const GeneratorTarget all = target(0, 63, "1234");
    // Bit m of the mask allows mode m, so 0x3F allows modes 0 to 5. The cells are 64 steps times 4
    // LEDs.
    const GeneratedCells a = mirelo::randomCells(all, 0x3F, 1, 31, 12345);
    QCOMPARE(a.size(), std::size_t(256));
    QCOMPARE(mirelo::randomCells(all, 0x3F, 1, 31, 12345), a);
    QVERIFY(mirelo::randomCells(all, 0x3F, 1, 31, 12346) != a);
    // The list entry draws the same as the function.
    const auto& entry = mirelo::patternGenerators().at(3);
    // The entry takes its values by position: mode mask, first time, last time, seed.
    QCOMPARE(entry.cells(all, {0x3F, 1, 31, 12345}), a);
}

// 0x11 has bits 0 and 4 set, 0x04 bit 2. The reversed times 31 to 20 stand for the twelve values
// from 20 to 31.
void TestPatternGenerators::randomDrawsFromTheChosenSets_data()
{
    QTest::addColumn<int>("modeMask");
    QTest::addColumn<int>("firstTime");
    QTest::addColumn<int>("lastTime");

    QTest::newRow("modes 0 and 4, times 3 to 5") << 0x11 << 3 << 5;
    QTest::newRow("mode 2 alone, time 7 alone") << 0x04 << 7 << 7;
    QTest::newRow("every mode, times given backwards") << 0x3F << 31 << 20;
}

void TestPatternGenerators::randomDrawsFromTheChosenSets()
{
    QFETCH(int, modeMask);
    QFETCH(int, firstTime);
    QFETCH(int, lastTime);
    // The seed is fixed, so the draws are the same in each run and the check that all choices turn
    // up cannot fail by chance. A changed seed or a wider set of choices could need more cells.
    const GeneratedCells cells =
        mirelo::randomCells(target(8, 39, "13"), modeMask, firstTime, lastTime, 99);
    QCOMPARE(cells.size(), std::size_t(64));
    std::set<int> modes;
    std::set<int> times;
    for (const auto& c : cells) {
        QVERIFY(c.led == 0 || c.led == 2);
        QVERIFY(c.step >= 8 && c.step <= 39);
        modes.insert(c.mode);
        times.insert(c.time);
    }
    std::set<int> wantedModes;
    for (int m = 0; m <= 5; ++m) {
        if (modeMask & (1 << m)) {
            wantedModes.insert(m);
        }
    }
    // 64 draws meet every one of a handful of choices.
    QCOMPARE(modes, wantedModes);
    // The set is sorted, so its ends are the smallest and largest time drawn. Together with the
    // count below, this shows that no time between them is left out.
    QCOMPARE(*times.begin(), std::min(firstTime, lastTime));
    QCOMPARE(*times.rbegin(), std::max(firstTime, lastTime));
    QCOMPARE(int(times.size()), std::abs(lastTime - firstTime) + 1);
    // An empty mask leaves no mode to draw, so there are no cells at all; the dialog's test
    // expects the same when no mode is ticked.
    QVERIFY(mirelo::randomCells(target(0, 63, "1234"), 0, 1, 31, 1).empty());
}

// Drawing the time before the mode, say, would break these rows, while randomSameSeedSamePattern
// would still pass because it compares two runs of the same code.
void TestPatternGenerators::randomCellsOfOneSeedStayTheSame()
{
    // A seed noted from the dialog gives this pattern in every later version and on every
    // machine: the draws are fixed arithmetic (splitmix64, worked out apart from this code).
    QCOMPARE(render(mirelo::randomCells(target(0, 3, "12"), 0x3F, 1, 31, 2024), 0, 3),
             (QStringList{"3/4 1/4 . .", "4/18 0/19 . .", "1/14 2/26 . .", "5/21 0/22 . ."}));
}

void TestPatternGenerators::cellTexts()
{
    const auto texts =
        mirelo::cellTextsOf(mirelo::chaseCells(target(15, 16, "24"), 12, ChaseDirection::Forward));
    // A cell becomes two texts: row step + 1, with the mode in column 2 * led + 1 and the time in
    // the next one. Step 15 of LED2, which is led 1, gives row 16, columns 3 and 4. The order
    // counts too: by step, then by LED, mode before time.
    const std::vector<mirelo::GridCellText> expected = {
        {16, 3, "3"}, {16, 4, "12"}, {16, 7, "0"}, {16, 8, "12"},
        {17, 3, "0"}, {17, 4, "12"}, {17, 7, "3"}, {17, 8, "12"},
    };
    QCOMPARE(texts, expected);
}

void TestPatternGenerators::listEntriesTakeTheirParameters()
{
    const auto& list = mirelo::patternGenerators();
    QStringList names;
    for (const auto& g : list) {
        names << QString::fromUtf8(g.name);
        // The pointer is tested before it is read, so a missing description fails the test instead
        // of crashing it.
        QVERIFY(g.description && *g.description);
        // Every entry makes a whole pattern from its defaults, within the kit's values.
        const GeneratedCells cells = g.cells(target(0, 63, "1234"), g.defaultValues());
        QCOMPARE(cells.size(), std::size_t(256));
        for (const auto& c : cells) {
            QVERIFY(c.mode >= 0 && c.mode <= 5);
            QVERIFY(c.time >= 1 && c.time <= 31);
        }
    }
    // The order matters as well as the names: tests here and in the dialog pick generators by
    // their index.
    QCOMPARE(names, (QStringList{"順番に点灯", "呼吸", "交互点滅", "ランダム"}));

    const GeneratorTarget t = target(0, 3, "123");
    // The chase's time defaults to 1, its direction to forward.
    QCOMPARE(list[0].cells(t, {}), mirelo::chaseCells(t, 1, ChaseDirection::Forward));
    // The second value means something different per entry: for the chase and the alternate blink
    // it is the index of a choice, for breathing the delay in steps.
    QCOMPARE(list[0].cells(t, {7, 1}), mirelo::chaseCells(t, 7, ChaseDirection::BackAndForth));
    QCOMPARE(list[1].cells(t, {12, 1}), mirelo::breathingCells(t, 12, 1));
    QCOMPARE(list[2].cells(t, {3, 1}), mirelo::alternateCells(t, 3, BlinkGroups::Halves));
    // Values out of their ranges are brought into them: time 99 is 31, a choice of 5 the last.
    QCOMPARE(list[0].cells(t, {99, 5}), mirelo::chaseCells(t, 31, ChaseDirection::BackAndForth));
}

void TestPatternGenerators::durationTexts_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("time");
    QTest::addColumn<QString>("expected");

    QTest::newRow("mode 3, time 1: 15/31 s") << 3 << 1 << "0.48";
    QTest::newRow("mode 4, time 1: 30/31 s") << 4 << 1 << "0.97";
    QTest::newRow("mode 4, time 11: 30/21 s") << 4 << 11 << "1.43";
    QTest::newRow("mode 4, time 12: no trailing zero") << 4 << 12 << "1.5";
    QTest::newRow("mode 5, time 22: a whole number") << 5 << 22 << "3";
    QTest::newRow("mode 0, time 31: 15 s") << 0 << 31 << "15";
    QTest::newRow("mode 4, time 31: 30 s") << 4 << 31 << "30";
}

void TestPatternGenerators::durationTexts()
{
    QFETCH(int, mode);
    QFETCH(int, time);
    QFETCH(QString, expected);
    QCOMPARE(mirelo::secondsText(mirelo::PatternPlayer::stepSeconds(mode, time)), expected);
}

MIRELO_TEST_MAIN_CORE(TestPatternGenerators)
#include "test_patterngenerators.moc"
