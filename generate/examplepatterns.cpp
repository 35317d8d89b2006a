#include "examplepatterns.h"

#include "patterngenerators.h"
#include "patternformats.h"

#include <QDir>
#include <QFileInfo>

// Set by the install rules: the examples folder as seen from the installed program's folder.
#ifndef MIRELO_EXAMPLES_FROM_PROGRAM
#define MIRELO_EXAMPLES_FROM_PROGRAM "../../share/mirelo/examples"
#endif

namespace mirelo {

namespace {

// What every example starts from: the cleared pattern, as バッファクリア leaves it.
PatternBytes clearedPattern()
{
    PatternBytes pattern;
    pattern.fill(patternByte(0, 1));
    return pattern;
}

PatternBytes withCells(const GeneratedCells& cells)
{
    PatternBytes pattern = clearedPattern();
    for (const GeneratedCell& c : cells) {
        pattern[static_cast<std::size_t>(patternIndex(c.step, c.led))] =
            patternByte(c.mode, c.time);
    }
    return pattern;
}

// Every step of every LED from a rule giving the mode and the time of (step, led).
template <typename Rule> PatternBytes everyCell(Rule rule)
{
    GeneratedCells cells;
    for (int step = 0; step < 64; ++step) {
        for (int led = 0; led < 4; ++led) {
            GeneratedCell c;
            c.step = step;
            c.led = led;
            rule(step, led, c.mode, c.time);
            cells.push_back(c);
        }
    }
    return withCells(cells);
}

const GeneratorTarget wholePattern{};

std::vector<ExamplePattern> makeExamples()
{
    return {
        {"chase.eep", QT_TRANSLATE_NOOP("ExamplePattern", "追いかけ"),
         QT_TRANSLATE_NOOP("ExamplePattern", "4つのLEDが1つずつ順番に点灯して回ります。"),
         [] { return withCells(chaseCells(wholePattern, 1, ChaseDirection::Forward)); }},
        {"bounce.eep", QT_TRANSLATE_NOOP("ExamplePattern", "往復"),
         QT_TRANSLATE_NOOP("ExamplePattern", "光がLED1からLED4へ進み、また戻ってきます。"),
         [] { return withCells(chaseCells(wholePattern, 1, ChaseDirection::BackAndForth)); }},
        {"breathing.eep", QT_TRANSLATE_NOOP("ExamplePattern", "呼吸"),
         QT_TRANSLATE_NOOP("ExamplePattern",
                           "4つのLEDがそろって、ゆっくり明るくなっては暗くなります。"),
         [] { return withCells(breathingCells(wholePattern, 11, 0)); }},
        {"wave.eep", QT_TRANSLATE_NOOP("ExamplePattern", "ウェーブ"),
         QT_TRANSLATE_NOOP("ExamplePattern",
                           "LEDが1つ前のLEDより少し遅れて明るくなり、波のように流れます。"),
         // Breathing one after another, a step apart: LED n breathes in every fourth step,
         // the step after LED n-1's, and is dark as long as the others breathe.
         [] { return withCells(breathingCells(wholePattern, 6, 1)); }},
        {"alternate.eep", QT_TRANSLATE_NOOP("ExamplePattern", "交互点滅"),
         QT_TRANSLATE_NOOP("ExamplePattern", "LED1・LED3 と LED2・LED4 が交互に点滅します。"),
         [] { return withCells(alternateCells(wholePattern, 1, BlinkGroups::EveryOther)); }},
        {"heartbeat.eep", QT_TRANSLATE_NOOP("ExamplePattern", "鼓動"),
         QT_TRANSLATE_NOOP("ExamplePattern",
                           "すべてのLEDが、心臓のようにトクン、トクンと2回光っては休みます。"),
         [] {
             // Two flashes that fade out (mode 2), then two steps of rest.
             return everyCell([](int step, int, int& mode, int& time) {
                 mode = step % 4 < 2 ? 2 : 0;
                 time = 1;
             });
         }},
        {"sunrise.eep", QT_TRANSLATE_NOOP("ExamplePattern", "日の出"),
         QT_TRANSLATE_NOOP("ExamplePattern",
                           "LEDが1つずつゆっくり明るくなって昼になり、やがて1つずつ暗くなります。"),
         [] {
             // Two days of 32 steps, every step 3.75 s: LED n rises in step 2n of the day,
             // stays on, sets in step 20 + 2n and stays dark until the next morning.
             return everyCell([](int step, int led, int& mode, int& time) {
                 const int hour = step % 32;
                 const int rise = 2 * led;
                 const int set = 20 + 2 * led;
                 mode = hour < rise ? 0 : hour == rise ? 1 : hour < set ? 3 : hour == set ? 2 : 0;
                 time = 28;
             });
         }},
        {"twinkle.eep", QT_TRANSLATE_NOOP("ExamplePattern", "きらめき"),
         QT_TRANSLATE_NOOP("ExamplePattern", "LEDがばらばらの間隔で、ちらちらと光ります。"),
         [] { return withCells(randomCells(wholePattern, (1 << 0) | (1 << 2), 1, 8, 7)); }},
    };
}

} // namespace

const std::vector<ExamplePattern>& examplePatterns()
{
    static const std::vector<ExamplePattern> list = makeExamples();
    return list;
}

QByteArray exampleFileBytes(const ExamplePattern& example)
{
    return encodePattern(example.build(), PatternFormat::Eep);
}

QStringList exampleFolderCandidates(const QString& appFolder)
{
    const QDir program(QDir::fromNativeSeparators(appFolder));
    return {
        QDir::cleanPath(program.filePath(QStringLiteral("examples"))),
        QDir::cleanPath(program.filePath(QStringLiteral(MIRELO_EXAMPLES_FROM_PROGRAM))),
    };
}

QString findExampleFolder(const QString& appFolder)
{
    for (const QString& folder : exampleFolderCandidates(appFolder)) {
        if (QFileInfo(folder).isDir()) {
            return folder;
        }
    }
    return {};
}

} // namespace mirelo
