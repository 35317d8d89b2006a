// mirelo-kitsim: a stand-in for the LED kit on a pseudo-terminal.
//
// The program under test opens the slave side like any serial device; this process sits on the
// master side and answers the kit's three commands. It keeps the slave side open itself, so the
// port can be closed and reopened without the pseudo-terminal hanging up, and it can pace its
// traffic like the real 19200-baud line with the EEPROM's write time, or misbehave on purpose.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <getopt.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

constexpr int patternSize = 256;
constexpr int noByte = -1;
// A write that stalls this long after its last acknowledgement is given up, as the program
// never pauses between pattern bytes unless it has abandoned the exchange.
constexpr double abandonSeconds = 1.0;
// Garbage follows a finished reply after this pause, long enough for the reply to have been read.
constexpr double garbagePauseSeconds = 0.02;
// How early --precise wakes before a due byte; more than the system's wake-up latency.
constexpr double preciseSpinSeconds = 0.0002;
const std::string garbageBytes = std::string("\x00\xffw@garbage", 11);

volatile sig_atomic_t stopSignal = 0;

void onSignal(int signal)
{
    stopSignal = signal;
}

double now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Options
{
    std::string link;
    std::string eeprom;
    std::string received;
    std::string timing;
    std::string firmware = "KITSIM V1.00";
    double baud = 19200;
    double writeMs = 3.4;
    bool exitWithParent = false;
    bool precise = false;
    bool verbose = false;
    // Faults.
    bool silent = false;
    bool shortFirmware = false;
    bool longFirmware = false;
    bool wrongTerminator = false;
    bool shortRead = false;
    bool longRead = false;
    bool garbage = false;
    int wrongAckAt = noByte;
    int doubleAckAt = noByte;
    int silentAt = noByte;
    int hangupAt = noByte;
    int storeWrongAt = noByte;
};

void printHelp(std::FILE* out)
{
    std::fputs(
        "Usage: mirelo-kitsim [OPTION]...\n"
        "A virtual LED kit on a pseudo-terminal. Prints the device path of the slave side on\n"
        "the first line of standard output; point the editor's serial port at that path (for\n"
        "COM1: MIRELO_COM1=PATH). Answers \"V\" with its firmware text, \"R\" with its 256\n"
        "pattern bytes and \"@\", and \"W\" by taking 256 pattern bytes, acknowledging each with\n"
        "\"w\". Ends on SIGTERM, SIGINT or SIGHUP.\n"
        "\n"
        "Device and storage:\n"
        "  --link PATH        also make PATH a symbolic link to the device (a stale link there\n"
        "                     is replaced; anything else is left alone and is an error). The\n"
        "                     link is removed at exit.\n"
        "  --eeprom FILE      keep the 256 pattern bytes in FILE (raw binary), so that they\n"
        "                     outlive a run. A missing FILE is created with a default pattern.\n"
        "                     Saved by replacing the file whole after each write exchange, so\n"
        "                     a killed simulator never leaves a torn file. Without it (or with\n"
        "                     an empty FILE) the bytes live in memory only.\n"
        "  --firmware TEXT    the firmware text sent for \"V\" (default \"KITSIM V1.00\", 12\n"
        "                     characters). \\xHH stands for any byte, \\\\ for a backslash.\n"
        "  --received FILE    log every byte received from the program, raw, to FILE\n"
        "                     (truncated at start-up).\n"
        "  --timing FILE      append one line to FILE for every exchange: its command letter\n"
        "                     and the microseconds from reading the command byte off the line\n"
        "                     to handing the last byte of its reply or acknowledgement to the\n"
        "                     line (monotonic clock), e.g. \"W 912345\". A command that is\n"
        "                     never answered leaves no line. Flushed line by line.\n"
        "\n"
        "Timing:\n"
        "  --baud N           pace the line like N baud, 10 bits per byte, in both directions\n"
        "                     (default 19200; 0 sends and takes bytes as fast as possible).\n"
        "  --write-ms MS      EEPROM write time per pattern byte before its acknowledgement\n"
        "                     (default 3.4; 0 for none; fractions allowed).\n"
        "  --precise          keep to the paced times within a few microseconds: wake a\n"
        "                     little early and spin until each byte is due. Costs CPU in\n"
        "                     the simulator; for timing measurements.\n"
        "\n"
        "Faults (meant one at a time; N counts bytes from 0):\n"
        "  --silent           never answer anything.\n"
        "  --short-firmware   send only the first 11 bytes of the firmware text.\n"
        "  --long-firmware    send the firmware text followed by 4 more bytes \"+EXT\".\n"
        "  --wrong-terminator end the read reply with \"#\" instead of \"@\".\n"
        "  --short-read       send the 256 pattern bytes of a read without the terminator.\n"
        "  --long-read        send 300 bytes for a read: the 256 bytes, \"@\", then 43 more.\n"
        "  --wrong-ack N      acknowledge pattern byte N of a write with \"x\", then stop\n"
        "                     taking pattern bytes.\n"
        "  --double-ack N     acknowledge pattern byte N of a write with \"ww\".\n"
        "  --store-wrong N    a write: acknowledge pattern byte N as usual but store it with\n"
        "                     its lowest bit flipped (the byte XOR 0x01), as a worn cell\n"
        "                     would; only reading it back shows it.\n"
        "  --silent-at N      a write: take pattern byte N without acknowledging it, then\n"
        "                     stop taking pattern bytes. A reply to \"V\" or \"R\": send its\n"
        "                     bytes 0 to N-1 only.\n"
        "  --hangup-at N      a write: hang up on receiving pattern byte N. A reply to \"V\"\n"
        "                     or \"R\": hang up after sending its bytes 0 to N-1. Hanging up\n"
        "                     closes the pseudo-terminal and ends the simulator.\n"
        "  --garbage          send unsolicited bytes at start-up and shortly after every\n"
        "                     finished reply (they contain \"w\" and \"@\").\n"
        "\n"
        "Other:\n"
        "  --exit-with-parent end when the process that started the simulator ends (Linux).\n"
        "  --verbose          describe every command on standard error.\n"
        "  --help             show this help and exit.\n"
        "\n"
        "After a stop in the middle of a write (a fault above, or a program that gave up) the\n"
        "simulator takes commands again; an unfinished write is also given up after 1 s\n"
        "without a byte.\n",
        out);
}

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

bool parseNumber(const char* text, double& value)
{
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(v) || v < 0 || v > 1e7) {
        return false;
    }
    value = v;
    return true;
}

bool unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (i + 3 < text.size() && text[i + 1] == 'x' &&
                   std::isxdigit((unsigned char)text[i + 2]) &&
                   std::isxdigit((unsigned char)text[i + 3])) {
            out += char(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

enum OptionId
{
    optLink = 1000,
    optEeprom,
    optFirmware,
    optReceived,
    optTiming,
    optBaud,
    optWriteMs,
    optSilent,
    optShortFirmware,
    optLongFirmware,
    optWrongTerminator,
    optShortRead,
    optLongRead,
    optWrongAck,
    optDoubleAck,
    optSilentAt,
    optHangupAt,
    optStoreWrong,
    optGarbage,
    optExitWithParent,
    optPrecise,
    optVerbose,
    optHelp,
};

// 0 to go on, otherwise the exit status.
int parseOptions(int argc, char** argv, Options& o)
{
    static const option longOptions[] = {
        {"link", required_argument, nullptr, optLink},
        {"eeprom", required_argument, nullptr, optEeprom},
        {"firmware", required_argument, nullptr, optFirmware},
        {"received", required_argument, nullptr, optReceived},
        {"timing", required_argument, nullptr, optTiming},
        {"baud", required_argument, nullptr, optBaud},
        {"write-ms", required_argument, nullptr, optWriteMs},
        {"silent", no_argument, nullptr, optSilent},
        {"short-firmware", no_argument, nullptr, optShortFirmware},
        {"long-firmware", no_argument, nullptr, optLongFirmware},
        {"wrong-terminator", no_argument, nullptr, optWrongTerminator},
        {"short-read", no_argument, nullptr, optShortRead},
        {"long-read", no_argument, nullptr, optLongRead},
        {"wrong-ack", required_argument, nullptr, optWrongAck},
        {"double-ack", required_argument, nullptr, optDoubleAck},
        {"silent-at", required_argument, nullptr, optSilentAt},
        {"hangup-at", required_argument, nullptr, optHangupAt},
        {"store-wrong", required_argument, nullptr, optStoreWrong},
        {"garbage", no_argument, nullptr, optGarbage},
        {"exit-with-parent", no_argument, nullptr, optExitWithParent},
        {"precise", no_argument, nullptr, optPrecise},
        {"verbose", no_argument, nullptr, optVerbose},
        {"help", no_argument, nullptr, optHelp},
        {nullptr, 0, nullptr, 0},
    };
    auto bad = [](const char* what, const char* value) {
        std::fprintf(stderr, "mirelo-kitsim: invalid %s: %s\n", what, value);
        return 2;
    };
    int c = 0;
    while ((c = getopt_long(argc, argv, "", longOptions, nullptr)) != -1) {
        switch (c) {
        case optLink:
            o.link = optarg;
            break;
        case optEeprom:
            o.eeprom = optarg;
            break;
        case optReceived:
            o.received = optarg;
            break;
        case optTiming:
            o.timing = optarg;
            break;
        case optFirmware:
            if (!unescape(optarg, o.firmware)) {
                return bad("firmware text (use \\xHH or \\\\)", optarg);
            }
            break;
        case optBaud:
            if (!parseNumber(optarg, o.baud)) {
                return bad("baud rate", optarg);
            }
            break;
        case optWriteMs:
            if (!parseNumber(optarg, o.writeMs)) {
                return bad("write time", optarg);
            }
            break;
        case optSilent:
            o.silent = true;
            break;
        case optShortFirmware:
            o.shortFirmware = true;
            break;
        case optLongFirmware:
            o.longFirmware = true;
            break;
        case optWrongTerminator:
            o.wrongTerminator = true;
            break;
        case optShortRead:
            o.shortRead = true;
            break;
        case optLongRead:
            o.longRead = true;
            break;
        case optGarbage:
            o.garbage = true;
            break;
        case optWrongAck:
        case optDoubleAck:
        case optSilentAt:
        case optHangupAt:
        case optStoreWrong: {
            int n = 0;
            if (!parseCount(optarg, n)) {
                return bad("byte number", optarg);
            }
            (c == optWrongAck    ? o.wrongAckAt
             : c == optDoubleAck ? o.doubleAckAt
             : c == optSilentAt  ? o.silentAt
             : c == optHangupAt  ? o.hangupAt
                                 : o.storeWrongAt) = n;
            break;
        }
        case optExitWithParent:
            o.exitWithParent = true;
            break;
        case optPrecise:
            o.precise = true;
            break;
        case optVerbose:
            o.verbose = true;
            break;
        case optHelp:
            printHelp(stdout);
            return -1;
        default:
            printHelp(stderr);
            return 2;
        }
    }
    if (optind < argc) {
        std::fprintf(stderr, "mirelo-kitsim: unexpected argument: %s\n", argv[optind]);
        return 2;
    }
    return 0;
}

// A rise-and-fall light that runs along the four LEDs, time 10 everywhere.
std::vector<unsigned char> defaultPattern()
{
    std::vector<unsigned char> bytes(patternSize);
    for (int step = 0; step < 64; ++step) {
        for (int led = 0; led < 4; ++led) {
            const int mode = (step % 4 == led) ? 4 : 0;
            bytes[std::size_t(4 * step + led)] = (unsigned char)(mode * 32 | ((32 - 10) & 0x1f));
        }
    }
    return bytes;
}

bool writeAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Replaces the file whole: a new file beside it, synced, then renamed over it.
bool saveEeprom(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        std::fprintf(stderr, "mirelo-kitsim: cannot save %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    const bool ok =
        ::fchmod(fd, 0644) == 0 && writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "mirelo-kitsim: cannot save %s: %s\n", path.c_str(),
                     std::strerror(ok ? errno : savedErrno));
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool loadEeprom(const std::string& path, std::vector<unsigned char>& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            std::fprintf(stderr, "mirelo-kitsim: cannot read %s: %s\n", path.c_str(),
                         std::strerror(errno));
            return false;
        }
        bytes = defaultPattern();
        return saveEeprom(path, bytes);
    }
    std::vector<unsigned char> data(patternSize + 1);
    std::size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += std::size_t(n);
    }
    ::close(fd);
    if (got != patternSize) {
        std::fprintf(stderr, "mirelo-kitsim: %s does not hold exactly %d bytes; left alone\n",
                     path.c_str(), patternSize);
        return false;
    }
    data.resize(patternSize);
    bytes = data;
    return true;
}

// One byte (or the hang-up) due on the line at a given time.
struct OutItem
{
    double due = 0;
    int byte = 0;
    bool hangup = false;
    // The exchange the byte answers (0 for none, as garbage).
    long exchange = 0;
};

struct InItem
{
    double due = 0;
    unsigned char byte = 0;
    // When it was read off the line.
    double arrived = 0;
};

// One exchange as --timing sees it: from its command byte to its last reply byte.
struct TimedExchange
{
    long id = 0;
    char command = 0;
    double started = 0;
    double lastSent = -1;
    int unsent = 0;
    bool ended = false;
};

class Kit
{
public:
    Kit(const Options& o, int master, std::FILE* timing)
        : m_o(o)
        , m_master(master)
        , m_timing(timing)
    {
        m_byteTime = o.baud > 0 ? 10.0 / o.baud : 0.0;
    }

    std::vector<unsigned char> eeprom;
    bool hungUp = false;

    // Stale bytes that wait in the line before the program opens it; written before the device
    // is announced, so that they are there whenever the program comes.
    void startUp()
    {
        if (m_o.garbage) {
            writeAll(m_master, reinterpret_cast<const unsigned char*>(garbageBytes.data()),
                     garbageBytes.size());
        }
    }

    // Bytes read from the line: each is complete a byte time after the previous one.
    void receive(const unsigned char* data, std::size_t size, double at)
    {
        for (std::size_t i = 0; i < size; ++i) {
            m_rxDone = std::max(at, m_rxDone) + m_byteTime;
            m_in.push_back({m_rxDone, data[i], at});
        }
    }

    // Runs everything that is due. Returns the time of the next thing to do, or a negative
    // number when nothing waits.
    double run(double t)
    {
        while (!m_in.empty() && m_in.front().due <= t && m_busyUntil <= t && !hungUp) {
            const InItem item = m_in.front();
            m_in.pop_front();
            take(item, std::max(item.due, m_busyUntil));
        }
        if (!hungUp) {
            flushOutput(t);
        }
        if (m_writing && m_in.empty() && m_out.empty() && t - m_lastActivity > abandonSeconds) {
            note("write given up after %d of 256 bytes", m_index);
            endWrite();
        }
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
        if (!m_in.empty()) {
            consider(std::max(m_in.front().due, m_busyUntil));
        }
        if (!m_out.empty()) {
            consider(m_out.front().due);
        }
        if (m_writing) {
            consider(m_lastActivity + abandonSeconds + 0.001);
        }
        if (!m_garbageDue.empty()) {
            consider(m_garbageDue.front());
        }
        return next;
    }

    bool outputBlocked() const { return m_blocked; }

    // Saves an unsaved change: on stop, or when the write ends.
    void saveIfChanged()
    {
        if (m_dirty && !m_o.eeprom.empty()) {
            saveEeprom(m_o.eeprom, eeprom);
        }
        m_dirty = false;
    }

private:
    __attribute__((format(printf, 2, 3))) void note(const char* format, ...)
    {
        if (m_o.verbose) {
            std::va_list args;
            va_start(args, format);
            std::fputs("mirelo-kitsim: ", stderr);
            std::vfprintf(stderr, format, args);
            std::fputc('\n', stderr);
            va_end(args);
        }
    }

    void take(const InItem& item, double t)
    {
        const unsigned char byte = item.byte;
        m_lastActivity = t;
        if (m_writing) {
            takePatternByte(byte, t);
            return;
        }
        if (m_o.silent) {
            note("silent: 0x%02x ignored", byte);
            return;
        }
        if (byte == 'V' || byte == 'R' || byte == 'W') {
            beginExchange(char(byte), item.arrived);
        }
        switch (byte) {
        case 'V': {
            note("V: firmware text");
            std::string text = m_o.firmware;
            if (m_o.shortFirmware) {
                text = text.substr(0, std::min<std::size_t>(text.size(), 11));
            } else if (m_o.longFirmware) {
                text += "+EXT";
            }
            sendReply(text, t);
            break;
        }
        case 'R': {
            note("R: pattern");
            std::string reply(eeprom.begin(), eeprom.end());
            if (!m_o.shortRead) {
                reply += m_o.wrongTerminator ? '#' : '@';
            }
            if (m_o.longRead) {
                for (int i = 0; reply.size() < 300; ++i) {
                    reply += char('a' + i % 26);
                }
            }
            sendReply(reply, t);
            break;
        }
        case 'W':
            note("W: taking 256 bytes");
            m_writing = true;
            m_index = 0;
            break;
        default:
            note("0x%02x ignored", byte);
            break;
        }
    }

    void takePatternByte(unsigned char byte, double t)
    {
        const int i = m_index++;
        if (i == m_o.hangupAt) {
            note("hanging up at pattern byte %d", i);
            queueHangup(t);
            m_writing = false;
            endExchange();
            return;
        }
        if (i == m_o.storeWrongAt) {
            note("pattern byte %d stored wrong", i);
            eeprom[std::size_t(i)] = byte ^ 0x01;
        } else {
            eeprom[std::size_t(i)] = byte;
        }
        m_dirty = true;
        const double ready = t + m_o.writeMs / 1000.0;
        m_busyUntil = ready;
        if (i == m_o.silentAt) {
            note("silent at pattern byte %d", i);
            endWrite();
            return;
        }
        if (i == m_o.wrongAckAt) {
            note("wrong acknowledgement at pattern byte %d", i);
            queueReply("x", ready);
            endWrite();
            return;
        }
        queueReply(i == m_o.doubleAckAt ? "ww" : "w", ready);
        m_lastActivity = ready;
        if (m_index == patternSize) {
            note("write complete");
            endWrite();
            finishReply();
        }
    }

    // A reply, cut short where a silence or a hang-up fault says.
    void sendReply(const std::string& reply, double t)
    {
        const bool hangup = m_o.hangupAt != noByte && m_o.hangupAt < int(reply.size());
        const bool silence = m_o.silentAt != noByte && m_o.silentAt < int(reply.size());
        if (!hangup && !silence) {
            queueReply(reply, t);
            endExchange();
            finishReply();
            return;
        }
        const int cut = hangup ? m_o.hangupAt : m_o.silentAt;
        note(hangup ? "hanging up after %d reply bytes" : "silent after %d reply bytes", cut);
        queueReply(reply.substr(0, std::size_t(cut)), t);
        if (hangup) {
            queueHangup(t);
        }
        endExchange();
    }

    void beginExchange(char command, double arrived)
    {
        if (!m_timing) {
            return;
        }
        endExchange();
        m_timed.push_back({++m_lastExchange, command, arrived});
    }

    // No more reply bytes come for the current exchange; its line is written once they are out.
    void endExchange()
    {
        if (!m_timed.empty() && !m_timed.back().ended) {
            m_timed.back().ended = true;
            logFinishedExchanges();
        }
    }

    void logFinishedExchanges()
    {
        while (!m_timed.empty() && m_timed.front().ended && m_timed.front().unsent == 0) {
            const TimedExchange& e = m_timed.front();
            if (e.lastSent >= 0) {
                std::fprintf(m_timing, "%c %.0f\n", e.command, (e.lastSent - e.started) * 1e6);
                std::fflush(m_timing);
            }
            m_timed.pop_front();
        }
    }

    void sentExchangeByte(long exchange, double at)
    {
        for (TimedExchange& e : m_timed) {
            if (e.id == exchange) {
                e.lastSent = at;
                --e.unsent;
                break;
            }
        }
    }

    void endWrite()
    {
        m_writing = false;
        endExchange();
        saveIfChanged();
    }

    void finishReply()
    {
        if (m_o.garbage) {
            const double last = m_out.empty() ? now() : m_out.back().due;
            m_garbageDue.push_back(last + garbagePauseSeconds);
        }
    }

    void queueReply(const std::string& bytes, double t)
    {
        double due = std::max(t, m_txDone);
        long exchange = 0;
        if (!m_timed.empty() && !m_timed.back().ended) {
            exchange = m_timed.back().id;
            m_timed.back().unsent += int(bytes.size());
        }
        for (const char c : bytes) {
            due += m_byteTime;
            m_out.push_back({due, (unsigned char)c, false, exchange});
        }
        m_txDone = due;
    }

    void queueHangup(double t) { m_out.push_back({std::max(t, m_txDone), 0, true}); }

    void flushOutput(double t)
    {
        unsigned char chunk[512];
        std::size_t n = 0;
        for (const OutItem& item : m_out) {
            if (item.due > t || item.hangup || n == sizeof chunk) {
                break;
            }
            chunk[n++] = (unsigned char)item.byte;
        }
        m_blocked = false;
        if (n > 0) {
            const ssize_t written = ::write(m_master, chunk, n);
            if (written < 0) {
                if (errno == EAGAIN || errno == EINTR) {
                    m_blocked = true;
                    return;
                }
                std::fprintf(stderr, "mirelo-kitsim: write: %s\n", std::strerror(errno));
                hungUp = true;
                return;
            }
            if (m_timing) {
                const double sentAt = now();
                for (ssize_t k = 0; k < written; ++k) {
                    if (m_out[std::size_t(k)].exchange != 0) {
                        sentExchangeByte(m_out[std::size_t(k)].exchange, sentAt);
                    }
                }
            }
            m_out.erase(m_out.begin(), m_out.begin() + written);
            if (m_timing) {
                logFinishedExchanges();
            }
            if (std::size_t(written) < n) {
                m_blocked = true;
                return;
            }
        }
        if (!m_out.empty() && m_out.front().hangup && m_out.front().due <= t) {
            hungUp = true;
        }
    }

    const Options& m_o;
    int m_master = -1;
    std::FILE* m_timing = nullptr;
    std::deque<TimedExchange> m_timed;
    long m_lastExchange = 0;
    double m_byteTime = 0;
    std::deque<InItem> m_in;
    std::deque<OutItem> m_out;
    std::deque<double> m_garbageDue;
    double m_rxDone = 0;
    double m_txDone = 0;
    double m_busyUntil = 0;
    double m_lastActivity = 0;
    bool m_writing = false;
    bool m_dirty = false;
    bool m_blocked = false;
    int m_index = 0;
};

class LinkGuard
{
public:
    ~LinkGuard()
    {
        if (m_path.empty()) {
            return;
        }
        char target[4096];
        const ssize_t n = ::readlink(m_path.c_str(), target, sizeof target - 1);
        if (n >= 0 && std::string(target, std::size_t(n)) == m_target) {
            ::unlink(m_path.c_str());
        }
    }

    bool make(const std::string& path, const std::string& target)
    {
        struct stat st
        {
        };
        if (::lstat(path.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                std::fprintf(stderr, "mirelo-kitsim: %s exists and is not a symbolic link\n",
                             path.c_str());
                return false;
            }
            ::unlink(path.c_str());
        }
        if (::symlink(target.c_str(), path.c_str()) != 0) {
            std::fprintf(stderr, "mirelo-kitsim: cannot link %s: %s\n", path.c_str(),
                         std::strerror(errno));
            return false;
        }
        m_path = path;
        m_target = target;
        return true;
    }

private:
    std::string m_path;
    std::string m_target;
};

void makeRaw(int fd)
{
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::cfsetispeed(&t, B19200);
        ::cfsetospeed(&t, B19200);
        ::tcsetattr(fd, TCSANOW, &t);
    }
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (const int status = parseOptions(argc, argv, o); status != 0) {
        return status < 0 ? 0 : status;
    }

    struct sigaction sa
    {
    };
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(s, &sa, nullptr);
        sigaddset(&stopSignals, s);
    }
    std::signal(SIGPIPE, SIG_IGN);
    // The stop signals are let through only inside ppoll(), so none is lost between a check
    // of the flag and the wait.
    sigset_t waitMask;
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGHUP);

#ifdef __linux__
    // The line's pacing is a string of short timed waits; the default slack of 50 us on each
    // would add up to several per cent of a paced write.
    ::prctl(PR_SET_TIMERSLACK, 1UL);
    if (o.exitWithParent) {
        const pid_t parent = ::getppid();
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) {
            return 0;
        }
    }
#endif

    std::vector<unsigned char> eeprom = defaultPattern();
    if (!o.eeprom.empty() && !loadEeprom(o.eeprom, eeprom)) {
        return 1;
    }

    int receivedFd = -1;
    if (!o.received.empty()) {
        receivedFd = ::open(o.received.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (receivedFd < 0) {
            std::fprintf(stderr, "mirelo-kitsim: cannot open %s: %s\n", o.received.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::fprintf(stderr, "mirelo-kitsim: no pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    const char* name = ::ptsname(master);
    if (!name) {
        std::fprintf(stderr, "mirelo-kitsim: ptsname: %s\n", std::strerror(errno));
        return 1;
    }
    const std::string slavePath = name;
    // Held open for the whole run: without it the master sees a hang-up whenever the program
    // closes the port, and bytes sent before the program opens it would be lost.
    const int slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        std::fprintf(stderr, "mirelo-kitsim: cannot open %s: %s\n", slavePath.c_str(),
                     std::strerror(errno));
        return 1;
    }
    makeRaw(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);

    LinkGuard link;
    if (!o.link.empty() && !link.make(o.link, slavePath)) {
        return 1;
    }

    std::FILE* timing = nullptr;
    if (!o.timing.empty()) {
        timing = std::fopen(o.timing.c_str(), "ae");
        if (!timing) {
            std::fprintf(stderr, "mirelo-kitsim: cannot open %s: %s\n", o.timing.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }

    Kit k(o, master, timing);
    k.eeprom = eeprom;
    k.startUp();

    std::printf("%s\n", slavePath.c_str());
    std::fflush(stdout);

    unsigned char buffer[4096];
    auto readLine = [&](double at) -> bool {
        for (;;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) {
                if (receivedFd >= 0) {
                    writeAll(receivedFd, buffer, std::size_t(n));
                }
                k.receive(buffer, std::size_t(n), at);
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    };

    int status = 0;
    while (!stopSignal && !k.hungUp) {
        const double t = now();
        const double next = k.run(t);
        if (k.hungUp) {
            break;
        }
        pollfd pfd{master, POLLIN, 0};
        if (k.outputBlocked()) {
            pfd.events |= POLLOUT;
        }
        timespec timeout{};
        timespec* wait = nullptr;
        const double waitFrom = now();
        // --precise: the last stretch before a due byte is spent checking the clock, with an
        // eye on the line, rather than trusting a timed wake-up.
        if (o.precise && next >= 0 && next - waitFrom < preciseSpinSeconds) {
            timeout = {};
            wait = &timeout;
        } else if (next >= 0) {
            const double d =
                std::max(0.0, next - waitFrom - (o.precise ? preciseSpinSeconds : 0.0));
            timeout.tv_sec = time_t(d);
            timeout.tv_nsec = long((d - double(timeout.tv_sec)) * 1e9);
            wait = &timeout;
        }
        const int r = ::ppoll(&pfd, 1, wait, &waitMask);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::fprintf(stderr, "mirelo-kitsim: poll: %s\n", std::strerror(errno));
            status = 1;
            break;
        }
        if (pfd.revents & POLLIN) {
            if (!readLine(now())) {
                std::fprintf(stderr, "mirelo-kitsim: read: %s\n", std::strerror(errno));
                status = 1;
                break;
            }
        }
    }
    // Whatever the program sent before the stop still counts as received.
    if (!k.hungUp) {
        readLine(now());
    }
    k.saveIfChanged();
    if (receivedFd >= 0) {
        ::close(receivedFd);
    }
    if (timing) {
        std::fclose(timing);
    }
    if (k.hungUp && o.verbose) {
        std::fprintf(stderr, "mirelo-kitsim: hung up\n");
    }
    ::close(master);
    ::close(slave);
    return status;
}
