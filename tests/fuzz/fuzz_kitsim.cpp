// The virtual kit's handling of what the program sends, on arbitrary bytes in arbitrary chunks
// and at arbitrary times, under each of its faults, paced or not.
//
// Input: a fault, its byte number and the pacing (four bytes), then chunks, each a header byte
// (low six bits: its length; high two: how long after the last chunk it arrives) and its bytes.
// Besides the sanitizers' checks it asserts that
// - a stored byte only ever changes to the byte a write exchange brought for that slot (the
//   byte that came that many places after a "W"), or that byte with its lowest bit flipped
//   where the store-wrong fault says so;
// - the replies stay bounded: never more than the longest reply and a garbage burst per byte
//   received;
// - a save hands over the kit's bytes as they are, and a hang-up only comes from its fault;
// - the timing report names an exchange that was asked for, once, with a time that is not
//   negative;
// - nothing stalls: given time, every byte received is taken, every reply goes out and no
//   write stays open.
#include "kitengine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::size_t longestReply = 300;
constexpr std::size_t garbageBurst = 11;
// Every byte received may bring a reply of a few hundred bytes, each paced on its own; far
// more steps than that means the kit spins.
constexpr std::size_t stepsPerByte = 400;

void check(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

kitsim::Faults faultFor(std::uint8_t which, int n)
{
    kitsim::Faults f;
    switch (which % 13) {
    case 1:
        f.silent = true;
        break;
    case 2:
        f.shortFirmware = true;
        break;
    case 3:
        f.longFirmware = true;
        break;
    case 4:
        f.wrongTerminator = true;
        break;
    case 5:
        f.shortRead = true;
        break;
    case 6:
        f.longRead = true;
        break;
    case 7:
        f.garbage = true;
        break;
    case 8:
        f.wrongAckAt = n;
        break;
    case 9:
        f.doubleAckAt = n;
        break;
    case 10:
        f.silentAt = n;
        break;
    case 11:
        f.hangupAt = n;
        break;
    case 12:
        f.storeWrongAt = n;
        break;
    default:
        break;
    }
    return f;
}

// Seconds between chunks: at once, a byte time or so, a pause, or longer than a write may stall.
constexpr double gaps[4] = {0.0, 0.0001, 0.01, 1.5};

class Run
{
public:
    Run(const kitsim::Settings& settings, const kitsim::Faults& faults)
        : m_settings(settings)
        , m_faults(faults)
        , m_kit(settings, faults, kitsim::defaultPattern())
        , m_stored(m_kit.eeprom())
    {
        m_kit.onSave = [this](const std::vector<unsigned char>& bytes) {
            check(bytes == m_kit.eeprom());
        };
        m_kit.onExchangeTimed = [this](char command, double seconds) {
            check(command == 'V' || command == 'R' || command == 'W');
            check(seconds >= 0);
            ++m_timed;
        };
        m_sent = m_kit.startUpBytes().size();
    }

    bool hungUp() const { return m_hungUp; }

    void receive(const unsigned char* data, std::size_t size, double at)
    {
        m_kit.receive(data, size, at);
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] == 'W') {
                m_writeStarts.push_back(m_received.size() + i);
            }
        }
        m_received.insert(m_received.end(), data, data + size);
        m_commands += std::size_t(std::count_if(
            data, data + size, [](unsigned char b) { return b == 'V' || b == 'R' || b == 'W'; }));
    }

    // Runs the kit up to `until`, waking whenever it has something due, as its main loop does.
    // The line takes the replies when the kit next wakes rather than byte by byte, as a reader
    // that is a little slow would: the kit must not care.
    void advance(double until)
    {
        double t = m_now;
        for (;;) {
            check(++m_steps < 1000 + stepsPerByte * m_received.size());
            const double next = m_kit.run(t);
            checkStored();
            for (;;) {
                unsigned char out[512];
                const std::size_t n = m_kit.dueOutput(t, out, sizeof out);
                m_kit.outputWritten(n, t);
                m_sent += n;
                if (n < sizeof out) {
                    break;
                }
            }
            check(m_sent <= garbageBurst + (longestReply + garbageBurst) * m_received.size());
            check(m_timed <= m_commands);
            if (m_kit.hangupDue(t)) {
                check(m_faults.hangupAt != kitsim::noByte);
                m_hungUp = true;
                return;
            }
            if (next >= 0 && next <= until) {
                t = std::max(t, next);
            } else if (t < until) {
                t = until;
            } else {
                break;
            }
        }
        m_now = until;
    }

    // Waits until everything is over: the kit has taken and answered all, within the time its
    // line and its faults can take for what it received.
    void finish()
    {
        const double longest =
            2.0 + double(m_received.size()) *
                      (m_settings.writeSeconds + 1.01 +
                       double(longestReply + garbageBurst + 1) * m_settings.byteTime);
        const double end = m_now + longest;
        while (!m_hungUp && m_now < end &&
               (m_kit.pendingInput() > 0 || m_kit.pendingOutput() > 0 || m_kit.isWriting())) {
            advance(m_now + 1.0);
        }
        if (!m_hungUp) {
            check(m_kit.pendingInput() == 0);
            check(m_kit.pendingOutput() == 0);
            check(!m_kit.isWriting());
        }
    }

private:
    void checkStored()
    {
        const std::vector<unsigned char>& now = m_kit.eeprom();
        check(now.size() == std::size_t(kitsim::patternSize));
        if (now == m_stored) {
            return;
        }
        for (int i = 0; i < kitsim::patternSize; ++i) {
            const unsigned char value = now.data()[i];
            if (value != m_stored.data()[i]) {
                check(broughtByAWrite(i, value));
                m_stored.data()[i] = value;
            }
        }
    }

    bool broughtByAWrite(int slot, unsigned char value) const
    {
        const unsigned char expected = m_faults.storeWrongAt == slot ? value ^ 0x01 : value;
        const unsigned char* received = m_received.data();
        for (const std::size_t p : m_writeStarts) {
            const std::size_t at = p + 1 + std::size_t(slot);
            if (at < m_received.size() && received[at] == expected) {
                return true;
            }
        }
        return false;
    }

    kitsim::Settings m_settings;
    kitsim::Faults m_faults;
    kitsim::KitEngine m_kit;
    std::vector<unsigned char> m_stored;
    std::vector<unsigned char> m_received;
    // Where a "W" came in m_received.
    std::vector<std::size_t> m_writeStarts;
    std::size_t m_sent = 0;
    std::size_t m_commands = 0;
    std::size_t m_timed = 0;
    double m_now = 0;
    std::size_t m_steps = 0;
    bool m_hungUp = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) {
        return 0;
    }
    // Byte numbers a little past the longest reply, so that "never" is among them.
    const int n = ((data[1] << 8) | data[2]) % 320;
    kitsim::Settings settings;
    settings.byteTime = (data[3] & 1) ? 10.0 / 19200 : 0.0;
    settings.writeSeconds = (data[3] & 2) ? 0.0034 : 0.0;
    Run run(settings, faultFor(data[0], n));

    std::size_t at = 4;
    double t = 0;
    while (at < size && !run.hungUp()) {
        const std::uint8_t header = data[at++];
        const std::size_t length = std::min<std::size_t>(header & 0x3F, size - at);
        t += gaps[header >> 6];
        run.advance(t);
        if (run.hungUp()) {
            break;
        }
        run.receive(data + at, length, t);
        at += length;
    }
    run.finish();
    return 0;
}
