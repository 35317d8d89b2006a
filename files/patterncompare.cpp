#include "patterncompare.h"

#include "pattern.h"

namespace mirelo {

namespace {

QString modeAndTime(quint8 b)
{
    return QStringLiteral("mode %1 time %2").arg(patternMode(b)).arg(patternTime(b));
}

} // namespace

QString PatternDifference::text() const
{
    return QStringLiteral("step %1, LED %2: %3 expected, %4 found; %5 %6")
        .arg(step)
        .arg(led)
        .arg(modeAndTime(expected), modeAndTime(actual))
        .arg(differingBytes)
        .arg(differingBytes == 1 ? QStringLiteral("byte differs") : QStringLiteral("bytes differ"));
}

std::optional<PatternDifference> firstDifference(const PatternBytes& expected,
                                                 const PatternBytes& actual)
{
    std::optional<PatternDifference> difference;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == actual[i]) {
            continue;
        }
        if (!difference) {
            difference = PatternDifference{static_cast<int>(i / 4) + 1, static_cast<int>(i % 4) + 1,
                                           expected[i], actual[i], 0};
        }
        ++difference->differingBytes;
    }
    return difference;
}

} // namespace mirelo
