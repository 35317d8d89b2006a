// Kit exchanges against the virtual kit, in process: KitProtocol over SerialLine with no window,
// so these are the protocol's own figures; the real program's commands in its window are timed
// by bench/window. Side by side in one run:
//  1. a 256-byte write by KitProtocol against a plain blocking termios client, unpaced;
//  2. the CPU used while a read waits out its 5 s limit on a silent kit;
//  3. a write to a kit paced like the real line against the line's own floor.

#include "benchsupport.h"
#include "pattern.h"
#include "kitprotocol.h"
#include "serialline.h"
#include "exchangewait.h"
#include "kitsimprocess.h"
#include "linefailuredescription.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

using namespace mirelo;

namespace {

constexpr int unpacedRuns = 30;
constexpr int pacedRuns = 5;
constexpr double pacedBaud = 19200;
constexpr double pacedWriteMs = 3.4;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

PatternBytes benchPattern()
{
    PatternBytes pattern{};
    for (int i = 0; i < patternByteCount; ++i) {
        pattern[std::size_t(i)] = quint8(i * 7 + 1);
    }
    return pattern;
}

bool openKit(test::KitSim& kit, const QStringList& options, SerialLine& com)
{
    if (!kit.start(options)) {
        std::fprintf(stderr, "kitsim: %s\n", qPrintable(kit.errorString()));
        return false;
    }
    qputenv("MIRELO_COM1", kit.devicePath().toLocal8Bit());
    com.setPortNumber(1);
    if (const QList<LineFailure> errors = openKitLine(com); !errors.isEmpty()) {
        std::fprintf(stderr, "open: %s\n", qPrintable(test::describe(errors)));
        return false;
    }
    return true;
}

// The program's way: a write started on KitProtocol over SerialLine, until it has finished.
class ProtocolClient
{
public:
    bool open(const QStringList& options) { return openKit(m_kit, options, m_com); }
    // Seconds for one write; negative on a failure.
    double write()
    {
        QElapsedTimer clock;
        clock.start();
        const std::optional<ExchangeOutcome> outcome = test::writePattern(m_protocol, m_pattern);
        const double seconds = double(clock.nsecsElapsed()) * 1e-9;
        return outcome && outcome->succeeded() ? seconds : -1;
    }

private:
    test::KitSim m_kit;
    SerialLine m_com;
    KitProtocol m_protocol{m_com};
    PatternBytes m_pattern = benchPattern();
};

// The same write the plainest way: blocking reads and writes on a raw termios line.
class PlainClient
{
public:
    ~PlainClient()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    bool open(const QStringList& options)
    {
        if (!m_kit.start(options)) {
            std::fprintf(stderr, "kitsim: %s\n", qPrintable(m_kit.errorString()));
            return false;
        }
        m_fd = bench::openPlainLine(m_kit.devicePath());
        if (m_fd < 0) {
            return false;
        }
        for (int i = 0; i < patternByteCount; ++i) {
            m_pattern[std::size_t(i)] = (unsigned char)(i * 7 + 1);
        }
        return true;
    }
    double write()
    {
        QElapsedTimer clock;
        clock.start();
        ::tcflush(m_fd, TCIFLUSH);
        bool ok = ::write(m_fd, "W", 1) == 1;
        for (int i = 0; ok && i < patternByteCount; ++i) {
            unsigned char ack = 0;
            ok = ::write(m_fd, &m_pattern[std::size_t(i)], 1) == 1 && ::read(m_fd, &ack, 1) == 1 &&
                 ack == 'w';
        }
        const double seconds = double(clock.nsecsElapsed()) * 1e-9;
        return ok ? seconds : -1;
    }

private:
    test::KitSim m_kit;
    int m_fd = -1;
    std::array<unsigned char, patternByteCount> m_pattern{};
};

struct Pair
{
    std::vector<double> ours;
    std::vector<double> plain;
};

// Both clients on kits of their own with the same options, their runs taking turns so that a
// change in the machine's load falls on both alike.
Pair writes(const QStringList& options, int runs)
{
    ProtocolClient ours;
    PlainClient plain;
    Pair pair;
    if (!ours.open(options) || !plain.open(options)) {
        return {};
    }
    for (int r = 0; r < runs; ++r) {
        const double a = ours.write();
        const double b = plain.write();
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "a write failed\n");
            return {};
        }
        pair.ours.push_back(a);
        pair.plain.push_back(b);
    }
    return pair;
}

struct Wait
{
    double seconds = 0;
    double cpu = 0;
};

Wait silentRead()
{
    test::KitSim kit;
    SerialLine com;
    KitProtocol protocol(com);
    Wait wait;
    if (!openKit(kit, {QStringLiteral("--silent")}, com)) {
        return wait;
    }
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    test::readPattern(protocol);
    wait.seconds = double(clock.nsecsElapsed()) * 1e-9;
    wait.cpu = cpuSeconds() - cpuBefore;
    return wait;
}

const char* verdict(bool met)
{
    return met ? "met" : "NOT MET";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    // In memory only: saving the EEPROM file after each write would hold up the next run.
    const QStringList unpaced{QStringLiteral("--eeprom"), QString()};
    const Pair unpacedPair = writes(unpaced, unpacedRuns);
    const std::vector<double>& ours = unpacedPair.ours;
    const std::vector<double>& plain = unpacedPair.plain;
    const Wait wait = silentRead();
    const QStringList paced{QStringLiteral("--eeprom"),   QString(),
                            QStringLiteral("--precise"),  QStringLiteral("--baud"),
                            QString::number(pacedBaud),   QStringLiteral("--write-ms"),
                            QString::number(pacedWriteMs)};
    const Pair pacedPair = writes(paced, pacedRuns);
    const std::vector<double>& oursPaced = pacedPair.ours;
    const std::vector<double>& plainPaced = pacedPair.plain;
    if (ours.empty() || plain.empty() || wait.seconds <= 0 || oursPaced.empty() ||
        plainPaced.empty()) {
        std::fprintf(stderr, "a measurement failed\n");
        return 1;
    }

    // "W", 256 pattern bytes and 256 acknowledgements at 10 bits a byte, plus the EEPROM's
    // time for each byte.
    const double floor = 513 * 10.0 / pacedBaud + patternByteCount * pacedWriteMs / 1000.0;
    const double ratio = median(ours) / median(plain);
    const double cpuPercent = 100.0 * wait.cpu / wait.seconds;
    const double pacedRatio = median(oursPaced) / floor;
    const double plainPacedRatio = median(plainPaced) / floor;

    std::printf("In process: KitProtocol and SerialLine without the window.\n");
    std::printf("%-52s %12s %10s  %s\n", "figure", "measured", "goal", "");
    std::printf("%-52s %9.2f ms\n", "write 256 bytes, unpaced kit: KitProtocol",
                median(ours) * 1e3);
    std::printf("%-52s %9.2f ms\n", "write 256 bytes, unpaced kit: plain termios client",
                median(plain) * 1e3);
    std::printf("%-52s %12.3f %10s  %s\n", "  ratio (median of 30 each)", ratio, "<= 1.25",
                verdict(ratio <= 1.25));
    std::printf("%-52s %10.2f %% %10s  %s\n", "CPU during the 5 s wait for a silent kit",
                cpuPercent, "< 2 %", verdict(cpuPercent < 2.0));
    std::printf("%-52s %9.1f ms\n", "  (wait length, CPU used)", wait.seconds * 1e3);
    std::printf("%-52s %9.1f ms\n", "", wait.cpu * 1e3);
    std::printf("%-52s %9.1f ms\n", "write, kit at 19200 baud and 3.4 ms/byte: KitProtocol",
                median(oursPaced) * 1e3);
    std::printf("%-52s %9.1f ms\n", "  same kit: plain termios client", median(plainPaced) * 1e3);
    std::printf("%-52s %9.1f ms\n", "  line floor (513 bytes + 256 x 3.4 ms)", floor * 1e3);
    std::printf("%-52s %12.4f %10s  %s\n", "  KitProtocol to the floor (median of 5)", pacedRatio,
                "<= 1.02", verdict(pacedRatio <= 1.02));
    // The simulator's and the system's own wake-ups count against any client; the plain
    // client shows how much of the distance to the floor they are.
    std::printf("%-52s %12.4f\n", "  plain client to the floor", plainPacedRatio);
    std::printf("%-52s %12.4f\n", "  KitProtocol to the plain client",
                median(oursPaced) / median(plainPaced));
    return 0;
}
