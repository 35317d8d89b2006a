#pragma once

#include <chrono>

namespace mirelo {

// Where the pattern preview's time comes from: the steady clock in the program, a clock moved by
// hand in the tests, so that every position they check is exact.
class PlaybackClock
{
public:
    virtual ~PlaybackClock() = default;
    virtual std::chrono::nanoseconds now() const = 0;
};

class SteadyPlaybackClock final : public PlaybackClock
{
public:
    std::chrono::nanoseconds now() const override
    {
        return std::chrono::steady_clock::now().time_since_epoch();
    }
};

} // namespace mirelo
