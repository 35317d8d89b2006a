/*
 * Turns a target and a few numbers into a list of cells. Each generator hands eachCell() a small
 * callback that decides mode and time from the step, the LED's place among the chosen ones and
 * their number, so ranges, order and empty targets are dealt with in one spot. The table at the
 * end pairs these functions with their parameters. PatternGenerator::cells() fills in and clamps
 * the values before it calls an entry, because the entries index their value list without checking
 * its size.
 */
#include "patterngenerators.h"

#include "pattern.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace mirelo {

// Both ends are read from the unchanged object, so reversed steps swap instead of overwriting one
// another: 70 and 10 become 10 and 63. The result spans at least one step, which breathingCells()
// needs when it divides by the length.
GeneratorTarget GeneratorTarget::normalized() const
{
    GeneratorTarget t = *this;
    t.firstStep = std::clamp(std::min(firstStep, lastStep), 0, 63);
    t.lastStep = std::clamp(std::max(firstStep, lastStep), 0, 63);
    return t;
}

std::vector<int> GeneratorTarget::chosenLeds() const
{
    std::vector<int> chosen;
    for (int led = 0; led < 4; ++led) {
        if (leds[static_cast<std::size_t>(led)]) {
            chosen.push_back(led);
        }
    }
    return chosen;
}

std::vector<GridCellText> cellTextsOf(const GeneratedCells& cells)
{
    std::vector<GridCellText> texts;
    texts.reserve(cells.size() * 2);
    for (const GeneratedCell& cell : cells) {
        // Row 0 and column 0 get no text here, and each LED takes two columns: step 5 of LED 2
        // goes to row 6, columns 5 and 6.
        const int row = cell.step + 1;
        const int modeCol = 2 * cell.led + 1;
        texts.push_back({row, modeCol, QString::number(cell.mode)});
        texts.push_back({row, modeCol + 1, QString::number(cell.time)});
    }
    return texts;
}

namespace {

int validTime(int time)
{
    return std::clamp(time, shortestTime, longestTime);
}

// Calls write(k, i, led) for step k of the range (from 0) and the i-th chosen LED, step by step.
template <typename Write> GeneratedCells eachCell(const GeneratorTarget& target, Write write)
{
    const GeneratorTarget t = target.normalized();
    const std::vector<int> leds = t.chosenLeds();
    GeneratedCells cells;
    cells.reserve(static_cast<std::size_t>(t.stepCount()) * leds.size());
    // With no LED chosen the inner loop never runs, so a callback may divide by the number of
    // LEDs. Step and LED are set before the call; the callback fills in mode and time.
    for (int k = 0; k < t.stepCount(); ++k) {
        for (std::size_t i = 0; i < leds.size(); ++i) {
            GeneratedCell cell;
            cell.step = t.firstStep + k;
            cell.led = leds[i];
            write(k, static_cast<int>(i), static_cast<int>(leds.size()), cell);
            cells.push_back(cell);
        }
    }
    return cells;
}

// splitmix64: small, exactly defined, and good enough to make patterns look random.
class SeededDraws
{
public:
    explicit SeededDraws(std::uint32_t seed)
        : m_state(seed)
    {}

    // 0 to n - 1, from the upper half of the next value: no modulo bias worth the name for the
    // handful of choices a pattern has.
    int below(int n)
    {
        // Scales a 32-bit value by n and keeps the whole part: 0x80000000 with n = 3 gives 1.5, so
        // 1. n must be positive.
        const std::uint64_t high = next() >> 32;
        return static_cast<int>((high * static_cast<std::uint64_t>(n)) >> 32);
    }

private:
    std::uint64_t next()
    {
        // Only the copy z is mixed; the state itself just moves on by a constant. Changing a
        // constant or a shift would give other patterns for the same seeds.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::uint64_t m_state;
};

} // namespace

GeneratedCells chaseCells(const GeneratorTarget& target, int time, ChaseDirection direction)
{
    time = validTime(time);
    return eachCell(target, [&](int k, int i, int count, GeneratedCell& cell) {
        int lit = k % count;
        // One LED would make the period 0 and the remainder undefined, so it keeps the plain path
        // and is lit on every step. With three LEDs the period is 4, and phases 0, 1, 2, 3 light
        // LEDs 0, 1, 2, 1.
        if (direction == ChaseDirection::BackAndForth && count > 1) {
            // There and back without lighting the ends twice: a, b, c, b, a, b, ...
            const int period = 2 * (count - 1);
            const int phase = k % period;
            lit = phase < count ? phase : period - phase;
        }
        cell.mode = i == lit ? 3 : 0;
        cell.time = time;
    });
}

int matchingDarkTime(int riseAndFallTime)
{
    const double breath = riseAndFallSeconds(validTime(riseAndFallTime));
    int best = shortestTime;
    // Tries every time in turn; the strict comparison lets the lower time win a tie.
    for (int time = shortestTime; time <= longestTime; ++time) {
        if (std::abs(riseAndFallSeconds(time) / 2 - breath) <
            std::abs(riseAndFallSeconds(best) / 2 - breath)) {
            best = time;
        }
    }
    return best;
}

GeneratedCells breathingCells(const GeneratorTarget& target, int time, int delaySteps)
{
    time = validTime(time);
    delaySteps = std::max(delaySteps, 0);
    const int darkTime = matchingDarkTime(time);
    // The rotation has to wrap at the length eachCell() walks, so the count comes from the
    // normalized target; reversed steps would give zero or less.
    const int steps = target.normalized().stepCount();
    return eachCell(target, [&](int k, int i, int count, GeneratedCell& cell) {
        // The first LED's step that this one plays at k, i × d steps behind it.
        const int own = ((k - i * delaySteps) % steps + steps) % steps;
        // A delay of 0 is tested first, as the remainder by count * 0 would be undefined. The
        // steps are added above because C++ remainders of negative numbers are negative. With 64
        // steps, 4 LEDs and a delay of 2, LED 1 at k = 0 plays step 62, and 62 % 8 = 6 is dark; at
        // k = 2 it plays step 0 and breathes.
        const bool breathes = delaySteps == 0 || own % (count * delaySteps) < delaySteps;
        cell.mode = breathes ? 4 : 0;
        cell.time = breathes ? time : darkTime;
    });
}

GeneratedCells alternateCells(const GeneratorTarget& target, int time, BlinkGroups groups)
{
    time = validTime(time);
    return eachCell(target, [&](int k, int i, int count, GeneratedCell& cell) {
        // Halves gives the odd LED to the first group: three LEDs split into two and one. A single
        // LED is in the first group either way and is lit on even steps.
        const bool firstGroup =
            groups == BlinkGroups::EveryOther ? i % 2 == 0 : i < (count + 1) / 2;
        const bool on = firstGroup == (k % 2 == 0);
        cell.mode = on ? 3 : 0;
        cell.time = time;
    });
}

GeneratedCells randomCells(const GeneratorTarget& target, int modeMask, int firstTime, int lastTime,
                           std::uint32_t seed)
{
    std::vector<int> modes;
    for (int mode = 0; mode <= 5; ++mode) {
        if (modeMask & (1 << mode)) {
            modes.push_back(mode);
        }
    }
    // Without this, a draw would index an empty list.
    if (modes.empty()) {
        return {};
    }
    firstTime = validTime(firstTime);
    lastTime = validTime(lastTime);
    if (firstTime > lastTime) {
        std::swap(firstTime, lastTime);
    }
    SeededDraws draws(seed);
    // Each cell uses two draws, even where only one value is possible. Skipping or swapping a draw
    // would change the cells that follow for the same seed. The draws are captured by reference so
    // that their state runs on from cell to cell.
    return eachCell(target, [&](int, int, int, GeneratedCell& cell) {
        cell.mode = modes[static_cast<std::size_t>(draws.below(static_cast<int>(modes.size())))];
        cell.time = firstTime + draws.below(lastTime - firstTime + 1);
    });
}

GeneratedCells PatternGenerator::cells(const GeneratorTarget& target,
                                       const GeneratorValues& values) const
{
    GeneratorValues taken;
    // Goes by the parameters, not the values, so surplus values are dropped. For breathing, {40}
    // becomes {31, 0}: the time is clamped and the missing delay takes its default.
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const GeneratorParameter& p = parameters[i];
        taken.push_back(i < values.size() ? std::clamp(values[i], p.minimum, p.maximum)
                                          : p.defaultValue);
    }
    return generate(target, taken);
}

GeneratorValues PatternGenerator::defaultValues() const
{
    GeneratorValues values;
    for (const GeneratorParameter& p : parameters) {
        values.push_back(p.defaultValue);
    }
    return values;
}

namespace {

GeneratorParameter timeParameter(int defaultTime, int durationMode,
                                 const char* label = QT_TRANSLATE_NOOP("PatternGenerator", "時間"))
{
    GeneratorParameter p;
    p.kind = GeneratorParameter::Kind::Time;
    p.label = label;
    p.defaultValue = defaultTime;
    // The same bounds as in validTime(), so a time within the parameter's range reaches the cells
    // unchanged.
    p.minimum = shortestTime;
    p.maximum = longestTime;
    p.durationMode = durationMode;
    return p;
}

GeneratorParameter choiceParameter(const char* label, std::vector<const char*> choices)
{
    GeneratorParameter p;
    p.kind = GeneratorParameter::Kind::Choice;
    p.label = label;
    // Has to be read before the list is moved away below. Two choices give indexes 0 to 1, and the
    // default stays 0, the first choice.
    p.maximum = static_cast<int>(choices.size()) - 1;
    p.choices = std::move(choices);
    return p;
}

// The order of an entry's parameters is the order of v in its lambdas, so both must change
// together. The lambdas capture nothing, which lets them become plain function pointers. New
// entries belong at the end, since GeneratorChoices remembers a generator by its index.
std::vector<PatternGenerator> makeGenerators()
{
    std::vector<PatternGenerator> list;

    {
        PatternGenerator g;
        g.name = QT_TRANSLATE_NOOP("PatternGenerator", "順番に点灯");
        g.description = QT_TRANSLATE_NOOP(
            "PatternGenerator", "選んだLEDを1ステップに1つずつ順番に点灯し、ほかは消灯します。");
        g.parameters = {
            timeParameter(1, 3),
            choiceParameter(QT_TRANSLATE_NOOP("PatternGenerator", "向き"),
                            {QT_TRANSLATE_NOOP("PatternGenerator", "一方向"),
                             QT_TRANSLATE_NOOP("PatternGenerator", "往復")}),
        };
        g.generate = [](const GeneratorTarget& target, const GeneratorValues& v) {
            return chaseCells(target, v[0],
                              v[1] == 1 ? ChaseDirection::BackAndForth : ChaseDirection::Forward);
        };
        list.push_back(std::move(g));
    }
    {
        PatternGenerator g;
        g.name = QT_TRANSLATE_NOOP("PatternGenerator", "呼吸");
        g.description = QT_TRANSLATE_NOOP(
            "PatternGenerator",
            "選んだLEDがゆっくり明るくなって暗くなるのを繰り返します（モード4）。");
        GeneratorParameter delay;
        delay.kind = GeneratorParameter::Kind::Steps;
        delay.label = QT_TRANSLATE_NOOP("PatternGenerator", "LEDごとのずれ");
        delay.minimum = 0;
        delay.maximum = 63;
        delay.zeroText = QT_TRANSLATE_NOOP("PatternGenerator", "なし（そろって）");
        g.parameters = {timeParameter(11, 4), delay};
        g.generate = [](const GeneratorTarget& target, const GeneratorValues& v) {
            return breathingCells(target, v[0], v[1]);
        };
        g.matchedSteps = [](const GeneratorValues& v) -> std::optional<PatternGenerator::MatchedSteps> {
            // The size is checked here because this function can be called without cells()
            // completing the list. With a delay of 0 every LED breathes on every step, so there is
            // nothing to match.
            if (v.size() < 2 || v[1] <= 0) {
                return std::nullopt;
            }
            return PatternGenerator::MatchedSteps{matchingDarkTime(v[0]), 4, v[0]};
        };
        list.push_back(std::move(g));
    }
    {
        PatternGenerator g;
        g.name = QT_TRANSLATE_NOOP("PatternGenerator", "交互点滅");
        g.description = QT_TRANSLATE_NOOP(
            "PatternGenerator", "選んだLEDを2組に分け、1ステップごとに点灯と消灯を入れ替えます。");
        g.parameters = {
            timeParameter(1, 3),
            choiceParameter(QT_TRANSLATE_NOOP("PatternGenerator", "組分け"),
                            {QT_TRANSLATE_NOOP("PatternGenerator", "1つおき"),
                             QT_TRANSLATE_NOOP("PatternGenerator", "前半と後半")}),
        };
        g.generate = [](const GeneratorTarget& target, const GeneratorValues& v) {
            return alternateCells(target, v[0],
                                  v[1] == 1 ? BlinkGroups::Halves : BlinkGroups::EveryOther);
        };
        list.push_back(std::move(g));
    }
    {
        PatternGenerator g;
        g.name = QT_TRANSLATE_NOOP("PatternGenerator", "ランダム");
        g.description = QT_TRANSLATE_NOOP("PatternGenerator",
                                          "選んだモードと時間の範囲から、セルごとにでたらめに選びま"
                                          "す。同じ種からは同じパターンになります。");
        GeneratorParameter modes;
        modes.kind = GeneratorParameter::Kind::Modes;
        modes.label = QT_TRANSLATE_NOOP("PatternGenerator", "モード");
        // 1 + 8 + 16 = 25: modes 0, 3 and 4.
        modes.defaultValue = (1 << 0) | (1 << 3) | (1 << 4);
        modes.minimum = 0;
        modes.maximum = 0x3F;
        GeneratorParameter seed;
        seed.kind = GeneratorParameter::Kind::Seed;
        seed.label = QT_TRANSLATE_NOOP("PatternGenerator", "種");
        seed.defaultValue = 1;
        seed.minimum = 0;
        // The largest 32-bit int, so a seed is never negative and keeps its value in the cast to
        // unsigned.
        seed.maximum = 0x7FFFFFFF;
        g.parameters = {
            modes,
            timeParameter(1, -1, QT_TRANSLATE_NOOP("PatternGenerator", "時間（最短）")),
            timeParameter(11, -1, QT_TRANSLATE_NOOP("PatternGenerator", "時間（最長）")),
            seed,
        };
        // The shortest and longest time may arrive in either order; randomCells() swaps them if
        // needed.
        g.generate = [](const GeneratorTarget& target, const GeneratorValues& v) {
            return randomCells(target, v[0], v[1], v[2], static_cast<std::uint32_t>(v[3]));
        };
        list.push_back(std::move(g));
    }
    return list;
}

} // namespace

const std::vector<PatternGenerator>& patternGenerators()
{
    // Built on the first call and shared from then on, so callers may keep references to its
    // entries.
    static const std::vector<PatternGenerator> list = makeGenerators();
    return list;
}

} // namespace mirelo
