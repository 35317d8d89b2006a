// mirelo-kitsim: a stand-in for the LED kit on a pseudo-terminal.
//
// The program under test opens the slave side like any serial device; this process sits on the
// master side and answers the kit's three commands. It keeps the slave side open itself, so the
// port can be closed and reopened without the pseudo-terminal hanging up, and it can pace its
// traffic like the real 19200-baud line with the EEPROM's write time, or misbehave on purpose.
// What it answers is kitengine's business; this file is the line, the files and the options.

#include "kitengine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

using kitsim::patternSize;

// How early --precise wakes before a due byte; more than the system's wake-up latency.
constexpr double preciseSpinSeconds = 0.0002;
// A control line longer than this is refused; none needs more than a few dozen characters.
constexpr std::size_t controlLineLimit = 1024;

// Set by the handler and checked by the main loop. volatile sig_atomic_t is the type the language
// allows a signal handler to write.
volatile sig_atomic_t stopSignal = 0;

// Only records the signal; saving, closing and removing the link are left to main(), since very
// little may be called from inside a handler.
void onSignal(int signal)
{
    stopSignal = signal;
}

// Monotonic, so a change of the system's date neither stalls nor rushes the paced bytes. The
// engine, the waits and the timing file all use this clock and can be compared directly.
double now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// What the command line asked for. An empty path means that the file or link is not wanted, and
// main() skips it.
struct Options
{
    std::string link;
    std::string eeprom;
    std::string received;
    std::string timing;
    std::string firmware = "KITSIM V1.00";
    // Zero means an unpaced line; main() checks for it before dividing.
    double baud = 19200;
    double writeMs = 3.4;
    bool exitWithParent = false;
    bool precise = false;
    bool verbose = false;
    bool control = false;
    kitsim::Faults faults;
};

// The stream is a parameter because the same text answers --help on standard output and a bad
// option on standard error. The defaults it names are literals in the text, so they have to be
// changed together with Options.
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
        "Control:\n"
        "  --control          read fault settings from standard input, a line each: fault\n"
        "                     options as above, separated by spaces (\"--wrong-ack 17\"), or\n"
        "                     an empty line for none. Each line replaces the faults once\n"
        "                     every byte received before it is dealt with and every reply\n"
        "                     sent (meant between exchanges), and is then answered on\n"
        "                     standard output with \"ok\"; a bad line at once with\n"
        "                     \"error: \" and why.\n"
        "\n"
        "Other:\n"
        "  --exit-with-parent end when the process that started the simulator ends (Linux).\n"
        "  --verbose          describe every command on standard error.\n"
        "  --help             show this help and exit.\n"
        "\n"
        "After a stop in the middle of a write (a fault above, or a program that gave up) the\n"
        "simulator takes commands again; an unfinished write is also given up after 1 s\n"
        "without a byte, counted from when its last acknowledgement reached the line (a\n"
        "pause of the simulator's own process is no stall).\n",
        out);
}

// Accepts a number from 0 to 1e7 that fills the whole text; fractions are allowed. strtod() also
// reads "nan", which passes both comparisons since they are false for it, so isfinite() is needed
// to refuse it. On failure `value` keeps its default.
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
            // Both digits were checked above, so stoi() cannot throw here. The step of 3 and the
            // loop's own increment together skip the four characters of the escape.
            out += char(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

// The numbers begin at 1000, clear of the '?' that getopt_long() returns for an error. The first
// fault has to stay last, because the faults take the numbers from there upwards: here it is 1012,
// which makes "--wrong-ack", at position 7 of the table, 1019.
enum OptionId
{
    optLink = 1000,
    optEeprom,
    optFirmware,
    optReceived,
    optTiming,
    optBaud,
    optWriteMs,
    optControl,
    optExitWithParent,
    optPrecise,
    optVerbose,
    optHelp,
    // One each for kitsim::faultOptions(), in its order.
    optFirstFault,
};

// 0 to go on, otherwise the exit status.
int parseOptions(int argc, char** argv, Options& o)
{
    std::vector<option> longOptions = {
        {"link", required_argument, nullptr, optLink},
        {"eeprom", required_argument, nullptr, optEeprom},
        {"firmware", required_argument, nullptr, optFirmware},
        {"received", required_argument, nullptr, optReceived},
        {"timing", required_argument, nullptr, optTiming},
        {"baud", required_argument, nullptr, optBaud},
        {"write-ms", required_argument, nullptr, optWriteMs},
        {"control", no_argument, nullptr, optControl},
        {"exit-with-parent", no_argument, nullptr, optExitWithParent},
        {"precise", no_argument, nullptr, optPrecise},
        {"verbose", no_argument, nullptr, optVerbose},
        {"help", no_argument, nullptr, optHelp},
    };
    const std::vector<kitsim::FaultOption>& faults = kitsim::faultOptions();
    for (std::size_t i = 0; i < faults.size(); ++i) {
        // The fault options come from the engine's own table, so the command line and the control
        // lines accept the same names.
        longOptions.push_back({faults[i].name, faults[i].takesByte ? required_argument : no_argument,
                               nullptr, optFirstFault + int(i)});
    }
    // getopt_long() finds the end of the list by an entry of zeros, so nothing may be added after
    // this one.
    longOptions.push_back({nullptr, 0, nullptr, 0});
    auto bad = [](const char* what, const char* value) {
        std::fprintf(stderr, "mirelo-kitsim: invalid %s: %s\n", what, value);
        return 2;
    };
    int c = 0;
    while ((c = getopt_long(argc, argv, "", longOptions.data(), nullptr)) != -1) {
        // Fault numbers are only known at run time and cannot be case labels, so they are handled
        // before the switch. The difference from the first one is the position in the table.
        // optarg is null for a fault without a byte number, which setFault() does not look at.
        if (c >= optFirstFault && c < optFirstFault + int(faults.size())) {
            std::string error;
            if (!kitsim::setFault(o.faults, faults[std::size_t(c - optFirstFault)].name, optarg,
                                  error)) {
                std::fprintf(stderr, "mirelo-kitsim: %s\n", error.c_str());
                return 2;
            }
            continue;
        }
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
        case optControl:
            o.control = true;
            break;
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
            // Negative tells main() to stop successfully: it turns this into exit status 0, while
            // the 2 of a usage error is passed on.
            return -1;
        // getopt_long() has already printed what was wrong with the option, so only the help is
        // added.
        default:
            printHelp(stderr);
            return 2;
        }
    }
    // getopt_long() leaves arguments that are not options at the end; none are expected, so a
    // forgotten "--" is reported instead of ignored.
    if (optind < argc) {
        std::fprintf(stderr, "mirelo-kitsim: unexpected argument: %s\n", argv[optind]);
        return 2;
    }
    return 0;
}

// write() may take less than it was given, so this goes on from where it stopped until everything
// is out. An interruption by a signal is retried. On any other error, EAGAIN included, it returns
// false with errno set, and part of the data may have been written by then.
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
    // The temporary file is made in the same directory because rename() replaces a file in one
    // step only within a file system. mkstemp() writes the name it chose into the string, which is
    // then used for the rename and the clean-up.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        std::fprintf(stderr, "mirelo-kitsim: cannot save %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    // mkstemp() creates the file for its owner only, hence the change of mode. The fsync() comes
    // before the rename, so that the name never points at a file whose contents have not reached
    // the disk.
    const bool ok =
        ::fchmod(fd, 0644) == 0 && writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // close() may overwrite errno, so the reason of an earlier failure is kept for the message.
    // When the rename is what failed, errno itself is the right one.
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

// Fills `bytes` from the file, or creates the file with the default pattern if there is none. Any
// other failure to open it, or a wrong size, returns false and leaves both the file and `bytes`
// alone.
bool loadEeprom(const std::string& path, std::vector<unsigned char>& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            std::fprintf(stderr, "mirelo-kitsim: cannot read %s: %s\n", path.c_str(),
                         std::strerror(errno));
            return false;
        }
        bytes = kitsim::defaultPattern();
        return saveEeprom(path, bytes);
    }
    // One byte more than a pattern, so that a file that is too long can be told from one that
    // fits: a 300-byte file yields 257 here and is refused, without reading the rest.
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

// Holds the symbolic link for as long as the object lives. Since main() keeps it as a local
// variable, the link goes away on each return that follows, error exits included.
class LinkGuard
{
public:
    ~LinkGuard()
    {
        // Empty until make() has succeeded, so a path that was refused is not touched on the way
        // out.
        if (m_path.empty()) {
            return;
        }
        char target[4096];
        const ssize_t n = ::readlink(m_path.c_str(), target, sizeof target - 1);
        // The link is removed only if it still leads to this simulator's device. If another
        // process has pointed it elsewhere in the meantime, it stays. readlink() does not end its
        // result with a zero, so the string is built from the returned length.
        if (n >= 0 && std::string(target, std::size_t(n)) == m_target) {
            ::unlink(m_path.c_str());
        }
    }

    bool make(const std::string& path, const std::string& target)
    {
        struct stat st
        {
        };
        // lstat() looks at the link itself. stat() would follow it, and a stale link, whose device
        // is gone, would then look as if nothing were there and make symlink() fail.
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
        // Remembered only now that the link exists, which is what entitles the destructor to
        // remove it.
        m_path = path;
        m_target = target;
        return true;
    }

private:
    std::string m_path;
    std::string m_target;
};

// Turns off echo, line editing and character translation. With echo on, the terminal would send
// the simulator's own answers back to it as input, and pattern bytes that equal control characters
// would be altered. The speed is only a setting here; the pacing comes from the engine.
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

// The fault lines of --control, read from standard input as they come. A line takes effect,
// and is answered, once the kit has dealt with everything that came before it and sent every
// reply: whoever set the faults then knows that the next exchange gets them and that no byte of
// the last one is still on its way.
class ControlInput
{
public:
    // Keeps a reference, so the engine has to outlive this object; main() declares the engine
    // first.
    explicit ControlInput(kitsim::KitEngine& kit)
        : m_kit(kit)
    {}

    // False at the end of the input, after which it is no longer watched.
    bool read()
    {
        char buffer[512];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0) {
            // An interruption or an empty input is no end: the watch goes on. Other errors are
            // treated like the end of the input.
            return errno == EINTR || errno == EAGAIN;
        }
        if (n == 0) {
            return false;
        }
        // One read may bring several lines or only part of one. The rest of an unfinished line
        // waits in m_line for the next call, and a last line without a line break is never acted
        // on.
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                if (m_line.size() < controlLineLimit) {
                    m_line += buffer[i];
                } else {
                    // The remaining characters are dropped but still read up to the line break, so
                    // that the tail of a long line is not mistaken for a line of its own.
                    m_tooLong = true;
                }
                continue;
            }
            take();
        }
        return true;
    }

    // Does nothing while bytes are still to be handled or sent, or while a write is under way, so
    // it has to be called on each pass of the main loop. When several lines are waiting, each gets
    // its "ok" in order and the last one's faults remain in force.
    void applyWhenIdle()
    {
        if (m_waiting.empty() || m_kit.pendingInput() > 0 || m_kit.pendingOutput() > 0 ||
            m_kit.isWriting()) {
            return;
        }
        for (const kitsim::Faults& faults : m_waiting) {
            m_kit.setFaults(faults);
            std::fputs("ok\n", stdout);
        }
        m_waiting.clear();
        std::fflush(stdout);
    }

private:
    // Handles one complete line. A bad one is answered at once and alters nothing; a good one
    // joins m_waiting, and its "ok" comes from applyWhenIdle(). The line buffer and its mark are
    // reset in both cases.
    void take()
    {
        kitsim::Faults faults;
        std::string error = m_tooLong ? "line too long" : "";
        if (error.empty() && kitsim::parseFaultLine(m_line, faults, error)) {
            m_waiting.push_back(faults);
        } else {
            // Flushed at once, because the other side waits for the answer and standard output is
            // buffered when it is a pipe.
            std::fprintf(stdout, "error: %s\n", error.c_str());
            std::fflush(stdout);
        }
        m_line.clear();
        m_tooLong = false;
    }

    kitsim::KitEngine& m_kit;
    std::string m_line;
    bool m_tooLong = false;
    // Lines that were understood but have not taken effect yet, in the order they came.
    std::vector<kitsim::Faults> m_waiting;
};

} // namespace

int main(int argc, char** argv)
{
    Options o;
    // A negative status means that the help was asked for and shown, which counts as success.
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
    // The same three signals get the handler and go into the set that is blocked below; a signal
    // in only one of the two would break the stop logic.
    for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(s, &sa, nullptr);
        sigaddset(&stopSignals, s);
    }
    // A reader of standard output that has gone away then causes a failed write instead of ending
    // the process before the pattern is saved and the link removed.
    std::signal(SIGPIPE, SIG_IGN);
    // The stop signals are let through only inside ppoll(), so none is lost between a check
    // of the flag and the wait.
    sigset_t waitMask;
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    // The mask inherited from the parent process may already block these signals. Taking them out
    // makes sure that they can arrive during the wait.
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGHUP);

#ifdef __linux__
    // The line's pacing is a string of short timed waits; the default slack of 50 us on each
    // would add up to several per cent of a paced write.
    ::prctl(PR_SET_TIMERSLACK, 1UL);
    if (o.exitWithParent) {
        // The parent may have ended just before the request was made, and then no signal would
        // ever come. A changed parent id shows that this happened.
        const pid_t parent = ::getppid();
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) {
            return 0;
        }
    }
#endif

    // Used as it stands when no file is given; otherwise loadEeprom() replaces it.
    std::vector<unsigned char> eeprom = kitsim::defaultPattern();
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
    std::FILE* timing = nullptr;
    if (!o.timing.empty()) {
        // "a" keeps the lines of earlier runs, and "e" closes the file on exec.
        timing = std::fopen(o.timing.c_str(), "ae");
        if (!timing) {
            std::fprintf(stderr, "mirelo-kitsim: cannot open %s: %s\n", o.timing.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }

    // O_NOCTTY keeps the device from becoming this process's controlling terminal. grantpt() and
    // unlockpt() have to succeed before the slave side can be opened.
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
    // Copied at once, as ptsname() returns a buffer that a later call may overwrite.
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

    // Made only after the slave side is open and raw, so that whoever finds the link finds a
    // device that is ready.
    LinkGuard link;
    if (!o.link.empty() && !link.make(o.link, slavePath)) {
        return 1;
    }

    kitsim::Settings settings;
    settings.firmware = o.firmware;
    // Ten bits travel for each byte, so 19200 baud gives 10 / 19200 s, about 0.52 ms per byte.
    settings.byteTime = o.baud > 0 ? 10.0 / o.baud : 0.0;
    settings.writeSeconds = o.writeMs / 1000.0;
    kitsim::KitEngine k(settings, o.faults, eeprom);
    if (!o.eeprom.empty()) {
        // A save that fails is reported by saveEeprom() on standard error, and the simulator goes
        // on with the bytes it has in memory.
        k.onSave = [&o](const std::vector<unsigned char>& bytes) { saveEeprom(o.eeprom, bytes); };
    }
    if (timing) {
        k.onExchangeTimed = [timing](char command, double seconds) {
            // Rounded to whole microseconds: 0.912345 s for a write gives "W 912345". Flushed each
            // time, so that the file can be read while the simulator runs.
            std::fprintf(timing, "%c %.0f\n", command, seconds * 1e6);
            std::fflush(timing);
        };
    }
    if (o.verbose) {
        k.onNote = [](const std::string& text) {
            std::fprintf(stderr, "mirelo-kitsim: %s\n", text.c_str());
        };
    }
    ControlInput control(k);
    // Becomes false at the end of standard input. A closed input is always ready to read, so
    // watching it further would make the loop spin.
    bool watchControl = o.control;

    // Stale bytes that wait in the line before the program opens it; written before the device
    // is announced, so that they are there whenever the program comes.
    const std::string stale = k.startUpBytes();
    writeAll(master, reinterpret_cast<const unsigned char*>(stale.data()), stale.size());

    std::printf("%s\n", slavePath.c_str());
    // A caller that starts the simulator through a pipe waits for this line, and without the flush
    // it would sit in the buffer.
    std::fflush(stdout);

    unsigned char buffer[4096];
    // Empties the line into the log and the engine; each portion gets the same time `at`. The
    // master does not block, so EAGAIN is the normal way out and means true. An end of file or
    // another error gives false, and the callers report it.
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

    bool hungUp = false;
    bool blocked = false;
    // Hands what is due to the line; false when the line failed or the kit hangs up.
    auto flushOutput = [&](double t) -> bool {
        unsigned char chunk[512];
        // The bytes are only copied here; they stay queued in the engine until outputWritten()
        // confirms them, so that a refused or partial write loses nothing.
        const std::size_t n = k.dueOutput(t, chunk, sizeof chunk);
        blocked = false;
        if (n > 0) {
            const ssize_t written = ::write(master, chunk, n);
            if (written < 0) {
                if (errno == EAGAIN || errno == EINTR) {
                    blocked = true;
                    return true;
                }
                std::fprintf(stderr, "mirelo-kitsim: write: %s\n", std::strerror(errno));
                return false;
            }
            // Takes the clock anew instead of using `t`, since the timing of an exchange and the
            // stall of a write count from the moment the bytes were really handed over.
            k.outputWritten(std::size_t(written), now());
            // The line took only part, so it is full. Trying again at once would not help; the
            // loop waits for POLLOUT instead.
            if (std::size_t(written) < n) {
                blocked = true;
                return true;
            }
        }
        return !k.hangupDue(t);
    };

    int status = 0;
    while (!stopSignal && !hungUp) {
        // One time for the whole pass, so that run() and the output agree on what is due.
        const double t = now();
        // Before a write is given up, a look at the line: what the program sent while the
        // simulator was not running (stopped, or not scheduled) is no stall.
        if (k.writeStalled(t) && !readLine(t)) {
            std::fprintf(stderr, "mirelo-kitsim: read: %s\n", std::strerror(errno));
            status = 1;
            break;
        }
        double next = k.run(t);
        // Remembered before the flush to notice when the flush has emptied the queue.
        const std::size_t queued = k.pendingOutput();
        if (!flushOutput(t)) {
            hungUp = true;
            break;
        }
        // With the line empty again a stalled write may be due to be given up; ask again.
        if (queued > 0 && k.pendingOutput() == 0) {
            next = k.run(t);
        }
        // Comes after the flush, so that a reply that has just gone out no longer holds a control
        // line back, and before the wait, so that the "ok" is not delayed until the next event.
        control.applyWhenIdle();
        // Blocked output waits for the line to take more, not for its time.
        if (const double due = k.nextOutputDue(); due >= 0 && !blocked && (next < 0 || due < next)) {
            next = due;
        }
        pollfd pfds[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        // Asked for only when the line was full: otherwise it is nearly always writable and
        // ppoll() would return at once each time.
        if (blocked) {
            pfds[0].events |= POLLOUT;
        }
        timespec timeout{};
        // Stays null when nothing is due, and ppoll() then waits until something arrives or a
        // signal comes.
        timespec* wait = nullptr;
        // Read again, because the work since `t` has used up part of the time to the next event.
        const double waitFrom = now();
        // --precise: the last stretch before a due byte is spent checking the clock, with an
        // eye on the line, rather than trusting a timed wake-up.
        if (o.precise && next >= 0 && next - waitFrom < preciseSpinSeconds) {
            timeout = {};
            wait = &timeout;
        } else if (next >= 0) {
            // Never negative, as ppoll() refuses that; an event already due gives no wait at all.
            // With --precise the wait ends 0.2 ms early: for a byte due in 3.4 ms it lasts 3.2 ms,
            // and the passes after that use the zero timeout above.
            const double d =
                std::max(0.0, next - waitFrom - (o.precise ? preciseSpinSeconds : 0.0));
            timeout.tv_sec = time_t(d);
            // The fraction left after the whole seconds: 1.25 s becomes 1 s and 250000000 ns.
            timeout.tv_nsec = long((d - double(timeout.tv_sec)) * 1e9);
            wait = &timeout;
        }
        // Unblocks the stop signals for exactly the length of the wait. Standard input is the
        // second entry and is passed only while it is being watched.
        const int r = ::ppoll(pfds, watchControl ? 2 : 1, wait, &waitMask);
        if (r < 0) {
            // Back to the loop condition, which sees the stop flag the handler has set.
            if (errno == EINTR) {
                continue;
            }
            std::fprintf(stderr, "mirelo-kitsim: poll: %s\n", std::strerror(errno));
            status = 1;
            break;
        }
        if (pfds[0].revents & POLLIN) {
            if (!readLine(now())) {
                std::fprintf(stderr, "mirelo-kitsim: read: %s\n", std::strerror(errno));
                status = 1;
                break;
            }
        }
        // POLLHUP and POLLERR count too: the end of the input may show up as either, and read()
        // has to see it for the watch to stop.
        if (watchControl && (pfds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            // What the program sent before the line counts as before it.
            if (!readLine(now())) {
                std::fprintf(stderr, "mirelo-kitsim: read: %s\n", std::strerror(errno));
                status = 1;
                break;
            }
            watchControl = control.read();
        }
    }
    // Whatever the program sent before the stop still counts as received.
    if (!hungUp) {
        readLine(now());
    }
    // Pattern bytes that a hang-up or a stop signal cut off in the middle of a write are still
    // unsaved at this point.
    k.saveIfChanged();
    if (receivedFd >= 0) {
        ::close(receivedFd);
    }
    if (timing) {
        std::fclose(timing);
    }
    if (hungUp && o.verbose) {
        std::fprintf(stderr, "mirelo-kitsim: hung up\n");
    }
    ::close(master);
    ::close(slave);
    return status;
}
