#pragma once

#include <QtGlobal>

#include <array>

namespace mirelo {

// The kit's blink pattern: 64 steps, and in each step one byte for each of the four LEDs. The
// bytes stand step by step, LED1 first, in the order the kit sends and takes them and a file
// carries them.
inline constexpr int patternStepCount = 64;
inline constexpr int patternLedCount = 4;
inline constexpr int patternByteCount = patternStepCount * patternLedCount;

using PatternBytes = std::array<quint8, patternByteCount>;

// The LED modes, bits 7-5 of a pattern byte. 6 and 7 can come from a kit or a file; they have
// no name and are shown as their digits.
enum class LedMode
{
    Off = 0,
    Rising = 1,
    Falling = 2,
    On = 3,
    RiseAndFall = 4,
    AutomaticRiseAndFall = 5,
};
inline constexpr int namedModeCount = 6;

// A pattern byte: the LED mode in bits 7-5, the stored time (32 - time) in bits 4-0.
// Shown times run from 1 to 32; a stored time of 0 reads as 32.
inline constexpr quint8 patternModeBits = 0xE0;
inline constexpr quint8 patternStoredTimeBits = 0x1F;
inline constexpr int patternModeUnit = 32; // the mode's lowest bit, bit 5

constexpr int patternMode(quint8 b)
{
    return (b & patternModeBits) / patternModeUnit;
}

constexpr int patternTime(quint8 b)
{
    return 32 - (b & patternStoredTimeBits);
}

constexpr quint8 patternByte(int mode, int time)
{
    return static_cast<quint8>(((mode * patternModeUnit) & patternModeBits) |
                               ((32 - time) & patternStoredTimeBits));
}

// Index of step s (0 to 63), LED l (0 to 3) in the pattern.
constexpr int patternIndex(int step, int led)
{
    return patternLedCount * step + led;
}

// The times a cell may be given. A stored time of 0, time 32, comes only from a kit or a file;
// the grid cuts it back to the longest time as soon as the cell is left.
inline constexpr int shortestTime = 1;
inline constexpr int longestTime = 31;

// How long a step of modes 4 and 5 lasts on the kit, in seconds: 30 divided by the stored
// time. The other modes take half as long. A stored time of 0 (time 32) lasts as long as time 31.
constexpr double riseAndFallSeconds(int time)
{
    const int stored = 32 - time;
    return 30.0 / (stored < 1 ? 1 : stored > 31 ? 31 : stored);
}

// What a cleared pattern holds in every byte: mode 0, time 1.
inline constexpr quint8 clearedPatternByte = patternByte(0, 1);
// What restoring the kit's default writes into every byte (mode 7, time 1): a kit that holds
// it plays the default pattern built into it.
inline constexpr quint8 kitDefaultPatternByte = patternByte(7, 1);

constexpr PatternBytes filledPattern(quint8 b)
{
    PatternBytes pattern{};
    for (quint8& each : pattern) {
        each = b;
    }
    return pattern;
}

} // namespace mirelo
