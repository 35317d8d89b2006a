/*
 * Keeps a steady clock running from construction and passes a precise one-shot timer's expiry on
 * as timeout().
 */
#include "timerclock.h"

namespace mirelo {

TimerClock::~TimerClock() = default;

SystemTimerClock::SystemTimerClock(QObject* parent)
    : TimerClock(parent)
{
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TimerClock::timeout);
}

} // namespace mirelo
