#pragma once

#include "pattern.h"

#include <array>
#include <chrono>

namespace mirelo {

class PlaybackClock;

// What one LED of the preview shows at a moment.
struct LedPlayState
{
    int step = 0;               // 0 to 63
    int mode = 0;               // 0 to 7
    int time = 1;               // the step's time as the grid shows it, 1 to 32
    double stepSeconds = 0;     // the step's length at speed x1
    double secondsIntoStep = 0; // at speed x1 as well
    double brightness = 0;      // 0 (off) to 1 (fully on)
    bool unknownMode = false;   // modes 6 and 7, whose light the kit does not tell
};

// Plays the 256 pattern bytes the way this program reads the kit: each LED runs through its own
// 64 steps in order, step 1 first and step 1 again after step 64, independently of the others.
// The time comes from a clock handed in; update() brings every LED up to the clock's present.
//
// A position is kept as the step and the share of it that has passed, so that neither a change
// of speed nor an edit of the pattern makes an LED jump: it goes on from the same point of the
// same step, at the new pace.
class PatternPlayer
{
public:
    static constexpr int ledCount = patternLedCount;
    static constexpr int stepCount = patternStepCount;
    static constexpr double slowestSpeed = 0.25;
    static constexpr double fastestSpeed = 4;

    // The clock must outlive the player. Playing, not suspended, at speed x1, every LED at the
    // start of step 1 of an all-zero pattern.
    explicit PatternPlayer(const PlaybackClock& clock);

    // A step's length at speed x1: D = 30 / (32 - time) seconds for modes 4 and 5 (a time of 32,
    // a stored time of 0, lasts as long as 31), half of that for every other mode.
    static double stepSeconds(int mode, int time);
    // The brightness `seconds` into a step of `length` seconds: mode 1 rises from 0 to 1, mode 2
    // falls from 1 to 0, modes 4 and 5 rise to 1 at half the step and fall back to 0 at its end,
    // mode 3 is on, mode 0 and the unknown modes 6 and 7 are off.
    static double brightness(int mode, double seconds, double length);
    static bool isKnownMode(int mode) { return mode >= 0 && mode < namedModeCount; }
    // Mode 5 runs at the kit's own pace whatever the speed: the kit cannot change its time while
    // it runs.
    static bool followsSpeed(int mode) { return mode != int(LedMode::AutomaticRiseAndFall); }
    // Modes 1, 2, 4 and 5 change their light during a step; the others keep one light.
    static bool changesWithinStep(int mode)
    {
        return mode == int(LedMode::Rising) || mode == int(LedMode::Falling) || pulsesOnce(mode);
    }
    // Modes 4 and 5 rise and fall once a step, which makes their steps twice as long.
    static bool pulsesOnce(int mode)
    {
        return mode == int(LedMode::RiseAndFall) || mode == int(LedMode::AutomaticRiseAndFall);
    }

    // Every LED keeps its step and its share of it (the time up to now played the old pattern).
    void setPattern(const PatternBytes& pattern);
    const PatternBytes& pattern() const { return m_pattern; }

    // Clamped to x0.25 to x4. The time up to now counts at the old speed.
    void setSpeed(double factor);
    double speed() const { return m_speed; }

    // Paused by the user: the LEDs stay where they are until playing again.
    void setPlaying(bool playing);
    bool isPlaying() const { return m_playing; }
    // Suspended while nobody watches (the preview is closed): time stands still, as when paused,
    // and the LEDs go on from the same point afterwards.
    void setSuspended(bool suspended);
    bool isSuspended() const { return m_suspended; }
    bool isRunning() const { return m_playing && !m_suspended; }

    // Moves every LED on by the clock's time since the last update, if running.
    void update();
    // Every LED to the start of step 1.
    void restart();
    // Every LED to the start of its next step (step 1 after step 64).
    void stepForward();

    // As of the last update.
    LedPlayState led(int led) const;
    // The sum of the LED's 64 step lengths at speed x1: one loop of the kit.
    double loopSeconds(int led) const;
    // Clock seconds after the last update until the first LED begins a new step; infinite while
    // not running.
    double secondsToNextStep() const;
    // No LED's light changes before its step ends: nothing to draw until then.
    bool isSteady() const;

private:
    struct Position
    {
        int step = 0;
        double share = 0; // of the step that has passed, 0 to below 1
    };

    quint8 byteOf(int led, int step) const;
    // Clock seconds a step, or the whole loop, lasts at the present speed.
    double playedStepSeconds(int led, int step) const;
    double playedLoopSeconds(int led) const;
    void advance(double seconds);

    const PlaybackClock& m_clock;
    std::chrono::nanoseconds m_updatedAt{};
    PatternBytes m_pattern{};
    std::array<Position, ledCount> m_positions{};
    double m_speed = 1;
    bool m_playing = true;
    bool m_suspended = false;
};

} // namespace mirelo
