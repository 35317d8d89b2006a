#pragma once

#include "playbackclock.h"

namespace mirelo::test {

// A playback clock that only moves when told to, so that every position a test checks is exact.
class HandClock : public PlaybackClock
{
public:
    std::chrono::nanoseconds now() const override { return m_now; }
    // Counts whole nanoseconds, as a steady clock does.
    void advance(double seconds)
    {
        m_now +=
            std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
    }

private:
    // Far from zero, as a steady clock is.
    std::chrono::nanoseconds m_now = std::chrono::hours(1000);
};

} // namespace mirelo::test
