#pragma once

#include "pattern.h"
#include "patternplayer.h"

#include <QString>

#include <array>
#include <optional>

namespace mirelo {

// One step of a lane as the timeline lays it out: where it begins in the lane's first round and
// how long it lasts, in the kit's seconds (the preview's speed ×1).
struct TimelineBlock
{
    int step = 0;
    int mode = 0;
    int time = 1; // as the grid shows it, 1 to 32
    double start = 0;
    double seconds = 0;

    double end() const { return start + seconds; }
};

// A block where it stands on the axis: the lane, the step and the round of the lane's loop.
struct TimelinePlace
{
    int lane = 0;
    int step = 0;
    int round = 0;

    bool operator==(const TimelinePlace&) const = default;
};

// The timeline's picture in seconds, without a window: a lane per LED, each of its 64 steps a
// block as long as the preview plays it. The lanes start together and the axis spans the longest
// loop; a shorter lane repeats along it, so that the lanes are seen drifting apart. Every length
// is the player's own (PatternPlayer::stepSeconds), so what is drawn is what is played.
class TimelineLayout
{
public:
    static constexpr int laneCount = PatternPlayer::ledCount;
    static constexpr int stepCount = PatternPlayer::stepCount;
    // The times "+" and "-" and a drag of a block's edge choose from.
    static constexpr int shortestTime = 1;
    static constexpr int longestTime = 31;

    TimelineLayout();

    void setPattern(const PatternBytes& pattern);
    const PatternBytes& pattern() const { return m_pattern; }

    // Lane and step are clamped to what there is.
    const TimelineBlock& block(int lane, int step) const;
    // The sum of the lane's 64 blocks: one loop of its LED.
    double loopSeconds(int lane) const;
    // The longest loop: where the axis ends.
    double axisSeconds() const { return m_axisSeconds; }
    // The rounds of the lane that begin on the axis: the first one and its repeats.
    int roundCount(int lane) const;
    // Where the block begins on the axis in that round.
    double startOf(const TimelinePlace& place) const;
    double endOf(const TimelinePlace& place) const;

    // The block under a moment of the axis; none before 0 or from the axis' end on.
    std::optional<TimelinePlace> placeAt(int lane, double seconds) const;
    // The step the lane plays `seconds` after the common start, its loop repeating.
    int stepAt(int lane, double seconds) const;

    // The time from 1 to 31 whose length for the mode comes nearest to `seconds`.
    static int nearestTime(int mode, double seconds);

private:
    PatternBytes m_pattern{};
    std::array<std::array<TimelineBlock, stepCount>, laneCount> m_blocks{};
    std::array<double, laneCount> m_loops{};
    double m_axisSeconds = 0;
};

// Where each LED's playhead stands on the axis. An LED plays its steps in its own loop; on the
// axis its lane repeats, so after it wraps its playhead goes on into the repeat, until that
// would pass the axis' end and it comes back to the first round.
class TimelinePlayheads
{
public:
    // Every playhead back to the first round (the player started again).
    void restart();
    // Brings the lane's playhead to `secondsIntoStep` of `step`.
    void follow(const TimelineLayout& layout, int lane, int step, double secondsIntoStep);
    // Axis seconds of the lane's playhead, and its round.
    double seconds(int lane) const;
    int round(int lane) const;

private:
    struct Head
    {
        int step = 0;
        int round = 0;
        double seconds = 0;
    };
    std::array<Head, TimelineLayout::laneCount> m_heads{};
};

// Axis seconds to pixels and back: `left` is the pixel where `firstSecond` stands, and a second
// is `pixelsPerSecond` wide. A block covers the pixels from the rounded x of its start to the
// rounded x of its end, so that neighbours meet without a gap or an overlap.
struct TimelineScale
{
    double pixelsPerSecond = 1;
    double firstSecond = 0;
    int left = 0;

    double exactX(double seconds) const { return left + (seconds - firstSecond) * pixelsPerSecond; }
    int x(double seconds) const;
    double secondsAt(double x) const { return firstSecond + (x - left) / pixelsPerSecond; }
};

// The spacing of the axis' marks, in seconds, for marks at least `minimumPixels` apart: 1, 2 or
// 5 times a power of ten, or whole minutes.
double timelineTickSeconds(double pixelsPerSecond, double minimumPixels);

} // namespace mirelo
