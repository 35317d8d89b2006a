#pragma once

#include "patternformats.h"

#include <optional>

namespace mirelo {

// Where two patterns part: the first byte that differs, as the grid would show it.
struct PatternDifference
{
    int step = 1; // 1 to 64
    int led = 1;  // 1 to 4
    quint8 expected = 0;
    quint8 actual = 0;
    // How many of the 256 bytes differ in all.
    int differingBytes = 0;
};

std::optional<PatternDifference> firstDifference(const PatternBytes& expected,
                                                 const PatternBytes& actual);

} // namespace mirelo
