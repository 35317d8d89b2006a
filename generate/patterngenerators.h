#pragma once

#include "gridrange.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace mirelo {

// Pattern generators: small functions that write a familiar pattern (a chase, breathing, ...)
// into chosen steps of chosen LEDs. Each is a plain function from its parameters to the cells it
// sets, so it is tested without a window and the examples are built from the same functions;
// the generator dialog only shows the list below and hands the cells to the grid.
//
// A new generator is one function and one entry in patternGenerators().

// Where a generator writes: steps firstStep to lastStep (0 to 63, both included) of the LEDs
// whose flag is set (LED1 first). Within the range, step k counts from 0 at firstStep.
struct GeneratorTarget
{
    int firstStep = 0;
    int lastStep = 63;
    std::array<bool, 4> leds{true, true, true, true};

    // The target with its steps put in order and inside 0 to 63.
    GeneratorTarget normalized() const;
    int stepCount() const { return lastStep - firstStep + 1; }
    // The chosen LEDs (0 to 3) in order.
    std::vector<int> chosenLeds() const;
};

// One cell pair a generator sets: step 0 to 63, LED 0 to 3, mode 0 to 7, time 1 to 31.
struct GeneratedCell
{
    int step = 0;
    int led = 0;
    int mode = 0;
    int time = 1;

    friend bool operator==(const GeneratedCell&, const GeneratedCell&) = default;
};
using GeneratedCells = std::vector<GeneratedCell>;

// The grid texts of the cells: for each cell its mode cell, then its time cell, in the cells'
// order; plain decimal numbers, as the grid shows what it reads from the kit.
std::vector<GridCellText> cellTextsOf(const GeneratedCells& cells);

// The generators themselves. Times outside 1 to 31 are brought into it; an empty target (no LED
// chosen) sets nothing. Cells come out step by step, each step's LEDs in order.

enum class ChaseDirection
{
    Forward,     // LED a, b, c, a, b, c, ...
    BackAndForth // LED a, b, c, b, a, b, c, ...
};
// Step k lights one chosen LED (mode 3), k mod the number of chosen LEDs in turn (or going back
// and forth), and turns the other chosen LEDs off (mode 0); every cell gets the time.
GeneratedCells chaseCells(const GeneratorTarget& target, int time, ChaseDirection direction);

// Every chosen LED rises and falls (mode 4) with the time; a delay of 0 keeps them in phase.
// With a delay of d steps they breathe one after another, a wave: of every n × d steps of the
// range (n LEDs chosen) the first chosen LED breathes in the first d and is dark (mode 0) in the
// others, and the i-th chosen LED (from 0) plays the first one's steps rotated by i × d within
// the range. So every LED has the same steps in another order: its loop is as long as the
// first one's, and it keeps its place behind it for ever. The dark steps get the time whose
// length comes closest to a breath's (matchingDarkTime()), so that the steps keep in time.
GeneratedCells breathingCells(const GeneratorTarget& target, int time, int delaySteps);

// The time of an off step (which lasts half as long as a rise and fall of the same time) that
// comes closest in length to a rise and fall (mode 4) of `riseAndFallTime`: exactly as long
// where the kit's times allow it.
int matchingDarkTime(int riseAndFallTime);

enum class BlinkGroups
{
    EveryOther, // the 1st and 3rd chosen LED against the 2nd and 4th
    Halves      // the first half of the chosen LEDs against the second half
};
// The chosen LEDs in two groups: on even steps of the range the first group is on (mode 3) and
// the second off (mode 0), on odd steps the other way round; every cell gets the time.
GeneratedCells alternateCells(const GeneratorTarget& target, int time, BlinkGroups groups);

// Modes drawn from a set (bit m of modeMask stands for mode m, 0 to 5) and times drawn from
// firstTime to lastTime, cell by cell in the cells' order, each cell its mode then its time.
// The same seed gives the same cells on every machine: the draws are this file's own
// arithmetic, not a standard library's distribution. An empty mode set sets nothing.
GeneratedCells randomCells(const GeneratorTarget& target, int modeMask, int firstTime, int lastTime,
                           std::uint32_t seed);

// A generator's parameter as the dialog shows it: a kind, a label, a range and a default.
struct GeneratorParameter
{
    enum class Kind
    {
        // A time value 1 to 31, shown with its length in seconds for durationMode (-1: for both
        // mode groups, when the generator may use any mode).
        Time,
        // A whole number of steps; zeroText, when set, is shown for 0.
        Steps,
        // One of choices, by index.
        Choice,
        // A set of modes 0 to 5, as a bit mask.
        Modes,
        // The random generator's seed, 0 to 2^31 - 1, shown so it can be noted and used again.
        Seed,
    };

    Kind kind = Kind::Time;
    // Source texts of the translation context "PatternGenerator" (Japanese).
    const char* label = nullptr;
    int defaultValue = 0;
    int minimum = 0;
    int maximum = 0;
    int durationMode = 3;
    std::vector<const char*> choices;
    const char* zeroText = nullptr;
};

using GeneratorValues = std::vector<int>;

struct PatternGenerator
{
    // Source texts of the translation context "PatternGenerator" (Japanese).
    const char* name = nullptr;
    const char* description = nullptr;
    std::vector<GeneratorParameter> parameters;
    // The cells for a target and one value per parameter, in the parameters' order, each
    // within its parameter's range.
    GeneratedCells (*generate)(const GeneratorTarget& target,
                               const GeneratorValues& values) = nullptr;
    // For a generator whose dark steps stand for another LED's lit ones: the dark steps' time
    // and the lit steps' mode and time it matches, for the values (within their ranges), or
    // nothing when it makes no such steps. The dialog tells how close the two lengths come.
    struct MatchedSteps
    {
        int darkTime = 0;
        int litMode = 0;
        int litTime = 0;
    };
    std::optional<MatchedSteps> (*matchedSteps)(const GeneratorValues& values) = nullptr;

    // generate, with missing values taken as their defaults and the others brought into their
    // parameters' ranges.
    GeneratedCells cells(const GeneratorTarget& target, const GeneratorValues& values) const;

    // The defaults of every parameter, in order.
    GeneratorValues defaultValues() const;
};

// Every generator, in the order the dialog lists them.
const std::vector<PatternGenerator>& patternGenerators();

inline constexpr char generatorContext[] = "PatternGenerator";

} // namespace mirelo
