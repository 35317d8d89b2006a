/*
 * Starts the clock at construction and passes a precise single-shot timer's expiry on as
 * ReplyClock's timeout().
 */
#include "replyclock.h"

namespace mirelo {

ReplyClock::~ReplyClock() = default;

SteadyReplyClock::SteadyReplyClock(QObject* parent)
    : ReplyClock(parent)
{
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ReplyClock::timeout);
}

} // namespace mirelo
