#pragma once

#include "timerclock.h"

namespace mirelo::test {

// A timer clock that only moves when told to, so that a test decides exactly when a wait's
// deadline comes and what the time is then.
class HandTimerClock : public TimerClock
{
public:
    qint64 nanoseconds() const override { return m_now; }
    void start(int ms) override
    {
        m_due = m_now + qint64(ms) * 1000000;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    // Time passes; a timer that falls due meanwhile fires once.
    void advance(qint64 ns)
    {
        m_now += ns;
        if (m_active && m_now >= m_due) {
            m_active = false;
            emit timeout();
        }
    }
    // The timer fires now, early, as a coarse system timer may.
    void fireEarly()
    {
        if (m_active) {
            m_active = false;
            emit timeout();
        }
    }
    // When the timer is due, from now.
    qint64 dueInNs() const { return m_active ? m_due - m_now : -1; }

private:
    // Far from zero, as a steady clock is.
    qint64 m_now = 1000000000000;
    qint64 m_due = 0;
    bool m_active = false;
};

} // namespace mirelo::test
