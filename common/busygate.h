#pragma once

#include <QObject>

#include <utility>

namespace mirelo {

// Marks the one kit exchange that may run at a time. The exchange waits run the event loop, so
// clicks keep arriving while the kit answers; every command that talks to the kit, touches a
// file, fills a column or edits the grid asks the gate first and does nothing while it is held.
class BusyGate : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool isBusy() const { return m_busy; }

    // Held for the lifetime of the object; a default-constructed or moved-from Hold holds nothing.
    class Hold
    {
    public:
        Hold() = default;
        explicit Hold(BusyGate* gate)
            : m_gate(gate)
        {}
        Hold(Hold&& other) noexcept
            : m_gate(std::exchange(other.m_gate, nullptr))
        {}
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { release(); }
        explicit operator bool() const { return m_gate != nullptr; }
        void release();

    private:
        BusyGate* m_gate = nullptr;
    };

    // An empty Hold when the gate is already held.
    [[nodiscard]] Hold tryHold();

signals:
    void busyChanged(bool busy);

private:
    void setBusy(bool busy);

    bool m_busy = false;
};

} // namespace mirelo
