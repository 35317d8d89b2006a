/*
 * Plays the kit's side of the serial exchange as a state machine that runs on times given by its
 * caller. receive() queues bytes with the time each is complete, run() feeds those that are due
 * through take(), and the answers wait in m_out until dueOutput() copies them and outputWritten()
 * confirms what the line took. m_writing decides whether a byte is a command or pattern data, and
 * m_busyUntil holds input back while a cell is being written. The times passed in must come from
 * one clock that does not run backwards. Exchanges to be timed wait in m_timed until they have
 * ended and their last byte is out.
 */
#include "kitengine.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace kitsim {

namespace {

// A write that stalls this long after its last acknowledgement is given up, as the program
// never pauses between pattern bytes unless it has abandoned the exchange.
constexpr double abandonSeconds = 1.0;
// Garbage follows a finished reply after this pause, long enough for the reply to have been read.
constexpr double garbagePauseSeconds = 0.02;
// The length is given because the text starts with a zero byte; built from the plain literal, the
// string would be empty. The 11 counts that zero, 0xff, "w", "@" and the seven letters.
const std::string garbageBytes = std::string("\x00\xffw@garbage", 11);

} // namespace

// The order matters beyond this table: the command line numbers its fault options by position
// here. The vector is static, so iterators and references from separate calls belong to the same
// object and stay valid.
const std::vector<FaultOption>& faultOptions()
{
    static const std::vector<FaultOption> options = {
        {"silent", false},           {"short-firmware", false}, {"long-firmware", false},
        {"wrong-terminator", false}, {"short-read", false},     {"long-read", false},
        {"garbage", false},          {"wrong-ack", true},       {"double-ack", true},
        {"silent-at", true},         {"hangup-at", true},       {"store-wrong", true},
    };
    return options;
}

// Accepts a decimal number from 0 to 100000 that fills the whole text, so "17x" and an empty text
// fail. errno is cleared first because strtol() sets it on overflow but does not reset it on
// success. Refusing negatives also keeps noByte (-1) from being entered as a byte number. On
// failure `value` is left as it was.
bool parseCount(const char* text, int& value)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 0 || v > 100000) {
        return false;
    }
    value = int(v);
    return true;
}

// Maps the name to a pointer to its member, first among the plain switches and then among the
// faults with a byte number. A switch ignores `argument`. For the others a missing or malformed
// number leaves the member alone and puts the reason in `error`. A new fault has to be added here
// and in faultOptions().
bool setFault(Faults& f, const std::string& name, const char* argument, std::string& error)
{
    bool* flag = name == "silent"             ? &f.silent
                 : name == "short-firmware"   ? &f.shortFirmware
                 : name == "long-firmware"    ? &f.longFirmware
                 : name == "wrong-terminator" ? &f.wrongTerminator
                 : name == "short-read"       ? &f.shortRead
                 : name == "long-read"        ? &f.longRead
                 : name == "garbage"          ? &f.garbage
                                              : nullptr;
    if (flag) {
        *flag = true;
        return true;
    }
    int* at = name == "wrong-ack"     ? &f.wrongAckAt
              : name == "double-ack"  ? &f.doubleAckAt
              : name == "silent-at"   ? &f.silentAt
              : name == "hangup-at"   ? &f.hangupAt
              : name == "store-wrong" ? &f.storeWrongAt
                                      : nullptr;
    if (!at) {
        error = "unknown fault: " + name;
        return false;
    }
    if (!argument || !parseCount(argument, *at)) {
        error = "invalid byte number for --" + name + ": " + (argument ? argument : "(none)");
        return false;
    }
    return true;
}

// Collects the settings in a fresh Faults and copies them out only when the whole line was good. A
// bad line therefore changes nothing, and a good one replaces the earlier faults instead of adding
// to them; an empty line clears them all.
bool parseFaultLine(const std::string& line, Faults& faults, std::string& error)
{
    Faults parsed;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        if (word.rfind("--", 0) != 0) {
            error = "not a fault option: " + word;
            return false;
        }
        const std::string name = word.substr(2);
        // The table tells whether the next word belongs to this option: "--wrong-ack 17" consumes
        // "17", whereas in "--silent 17" the "17" is read as an option of its own and refused. An
        // unknown name passes through to setFault(), which words the error.
        const auto option = std::find_if(faultOptions().begin(), faultOptions().end(),
                                         [&](const FaultOption& o) { return name == o.name; });
        std::string argument;
        if (option != faultOptions().end() && option->takesByte && !(words >> argument)) {
            error = "missing byte number for " + word;
            return false;
        }
        if (!setFault(parsed, name, argument.empty() ? nullptr : argument.c_str(), error)) {
            return false;
        }
    }
    faults = parsed;
    return true;
}

std::vector<unsigned char> defaultPattern()
{
    std::vector<unsigned char> bytes(patternSize);
    for (int step = 0; step < 64; ++step) {
        for (int led = 0; led < 4; ++led) {
            // One LED in four has mode 4, and it moves on by one with each step. The mode goes
            // into the top three bits and 32 minus the time into the low five: 4 * 32 | 22 = 150
            // for the lit LED, 22 for the others.
            const int mode = (step % 4 == led) ? 4 : 0;
            bytes[std::size_t(4 * step + led)] = (unsigned char)(mode * 32 | ((32 - 10) & 0x1f));
        }
    }
    return bytes;
}

KitEngine::KitEngine(const Settings& settings, const Faults& faults,
                     std::vector<unsigned char> eeprom)
    : m_settings(settings)
    , m_faults(faults)
    , m_eeprom(std::move(eeprom))
{
    // From here on the array has exactly 256 bytes, which the indexing in takePatternByte()
    // depends on. A shorter one is filled up with zeros, a longer one cut.
    m_eeprom.resize(patternSize);
}

std::string KitEngine::startUpBytes() const
{
    return m_faults.garbage ? garbageBytes : std::string();
}

// Returns before any formatting when nobody listens. A text longer than 255 characters is cut by
// vsnprintf().
void KitEngine::note(const char* format, ...)
{
    if (!onNote) {
        return;
    }
    char text[256];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    onNote(text);
}

void KitEngine::receive(const unsigned char* data, std::size_t size, double at)
{
    if (size == 0) {
        return;
    }
    // A batch starts when it was read or when the previous one is through, whichever is later, so
    // that reading early does not speed up the line. With a byte time of 0.5 ms, two bytes read at
    // 0 are complete at 0.5 and 1.0 ms; one read at 0.7 ms is then complete at 1.5 ms.
    const double first = std::max(at, m_rxDone) + m_settings.byteTime;
    m_in.push_back({std::string(reinterpret_cast<const char*>(data), size), first,
                    m_settings.byteTime, at, 0});
    m_inBytes += size;
    m_rxDone = first + double(size - 1) * m_settings.byteTime;
}

double KitEngine::run(double t)
{
    // A hang-up that is queued stops all further input, and a cell being written delays it, so
    // later bytes stay in m_in.
    while (!m_in.empty() && m_busyUntil <= t && !m_hangupQueued) {
        InRun& run = m_in.front();
        const double due = run.nextDue();
        if (due > t) {
            break;
        }
        const unsigned char byte = (unsigned char)run.bytes[run.taken++];
        // Copied before the run may be removed below, since `run` refers to the front element and
        // dangles after pop_front().
        const double arrived = run.arrived;
        --m_inBytes;
        if (run.taken == run.bytes.size()) {
            m_in.pop_front();
        }
        // A byte that was complete while the kit was busy counts as taken when the kit became
        // free, not at `t`, so a late call to run() does not stretch the simulated timing.
        take(byte, arrived, std::max(due, m_busyUntil));
    }
    if (writeStalled(t)) {
        note("write given up after %d of 256 bytes", m_index);
        endWrite();
    }
    // One burst per call. If another is already due, its time is returned as the next one and the
    // caller comes straight back.
    if (!m_garbageDue.empty() && m_garbageDue.front() <= t) {
        m_garbageDue.pop_front();
        queueReply(garbageBytes, t);
    }
    double next = -1;
    auto consider = [&next](double when) {
        if (next < 0 || when < next) {
            next = when;
        }
    };
    if (!m_in.empty() && !m_hangupQueued) {
        consider(std::max(m_in.front().nextDue(), m_busyUntil));
    }
    // The stall only counts once nothing else is left to do; waking for it earlier would find
    // it not yet due, again and again, until the last reply byte is out.
    if (m_writing && m_in.empty() && m_out.empty()) {
        // The extra millisecond carries the wake-up past the limit, as writeStalled() wants more
        // than a second: activity at 5.0 s gives a wake-up at 6.001 s.
        consider(m_lastActivity + abandonSeconds + 0.001);
    }
    if (!m_garbageDue.empty()) {
        consider(m_garbageDue.front());
    }
    return next;
}

std::size_t KitEngine::dueOutput(double t, unsigned char* out, std::size_t max) const
{
    std::size_t n = 0;
    for (const OutRun& run : m_out) {
        if (run.hangup || n == max || run.dueOf(0) > t) {
            break;
        }
        // How many of the run's bytes are due: all when unpaced, else those whose time came.
        std::size_t due = run.left();
        if (run.byteTime > 0) {
            // The division is only a first guess, which the two loops correct for rounding against
            // the exact due times. With bytes 10 ms apart and the first due at 1.000 s, t = 1.025
            // s gives 2 + 1 = 3 bytes.
            due = std::min(due, std::size_t((t - run.dueOf(0)) / run.byteTime) + 1);
            while (due > 0 && run.dueOf(due - 1) > t) {
                --due;
            }
            while (due < run.left() && run.dueOf(due) <= t) {
                ++due;
            }
        }
        const std::size_t k = std::min(due, max - n);
        std::memcpy(out + n, run.bytes.data() + run.sent, k);
        n += k;
        // Something of this run is left, either not yet due or without room in `out`. Later runs
        // have to wait behind it, or bytes would overtake each other.
        if (k < run.left()) {
            break;
        }
    }
    return n;
}

void KitEngine::outputWritten(std::size_t count, double at)
{
    // The program can only go on once an acknowledgement has reached it: a write's stall counts
    // from then, however late the line took it (the simulator itself may have been stopped).
    if (m_writing && count > 0) {
        m_lastActivity = std::max(m_lastActivity, at);
    }
    // m_outBytes is the sum of the unsent bytes in all runs. Capping the count by it guarantees
    // that the loop below finds a front element as long as count is above zero.
    count = std::min(count, m_outBytes);
    m_outBytes -= count;
    while (count > 0 && !m_out.front().hangup) {
        OutRun& run = m_out.front();
        const std::size_t taken = std::min(count, run.left());
        // Charges the bytes to the exchange they answer. lastSent moves on with each portion, so
        // it ends up as the time the final byte went out.
        if (run.exchange != 0) {
            for (TimedExchange& e : m_timed) {
                if (e.id == run.exchange) {
                    e.lastSent = at;
                    e.unsent -= taken;
                    break;
                }
            }
        }
        count -= taken;
        run.sent += taken;
        if (run.left() == 0) {
            m_out.pop_front();
        }
    }
    reportFinishedExchanges();
}

bool KitEngine::writeStalled(double t) const
{
    return m_writing && m_in.empty() && m_out.empty() && t - m_lastActivity > abandonSeconds;
}

bool KitEngine::hangupDue(double t) const
{
    return !m_out.empty() && m_out.front().hangup && m_out.front().due <= t;
}

void KitEngine::saveIfChanged()
{
    // The mark is cleared even when no onSave is set, so a callback installed later is not handed
    // an older change.
    if (m_dirty && onSave) {
        onSave(m_eeprom);
    }
    m_dirty = false;
}

// While a write is under way every byte is pattern data, even one that equals a command letter, so
// that test comes first. In the silent case the byte is dropped before an exchange is opened, and
// so leaves no timing.
void KitEngine::take(unsigned char byte, double arrived, double t)
{
    m_lastActivity = t;
    if (m_writing) {
        takePatternByte(byte, t);
        return;
    }
    if (m_faults.silent) {
        note("silent: 0x%02x ignored", byte);
        return;
    }
    if (byte == 'V' || byte == 'R' || byte == 'W') {
        beginExchange(char(byte), arrived);
    }
    switch (byte) {
    case 'V': {
        note("V: firmware text");
        std::string text = m_settings.firmware;
        if (m_faults.shortFirmware) {
            // Bounded by the text's own length as well, since the firmware text can be set shorter
            // than 11 bytes. The default "KITSIM V1.00" becomes "KITSIM V1.0".
            text = text.substr(0, std::min<std::size_t>(text.size(), 11));
        } else if (m_faults.longFirmware) {
            text += "+EXT";
        }
        sendReply(text, t);
        break;
    }
    case 'R': {
        note("R: pattern");
        std::string reply(reinterpret_cast<const char*>(m_eeprom.data()), m_eeprom.size());
        if (!m_faults.shortRead) {
            reply += m_faults.wrongTerminator ? '#' : '@';
        }
        if (m_faults.longRead) {
            // Fills up to 300 bytes with letters: after 256 pattern bytes and the terminator that
            // is 43 more.
            for (int i = 0; reply.size() < 300; ++i) {
                reply += char('a' + i % 26);
            }
        }
        sendReply(reply, t);
        break;
    }
    case 'W':
        note("W: taking 256 bytes");
        // There is no reply to the command itself; the acknowledgements follow byte by byte from
        // takePatternByte().
        m_writing = true;
        m_index = 0;
        break;
    default:
        note("0x%02x ignored", byte);
        break;
    }
}

// The order of the checks sets what each fault leaves behind: a hang-up comes before the byte is
// stored, silence and a wrong acknowledgement after it. A hang-up also skips endWrite(), so the
// bytes stored so far stay marked as unsaved until saveIfChanged() is called.
void KitEngine::takePatternByte(unsigned char byte, double t)
{
    const int i = m_index++;
    if (i == m_faults.hangupAt) {
        note("hanging up at pattern byte %d", i);
        queueHangup(t);
        m_writing = false;
        endExchange();
        return;
    }
    if (i == m_faults.storeWrongAt) {
        note("pattern byte %d stored wrong", i);
        m_eeprom[std::size_t(i)] = byte ^ 0x01;
    } else {
        m_eeprom[std::size_t(i)] = byte;
    }
    m_dirty = true;
    // The cell's write time comes before the acknowledgement and blocks input meanwhile. With 3.4
    // ms and a byte taken at 0.5 ms, the kit is busy until 3.9 ms, and the "w" then needs a byte
    // time of its own.
    const double ready = t + m_settings.writeSeconds;
    m_busyUntil = ready;
    if (i == m_faults.silentAt) {
        note("silent at pattern byte %d", i);
        endWrite();
        return;
    }
    if (i == m_faults.wrongAckAt) {
        note("wrong acknowledgement at pattern byte %d", i);
        queueReply("x", ready);
        endWrite();
        return;
    }
    queueReply(i == m_faults.doubleAckAt ? "ww" : "w", ready);
    // The program cannot answer before the acknowledgement, so the stall is measured from then at
    // the earliest; outputWritten() moves it on to the actual sending.
    m_lastActivity = ready;
    if (m_index == patternSize) {
        note("write complete");
        endWrite();
        finishReply(ready);
    }
}

// A reply, cut short where a silence or a hang-up fault says.
void KitEngine::sendReply(const std::string& reply, double t)
{
    // A fault position at or beyond the end of the reply has no effect: 300 against a 257-byte
    // read lets the whole reply through. Where both faults apply, the hang-up wins. A position of
    // 5 cuts "KITSIM V1.00" to "KITSI", and a reply that was cut brings no garbage after it.
    const bool hangup = m_faults.hangupAt != noByte && m_faults.hangupAt < int(reply.size());
    const bool silence = m_faults.silentAt != noByte && m_faults.silentAt < int(reply.size());
    if (!hangup && !silence) {
        queueReply(reply, t);
        endExchange();
        finishReply(t);
        return;
    }
    const int cut = hangup ? m_faults.hangupAt : m_faults.silentAt;
    note(hangup ? "hanging up after %d reply bytes" : "silent after %d reply bytes", cut);
    queueReply(reply.substr(0, std::size_t(cut)), t);
    if (hangup) {
        queueHangup(t);
    }
    endExchange();
}

void KitEngine::endWrite()
{
    m_writing = false;
    endExchange();
    saveIfChanged();
}

void KitEngine::finishReply(double t)
{
    if (m_faults.garbage) {
        // The pause runs from the due time of the last queued byte, not from the moment it was
        // queued, as a paced reply takes a while to go out.
        const double last = m_out.empty() ? t : m_out.back().lastDue();
        m_garbageDue.push_back(last + garbagePauseSeconds);
    }
}

void KitEngine::queueReply(std::string_view bytes, double t)
{
    if (bytes.empty()) {
        return;
    }
    // A reply starts no earlier than the end of the one before it. Each byte is due when it would
    // be complete on the line, hence the extra byte time for the first.
    const double due = std::max(t, m_txDone);
    long exchange = 0;
    if (!m_timed.empty()) {
        TimedExchange& current = m_timed.back();
        if (!current.ended) {
            exchange = current.id;
            current.unsent += bytes.size();
        }
    }
    const double byteTime = m_settings.byteTime;
    // Joining needs no new due time: a run of three bytes ends at m_txDone, and the next byte's
    // place in the run gives exactly m_txDone plus one byte time. Bytes of another exchange start
    // a run of their own, so that outputWritten() can tell them apart.
    const bool follows = t <= m_txDone;
    m_outBytes += bytes.size();
    m_txDone = due + double(bytes.size()) * byteTime;
    // Bytes that follow the last ones without a pause join their run.
    if (follows && !m_out.empty()) {
        OutRun& last = m_out.back();
        if (!last.hangup && last.exchange == exchange && last.byteTime == byteTime) {
            last.bytes += bytes;
            return;
        }
    }
    m_out.push_back({std::string(bytes), due + byteTime, byteTime, false, exchange, 0});
}

// The hang-up takes its place behind all queued bytes, so earlier answers still go out. It holds
// no bytes and does not count in m_outBytes.
void KitEngine::queueHangup(double t)
{
    m_out.push_back({{}, std::max(t, m_txDone), 0, true, 0, 0});
    m_hangupQueued = true;
}

// Ending the previous exchange first keeps at most one open, and it is the last in m_timed, which
// queueReply() and endExchange() build on. Without a callback nothing is recorded and replies
// carry exchange 0.
void KitEngine::beginExchange(char command, double arrived)
{
    if (!onExchangeTimed) {
        return;
    }
    endExchange();
    m_timed.push_back({++m_lastExchange, command, arrived});
}

// No more reply bytes come for the current exchange; it is reported once they are out.
void KitEngine::endExchange()
{
    if (!m_timed.empty() && !m_timed.back().ended) {
        m_timed.back().ended = true;
        reportFinishedExchanges();
    }
}

void KitEngine::reportFinishedExchanges()
{
    // Works from the front and stops at the first one still unfinished, so reports come in the
    // order of the commands. An exchange whose lastSent is still negative sent nothing and is
    // dropped without a report.
    while (!m_timed.empty() && m_timed.front().ended && m_timed.front().unsent == 0) {
        const TimedExchange e = m_timed.front();
        m_timed.pop_front();
        if (e.lastSent >= 0 && onExchangeTimed) {
            onExchangeTimed(e.command, e.lastSent - e.started);
        }
    }
}

} // namespace kitsim
