/*
 * Passes one busy flag around through move-only Hold objects and signals only real changes of it.
 */
#include "busygate.h"

namespace mirelo {

BusyGate::Hold& BusyGate::Hold::operator=(Hold&& other) noexcept
{
    if (this != &other) {
        release();
        m_gate = std::exchange(other.m_gate, nullptr);
    }
    return *this;
}

void BusyGate::Hold::release()
{
    if (m_gate) {
        // The pointer is cleared before the signal goes out, so a slot that releases this Hold
        // again finds nothing to do.
        std::exchange(m_gate, nullptr)->setBusy(false);
    }
}

BusyGate::Hold BusyGate::tryHold()
{
    if (m_busy) {
        return {};
    }
    setBusy(true);
    return Hold(this);
}

void BusyGate::setBusy(bool busy)
{
    if (m_busy != busy) {
        m_busy = busy;
        emit busyChanged(busy);
    }
}

} // namespace mirelo
