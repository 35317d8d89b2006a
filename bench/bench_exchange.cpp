// Kit exchanges against the virtual kit, side by side in one run:
//  1. a 256-byte write by WriteDeviceData against a plain blocking termios client, unpaced;
//  2. the CPU used while a read waits out its 5 s limit on a silent kit;
//  3. a write to a kit paced like the real line against the line's own floor.

#include "device/com.h"
#include "device/kitprotocol.h"
#include "kitsimprocess.h"
#include "shell/appstate.h"
#include "shell/statussink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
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
constexpr double pacedWriteMs = 3.0;

class NullStatus : public StatusSink
{
public:
    void SetStatusText(int, const QString&) override {}
};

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

void fillPattern(AppState& state)
{
    for (int i = 0; i < patternByteCount; ++i) {
        state.PatternTable[std::size_t(i)] = quint8(i * 7 + 1);
    }
}

bool openKit(test::KitSim& kit, const QStringList& options, Com& com)
{
    if (!kit.start(options)) {
        std::fprintf(stderr, "kitsim: %s\n", qPrintable(kit.errorString()));
        return false;
    }
    qputenv("MIRELO_COM1", kit.devicePath().toLocal8Bit());
    com.setCommPort(1);
    com.setSettings(QStringLiteral("19200,n,8,1"));
    com.setInputMode(Com::comInputModeBinary);
    com.setRTSEnable(true);
    if (!com.setPortOpen(true)) {
        std::fprintf(stderr, "open: %s\n", qPrintable(com.lastError()));
        return false;
    }
    return true;
}

// Seconds for each of `runs` writes by the protocol; empty on a failure.
std::vector<double> protocolWrites(const QStringList& options, int runs)
{
    test::KitSim kit;
    Com com;
    AppState state;
    NullStatus status;
    KitProtocol protocol(com, state, status);
    std::vector<double> times;
    if (!openKit(kit, options, com)) {
        return times;
    }
    fillPattern(state);
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer clock;
        clock.start();
        const bool ok = protocol.WriteDeviceData();
        const double seconds = double(clock.nsecsElapsed()) * 1e-9;
        if (!ok || state.FailFlag != 0) {
            std::fprintf(stderr, "protocol write failed\n");
            return {};
        }
        times.push_back(seconds);
    }
    return times;
}

// The same write the plainest way: blocking reads and writes on a raw termios line.
std::vector<double> plainWrites(const QStringList& options, int runs)
{
    test::KitSim kit;
    std::vector<double> times;
    if (!kit.start(options)) {
        std::fprintf(stderr, "kitsim: %s\n", qPrintable(kit.errorString()));
        return times;
    }
    const int fd = ::open(QFile::encodeName(kit.devicePath()).constData(), O_RDWR | O_NOCTTY);
    if (fd < 0) {
        std::perror("open");
        return times;
    }
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, B19200);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 50; // 5 s
    ::tcsetattr(fd, TCSANOW, &t);
    unsigned char pattern[patternByteCount];
    for (int i = 0; i < patternByteCount; ++i) {
        pattern[i] = (unsigned char)(i * 7 + 1);
    }
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer clock;
        clock.start();
        ::tcflush(fd, TCIFLUSH);
        bool ok = ::write(fd, "W", 1) == 1;
        for (int i = 0; ok && i < patternByteCount; ++i) {
            unsigned char ack = 0;
            ok = ::write(fd, &pattern[i], 1) == 1 && ::read(fd, &ack, 1) == 1 && ack == 'w';
        }
        const double seconds = double(clock.nsecsElapsed()) * 1e-9;
        if (!ok) {
            std::fprintf(stderr, "plain write failed\n");
            ::close(fd);
            return {};
        }
        times.push_back(seconds);
    }
    ::close(fd);
    return times;
}

struct Wait
{
    double seconds = 0;
    double cpu = 0;
};

Wait silentRead()
{
    test::KitSim kit;
    Com com;
    AppState state;
    NullStatus status;
    KitProtocol protocol(com, state, status);
    Wait wait;
    if (!openKit(kit, {QStringLiteral("--silent")}, com)) {
        return wait;
    }
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    protocol.ReadDeviceData();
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

    const std::vector<double> ours = protocolWrites({}, unpacedRuns);
    const std::vector<double> plain = plainWrites({}, unpacedRuns);
    const Wait wait = silentRead();
    const QStringList paced{QStringLiteral("--precise"), QStringLiteral("--baud"),
                            QString::number(pacedBaud), QStringLiteral("--write-ms"),
                            QString::number(pacedWriteMs)};
    const std::vector<double> oursPaced = protocolWrites(paced, pacedRuns);
    const std::vector<double> plainPaced = plainWrites(paced, pacedRuns);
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

    std::printf("%-52s %12s %10s  %s\n", "figure", "measured", "goal", "");
    std::printf("%-52s %9.2f ms\n", "write 256 bytes, unpaced kit: WriteDeviceData",
                median(ours) * 1e3);
    std::printf("%-52s %9.2f ms\n", "write 256 bytes, unpaced kit: plain termios client",
                median(plain) * 1e3);
    std::printf("%-52s %12.3f %10s  %s\n", "  ratio (median of 30 each)", ratio, "<= 1.25",
                verdict(ratio <= 1.25));
    std::printf("%-52s %10.2f %% %10s  %s\n", "CPU during the 5 s wait for a silent kit",
                cpuPercent, "< 2 %", verdict(cpuPercent < 2.0));
    std::printf("%-52s %9.1f ms\n", "  (wait length, CPU used)", wait.seconds * 1e3);
    std::printf("%-52s %9.1f ms\n", "", wait.cpu * 1e3);
    std::printf("%-52s %9.1f ms\n", "write, kit at 19200 baud and 3 ms/byte: WriteDeviceData",
                median(oursPaced) * 1e3);
    std::printf("%-52s %9.1f ms\n", "  same kit: plain termios client", median(plainPaced) * 1e3);
    std::printf("%-52s %9.1f ms\n", "  line floor (513 bytes + 256 x 3 ms)", floor * 1e3);
    std::printf("%-52s %12.4f %10s  %s\n", "  WriteDeviceData to the floor (median of 5)",
                pacedRatio, "<= 1.02", verdict(pacedRatio <= 1.02));
    // The simulator's and the system's own wake-ups count against any client; the plain
    // client shows how much of the distance to the floor they are.
    std::printf("%-52s %12.4f\n", "  plain client to the floor", plainPacedRatio);
    std::printf("%-52s %12.4f\n", "  WriteDeviceData to the plain client",
                median(oursPaced) / median(plainPaced));
    return 0;
}
