#pragma once

#include <QtGlobal>

#include <array>

namespace mirelo {

// The kit's pattern alone, without the table's spare slots: 64 steps of four bytes.
using PatternBytes = std::array<quint8, 256>;

// A pattern byte: the LED mode in bits 7-5, the stored time (32 - time) in bits 4-0.
// Shown times run from 1 to 32; a stored time of 0 reads as 32.
constexpr int patternMode(quint8 b)
{
    return (b & 0xE0) / 32;
}

constexpr int patternTime(quint8 b)
{
    return 32 - (b & 0x1F);
}

constexpr quint8 patternByte(int mode, int time)
{
    return static_cast<quint8>(((mode * 32) & 0xE0) | ((32 - time) & 0x1F));
}

// Index of step s (0 to 63), LED l (0 to 3) in the pattern table.
constexpr int patternIndex(int step, int led)
{
    return 4 * step + led;
}

} // namespace mirelo
