/*
 * Turns a pattern's bytes into blocks of seconds and answers where a step, a moment or a playhead
 * stands on that axis. setPattern() does all the building: it fills the blocks, loop lengths and
 * axis length that the layout's other queries read, so a change of pattern has to go through it.
 * The playheads keep a state of their own per lane and take the layout anew with each follow().
 * The scale and the tick spacing at the end turn these seconds into pixels for drawing.
 */
#include "timelinelayout.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

int clampedLane(int lane)
{
    return std::clamp(lane, 0, TimelineLayout::laneCount - 1);
}

} // namespace

TimelineLayout::TimelineLayout()
{
    // An all-zero pattern gives the blocks real lengths at once, so no later query divides by an
    // empty loop.
    setPattern({});
}

void TimelineLayout::setPattern(const PatternBytes& pattern)
{
    m_pattern = pattern;
    // Reset first, because the loop below only ever raises it and a shorter pattern must be able
    // to shrink the axis.
    m_axisSeconds = 0;
    for (int lane = 0; lane < laneCount; ++lane) {
        double start = 0;
        for (int step = 0; step < stepCount; ++step) {
            const quint8 b = pattern[static_cast<std::size_t>(patternIndex(step, lane))];
            TimelineBlock& block =
                m_blocks[static_cast<std::size_t>(lane)][static_cast<std::size_t>(step)];
            block.step = step;
            block.mode = patternMode(b);
            block.time = patternTime(b);
            block.start = start;
            block.seconds = PatternPlayer::stepSeconds(block.mode, block.time);
            // The same sum as the block's end(), so the next start equals it exactly and the ends
            // rise along the lane, as the search in placeAt() needs.
            start += block.seconds;
        }
        m_loops[static_cast<std::size_t>(lane)] = start;
        m_axisSeconds = std::max(m_axisSeconds, start);
    }
}

const TimelineBlock& TimelineLayout::block(int lane, int step) const
{
    return m_blocks[static_cast<std::size_t>(clampedLane(lane))]
                   [static_cast<std::size_t>(std::clamp(step, 0, stepCount - 1))];
}

double TimelineLayout::loopSeconds(int lane) const
{
    return m_loops[static_cast<std::size_t>(clampedLane(lane))];
}

int TimelineLayout::roundCount(int lane) const
{
    // Every step lasts at least 15/31 s, so a loop is never shorter than half a minute and the
    // count stays small (64 at most).
    const double loop = loopSeconds(lane);
    // With an axis of 100 s and a loop of 40 s this is ceil(2.5) = 3 rounds, the last one cut
    // short. The 1e-9 keeps a rounding error from adding a round that would begin at the axis'
    // end.
    const int rounds = static_cast<int>(std::ceil(m_axisSeconds / loop - 1e-9));
    return std::max(1, rounds);
}

double TimelineLayout::startOf(const TimelinePlace& place) const
{
    return place.round * loopSeconds(place.lane) + block(place.lane, place.step).start;
}

double TimelineLayout::endOf(const TimelinePlace& place) const
{
    return startOf(place) + block(place.lane, place.step).seconds;
}

std::optional<TimelinePlace> TimelineLayout::placeAt(int lane, double seconds) const
{
    // Written as a negation so that NaN is refused too.
    if (!(seconds >= 0) || seconds >= m_axisSeconds) {
        return std::nullopt;
    }
    lane = clampedLane(lane);
    const double loop = loopSeconds(lane);
    // The division can round up to a round that does not exist, hence the cap at the last one.
    const int round = std::min(static_cast<int>(seconds / loop), roundCount(lane) - 1);
    const double within = seconds - round * loop;
    const auto& blocks = m_blocks[static_cast<std::size_t>(lane)];
    // The first block that ends after the moment; the last one for what rounding leaves over.
    const auto found = std::upper_bound(
        blocks.begin(), blocks.end(), within,
        [](double value, const TimelineBlock& block) { return value < block.end(); });
    const int step =
        found == blocks.end() ? stepCount - 1 : static_cast<int>(found - blocks.begin());
    return TimelinePlace{lane, step, round};
}

int TimelineLayout::stepAt(int lane, double seconds) const
{
    const double loop = loopSeconds(lane);
    // The remainder is below the loop and so below the axis' end, and placeAt() finds it in round
    // 0. Negative moments count as 0; an infinite one becomes NaN here and ends in the 0 below.
    const double within = std::fmod(std::max(0.0, seconds), loop);
    if (const std::optional<TimelinePlace> place = placeAt(lane, within)) {
        return place->step;
    }
    return 0;
}

int TimelineLayout::nearestTime(int mode, double seconds)
{
    int best = shortestTime;
    double bestDistance = std::abs(PatternPlayer::stepSeconds(mode, best) - seconds);
    for (int time = shortestTime + 1; time <= longestTime; ++time) {
        const double distance = std::abs(PatternPlayer::stepSeconds(mode, time) - seconds);
        // Strictly less, so of two equally near times the shorter one stays.
        if (distance < bestDistance) {
            best = time;
            bestDistance = distance;
        }
    }
    return best;
}

void TimelinePlayheads::restart()
{
    m_heads.fill(Head{});
}

void TimelinePlayheads::follow(const TimelineLayout& layout, int lane, int step,
                               double secondsIntoStep)
{
    Head& head = m_heads[static_cast<std::size_t>(clampedLane(lane))];
    // Only a step number that falls counts as a wrap; the same step reported again leaves the
    // round alone.
    if (step < head.step) {
        ++head.round; // the LED began its loop again
    }
    head.step = step;
    const TimelineBlock& block = layout.block(lane, step);
    const double into = std::clamp(secondsIntoStep, 0.0, block.seconds);
    const double loop = layout.loopSeconds(lane);
    // With a loop of 40 s on an axis of 100 s, round 2 begins at 80 s; 20 s into it the playhead
    // would reach 100 s, so it returns to round 0 at 20 s.
    if (head.round >= layout.roundCount(lane) ||
        head.round * loop + block.start + into >= layout.axisSeconds()) {
        head.round = 0;
    }
    head.seconds = head.round * loop + block.start + into;
}

double TimelinePlayheads::seconds(int lane) const
{
    return m_heads[static_cast<std::size_t>(clampedLane(lane))].seconds;
}

int TimelinePlayheads::round(int lane) const
{
    return m_heads[static_cast<std::size_t>(clampedLane(lane))].round;
}

int TimelineScale::x(double seconds) const
{
    return static_cast<int>(std::lround(exactX(seconds)));
}

double timelineTickSeconds(double pixelsPerSecond, double minimumPixels)
{
    if (!(pixelsPerSecond > 0) || !(minimumPixels > 0)) {
        return 1;
    }
    const double wanted = minimumPixels / pixelsPerSecond;
    if (wanted > 30) {
        // Minutes read better than 50 or 200 seconds: 1, 2, 5, 10 ... minutes.
        for (const double minutes : {1.0, 2.0, 5.0, 10.0, 20.0, 30.0, 60.0}) {
            if (60 * minutes >= wanted) {
                return 60 * minutes;
            }
        }
        return 3600;
    }
    double power = std::pow(10.0, std::floor(std::log10(wanted)));
    // For 50 pixels at 20 per second, 2.5 s are wanted and the factors give 5. A wanted 7 s passes
    // 1, 2 and 5, and the second turn gives 10.
    for (;;) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            if (factor * power >= wanted) {
                return factor * power;
            }
        }
        power *= 10;
    }
}

} // namespace mirelo
