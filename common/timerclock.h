#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace mirelo {

// A steady clock and a single timer: what the kit protocol measures its reply limits with, and
// what the recovery file's writer waits its second with. The program uses the system's
// (SystemTimerClock); a fuzz target or a test may drive time itself, so that a wait of five
// seconds passes in no time at all.
class TimerClock : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~TimerClock() override;

    // Nanoseconds from some fixed point; never goes back, whatever the time of day does.
    virtual qint64 nanoseconds() const = 0;
    // timeout() once, `ms` milliseconds from now or a little later; replaces an earlier start.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};

class SystemTimerClock : public TimerClock
{
    Q_OBJECT
public:
    explicit SystemTimerClock(QObject* parent = nullptr);

    qint64 nanoseconds() const override { return m_clock.nsecsElapsed(); }
    void start(int ms) override { m_timer.start(ms); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
};

} // namespace mirelo
