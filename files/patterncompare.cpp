#include "patterncompare.h"

#include "pattern.h"

namespace mirelo {

std::optional<PatternDifference> firstDifference(const PatternBytes& expected,
                                                 const PatternBytes& actual)
{
    // Stays empty when the patterns are equal, so a value means at least one difference.
    std::optional<PatternDifference> difference;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == actual[i]) {
            continue;
        }
        if (!difference) {
            // Set once, at the lowest differing index: 46 gives step 46 / 4 + 1 = 12 and LED 46 %
            // 4 + 1 = 3. Later differences only raise the count.
            difference = PatternDifference{static_cast<int>(i / 4) + 1, static_cast<int>(i % 4) + 1,
                                           expected[i], actual[i], 0};
        }
        ++difference->differingBytes;
    }
    return difference;
}

} // namespace mirelo
