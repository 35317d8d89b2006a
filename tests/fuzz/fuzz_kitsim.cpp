// The virtual kit's handling of what the program sends, on arbitrary bytes in arbitrary chunks
// and at arbitrary times, under each of its faults, paced or not.
//
// Input: a fault, its byte number and the pacing (four bytes), then chunks, each a header byte
// (low six bits: its length, 0 to 62; high two: how long after the last chunk it arrives) and
// its bytes. Length 63 stands for a whole pattern of 256 bytes counting up from the next byte,
// so that short inputs can hold complete writes; scripts/fuzz.sh keeps inputs short
// (kitsim.options), as a long one only repeats what short ones do at many times the cost.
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
#include <cstring>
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

// Enough for a whole session (a firmware query, a read, a whole write and a read back) and
// then some; the cost of a run grows with what the kit takes, and more of it only repeats.
constexpr std::size_t receiveBudget = 400;

// Steps at the kit's own wake-up times before the rest of a gap goes by at once.
constexpr int onTimeSteps = 4;

// A chunk length that stands for 256 bytes made from one.
constexpr int wholePattern = 0x3F;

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
        m_received.reserve(receiveBudget + kitsim::patternSize);
    }

    bool hungUp() const { return m_hungUp; }
    std::size_t received() const { return m_received.size(); }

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

    // Runs the kit up to `until`. For a few steps it wakes whenever the kit has something due,
    // as its main loop does; then it wakes once, at `until`, as that loop does when the system
    // lets it run late, which the kit must also take in its stride. The line takes the replies
    // when the kit wakes rather than byte by byte, as a reader that is a little slow would.
    void advance(double until)
    {
        double t = m_now;
        int onTime = 0;
        for (;;) {
            check(++m_steps < 1000 + stepsPerByte * m_received.size());
            const double next = m_kit.run(t);
            checkStored();
            std::size_t drained = 0;
            for (;;) {
                unsigned char out[512];
                const std::size_t n = m_kit.dueOutput(t, out, sizeof out);
                m_kit.outputWritten(n, t);
                drained += n;
                if (n < sizeof out) {
                    break;
                }
            }
            m_sent += drained;
            check(m_sent <= garbageBurst + (longestReply + garbageBurst) * m_received.size());
            check(m_timed <= m_commands);
            if (m_kit.hangupDue(t)) {
                check(m_faults.hangupAt != kitsim::noByte);
                m_hungUp = true;
                return;
            }
            if (drained > 0 && next < 0) {
                // With the line empty the kit may find a stalled write; ask it again.
                continue;
            }
            if (next >= 0 && next <= until) {
                t = ++onTime < onTimeSteps ? std::max(t, next) : std::max(t, until);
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
    // Called after every step, so it looks at eight slots at a time: a slot-by-slot walk took
    // most of each run.
    void checkStored()
    {
        check(m_kit.eeprom().size() == std::size_t(kitsim::patternSize));
        const unsigned char* now = m_kit.eeprom().data();
        unsigned char* stored = m_stored.data();
        if (std::memcmp(now, stored, kitsim::patternSize) == 0) {
            return;
        }
        for (int word = 0; word < kitsim::patternSize; word += 8) {
            std::uint64_t a = 0;
            std::uint64_t b = 0;
            std::memcpy(&a, now + word, 8);
            std::memcpy(&b, stored + word, 8);
            if (a == b) {
                continue;
            }
            for (int i = word; i < word + 8; ++i) {
                if (now[i] != stored[i]) {
                    check(broughtByAWrite(i, now[i]));
                    stored[i] = now[i];
                }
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
    while (at < size && !run.hungUp() && run.received() < receiveBudget) {
        const std::uint8_t header = data[at++];
        t += gaps[header >> 6];
        run.advance(t);
        if (run.hungUp()) {
            break;
        }
        if ((header & 0x3F) == wholePattern) {
            // A pattern's worth of bytes, counting up from the next byte, in one chunk: a
            // short input can then hold whole writes.
            unsigned char pattern[kitsim::patternSize];
            const unsigned char first = at < size ? data[at++] : 0;
            for (int i = 0; i < kitsim::patternSize; ++i) {
                pattern[i] = (unsigned char)(first + i);
            }
            run.receive(pattern, sizeof pattern, t);
            continue;
        }
        const std::size_t length = std::min<std::size_t>(header & 0x3F, size - at);
        run.receive(data + at, length, t);
        at += length;
    }
    run.finish();
    return 0;
}
