/*
 * Turns clock time into a position for each LED, held as a step and the share of it passed. The
 * setters and position commands call update() first, which spends the elapsed time under the old
 * settings through advance() and moves the time mark. The const queries read the positions without
 * consulting the clock, so callers run update() before them to get present values.
 */
#include "patternplayer.h"

#include "playbackclock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirelo {

PatternPlayer::PatternPlayer(const PlaybackClock& clock)
    : m_clock(clock)
    , m_updatedAt(clock.now())
{}

double PatternPlayer::stepSeconds(int mode, int time)
{
    const double pulse = riseAndFallSeconds(time);
    return pulsesOnce(mode) ? pulse : pulse / 2;
}

double PatternPlayer::brightness(int mode, double seconds, double length)
{
    // A length of zero or less counts as the start of the step, which avoids dividing by zero.
    const double share = length > 0 ? std::clamp(seconds / length, 0.0, 1.0) : 0.0;
    switch (static_cast<LedMode>(mode)) {
    case LedMode::Rising:
        return share;
    case LedMode::Falling:
        return 1 - share;
    case LedMode::On:
        return 1;
    case LedMode::RiseAndFall:
    case LedMode::AutomaticRiseAndFall:
        // A triangle with its peak at half the step: shares 0.25 and 0.75 both give 0.5.
        return 1 - std::abs(2 * share - 1);
    case LedMode::Off:
        break;
    }
    return 0;
}

void PatternPlayer::setPattern(const PatternBytes& pattern)
{
    update();
    m_pattern = pattern;
}

void PatternPlayer::setSpeed(double factor)
{
    // std::clamp would let NaN through, and every later step length would become NaN.
    if (std::isnan(factor)) {
        return;
    }
    update();
    m_speed = std::clamp(factor, slowestSpeed, fastestSpeed);
}

void PatternPlayer::setPlaying(bool playing)
{
    update();
    m_playing = playing;
}

void PatternPlayer::setSuspended(bool suspended)
{
    update();
    m_suspended = suspended;
}

void PatternPlayer::update()
{
    const std::chrono::nanoseconds now = m_clock.now();
    if (isRunning() && now > m_updatedAt) {
        advance(std::chrono::duration<double>(now - m_updatedAt).count());
    }
    // The mark moves even while stopped, so paused or suspended time is not played on resuming.
    m_updatedAt = now;
}

quint8 PatternPlayer::byteOf(int led, int step) const
{
    return m_pattern[static_cast<std::size_t>(patternIndex(step, led))];
}

double PatternPlayer::playedStepSeconds(int led, int step) const
{
    const quint8 b = byteOf(led, step);
    const int mode = patternMode(b);
    const double length = stepSeconds(mode, patternTime(b));
    // At speed x2 a 1 s step takes 0.5 s of clock time; mode 5 still takes 1 s.
    return followsSpeed(mode) ? length / m_speed : length;
}

double PatternPlayer::playedLoopSeconds(int led) const
{
    double sum = 0;
    for (int step = 0; step < stepCount; ++step) {
        sum += playedStepSeconds(led, step);
    }
    return sum;
}

void PatternPlayer::advance(double seconds)
{
    // Written as a negation so that NaN is refused too.
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        return;
    }
    for (int led = 0; led < ledCount; ++led) {
        Position& at = m_positions[static_cast<std::size_t>(led)];
        // Whole loops bring the LED back where it was; a long gap (the machine slept) then costs
        // no more than one loop.
        double left = seconds;
        if (const double loop = playedLoopSeconds(led); left >= loop) {
            left = std::fmod(left, loop);
        }
        for (;;) {
            const double length = playedStepSeconds(led, at.step);
            const double rest = (1 - at.share) * length;
            if (left < rest) {
                // Rounding could bring the sum to 1, but a share must stay below 1.
                at.share = std::min(at.share + left / length, std::nextafter(1.0, 0.0));
                break;
            }
            // Time beyond this step carries into the next: with 0.7 s left and 0.5 s to its end,
            // the next step begins with 0.2 s to spend. An exact fit also moves on.
            left -= rest;
            at.step = (at.step + 1) % stepCount;
            at.share = 0;
        }
    }
}

void PatternPlayer::restart()
{
    // Moves the time mark to now, so that earlier time is not added to the fresh positions.
    update();
    m_positions.fill(Position{});
}

void PatternPlayer::stepForward()
{
    update();
    for (Position& at : m_positions) {
        at.step = (at.step + 1) % stepCount;
        at.share = 0;
    }
}

LedPlayState PatternPlayer::led(int led) const
{
    led = std::clamp(led, 0, ledCount - 1);
    const Position& at = m_positions[static_cast<std::size_t>(led)];
    const quint8 b = byteOf(led, at.step);
    LedPlayState state;
    state.step = at.step;
    state.mode = patternMode(b);
    state.time = patternTime(b);
    state.stepSeconds = stepSeconds(state.mode, state.time);
    // The share is scaled by the speed x1 length, so the brightness at a given position is the
    // same at every speed.
    state.secondsIntoStep = at.share * state.stepSeconds;
    state.brightness = brightness(state.mode, state.secondsIntoStep, state.stepSeconds);
    state.unknownMode = !isKnownMode(state.mode);
    return state;
}

double PatternPlayer::loopSeconds(int led) const
{
    led = std::clamp(led, 0, ledCount - 1);
    double sum = 0;
    for (int step = 0; step < stepCount; ++step) {
        const quint8 b = byteOf(led, step);
        sum += stepSeconds(patternMode(b), patternTime(b));
    }
    return sum;
}

double PatternPlayer::secondsToNextStep() const
{
    if (!isRunning()) {
        return std::numeric_limits<double>::infinity();
    }
    double soonest = std::numeric_limits<double>::infinity();
    for (int led = 0; led < ledCount; ++led) {
        const Position& at = m_positions[static_cast<std::size_t>(led)];
        // Measured in clock time: a quarter into a step that plays for 2 s, 1.5 s remain.
        soonest = std::min(soonest, (1 - at.share) * playedStepSeconds(led, at.step));
    }
    return soonest;
}

bool PatternPlayer::isSteady() const
{
    for (int led = 0; led < ledCount; ++led) {
        const Position& at = m_positions[static_cast<std::size_t>(led)];
        if (changesWithinStep(patternMode(byteOf(led, at.step)))) {
            return false;
        }
    }
    return true;
}

} // namespace mirelo
