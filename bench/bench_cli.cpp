// mirelo-cli as a user runs it, against virtual kits paced like the real line (19200 baud, 3 ms
// of EEPROM time per byte):
//  1. one kit: the CLI's write, and its verified write, against a plain blocking termios client
//     doing the same on the same kit, timed from the kit's side (mirelo-kitsim --timing: from
//     the command byte to the last byte of the reply) and, for the CLI, as the whole run;
//  2. eight kits written and verified at once, against one kit alone: the whole runs.

#include "benchsupport.h"
#include "pattern.h"
#include "eepcodec.h"
#include "kitsimprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <termios.h>
#include <unistd.h>
#include <vector>

using namespace mirelo;

namespace {

constexpr int runs = 5;
constexpr int kitsAtOnce = 8;
const QStringList pacedOptions{"--precise", "--baud", "19200", "--write-ms", "3"};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QByteArray benchPattern()
{
    QByteArray bytes(patternByteCount, '\0');
    for (int i = 0; i < patternByteCount; ++i) {
        bytes[i] = char(i * 7 + 1);
    }
    return bytes;
}

// A paced kit that notes how long each exchange took on its side.
struct TimedKit
{
    test::KitSim kit;
    QTemporaryDir dir;

    bool start()
    {
        if (!kit.start(pacedOptions + QStringList{"--timing", timingPath()})) {
            std::fprintf(stderr, "kitsim: %s\n", qPrintable(kit.errorString()));
            return false;
        }
        return true;
    }
    QString timingPath() const { return dir.filePath("timing"); }
    // Seconds of every exchange noted since the last call, in order.
    std::vector<std::pair<char, double>> takeTimings()
    {
        QFile file(timingPath());
        std::vector<std::pair<char, double>> timings;
        if (!file.open(QIODevice::ReadOnly)) {
            return timings;
        }
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (qsizetype i = m_seen; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines[i].split(' ');
            if (fields.size() == 2 && fields[0].size() == 1) {
                timings.emplace_back(fields[0][0], fields[1].toDouble() * 1e-6);
            }
        }
        m_seen = std::max<qsizetype>(0, lines.size() - 1);
        return timings;
    }
    // The kit-side seconds of the exchanges since the last call, summed.
    double takeSeconds()
    {
        double sum = 0;
        for (const auto& [command, seconds] : takeTimings()) {
            sum += seconds;
        }
        return sum;
    }

private:
    qsizetype m_seen = 0;
};

// The plainest client: blocking reads and writes on a raw termios line.
class PlainClient
{
public:
    ~PlainClient()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    bool open(const QString& device)
    {
        m_fd = bench::openPlainLine(device);
        return m_fd >= 0;
    }
    bool write(const QByteArray& pattern)
    {
        ::tcflush(m_fd, TCIFLUSH);
        bool ok = ::write(m_fd, "W", 1) == 1;
        for (int i = 0; ok && i < patternByteCount; ++i) {
            char ack = 0;
            ok = ::write(m_fd, pattern.constData() + i, 1) == 1 && ::read(m_fd, &ack, 1) == 1 &&
                 ack == 'w';
        }
        return ok;
    }
    bool readBack(const QByteArray& expected)
    {
        ::tcflush(m_fd, TCIFLUSH);
        if (::write(m_fd, "R", 1) != 1) {
            return false;
        }
        QByteArray reply;
        char chunk[512];
        while (reply.size() < patternByteCount + 1) {
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n <= 0) {
                return false;
            }
            reply.append(chunk, n);
        }
        return reply.left(patternByteCount) == expected && reply.at(patternByteCount) == '@';
    }

private:
    int m_fd = -1;
};

// Seconds of the whole run, or -1 when it failed.
double runCli(const QStringList& arguments)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(MIRELO_CLI_PATH), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "mirelo-cli %s: %s\n", qPrintable(arguments.join(' ')),
                     process.readAllStandardError().constData());
        return -1;
    }
    return double(clock.nsecsElapsed()) * 1e-9;
}

bool allPositive(const std::vector<double>& values)
{
    return !values.empty() &&
           std::all_of(values.begin(), values.end(), [](double v) { return v > 0; });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QByteArray pattern = benchPattern();
    PatternBytes table{};
    std::copy(pattern.begin(), pattern.end(), table.begin());
    const QString file = dir.filePath("pattern.eep");
    {
        QFile out(file);
        const QByteArray text = eepFileText(table);
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }

    // 1. One kit, the same kit for both clients, runs taken in turn.
    TimedKit single;
    if (!single.start()) {
        return 1;
    }
    const QString device = single.kit.devicePath();
    std::vector<double> plainWrite, plainVerified, cliWrite, cliVerified, cliWriteRun,
        cliVerifiedRun;
    for (int run = 0; run < runs; ++run) {
        {
            PlainClient plain;
            if (!plain.open(device) || !plain.write(pattern)) {
                std::fprintf(stderr, "plain client: write failed\n");
                return 1;
            }
            plainWrite.push_back(single.takeSeconds());
            if (!plain.write(pattern) || !plain.readBack(pattern)) {
                std::fprintf(stderr, "plain client: verified write failed\n");
                return 1;
            }
            plainVerified.push_back(single.takeSeconds());
        }
        cliWriteRun.push_back(runCli({"write", file, "--port", device, "--no-verify", "--quiet"}));
        cliWrite.push_back(single.takeSeconds());
        cliVerifiedRun.push_back(runCli({"write", file, "--port", device, "--quiet"}));
        cliVerified.push_back(single.takeSeconds());
    }

    // 2. Eight kits at once against one alone, each a whole verified write.
    std::vector<std::unique_ptr<TimedKit>> kits;
    QStringList eightPorts;
    for (int i = 0; i < kitsAtOnce; ++i) {
        kits.push_back(std::make_unique<TimedKit>());
        if (!kits.back()->start()) {
            return 1;
        }
        eightPorts << "--port" << kits.back()->kit.devicePath();
    }
    std::vector<double> oneKit, eightKits, eightSlowestKitSide;
    for (int run = 0; run < runs; ++run) {
        oneKit.push_back(runCli(QStringList{"write", file, "--quiet"} + eightPorts.mid(0, 2)));
        for (auto& kit : kits) {
            kit->takeSeconds();
        }
        eightKits.push_back(runCli(QStringList{"write", file, "--quiet"} + eightPorts));
        double slowest = 0;
        for (auto& kit : kits) {
            slowest = std::max(slowest, kit->takeSeconds());
        }
        eightSlowestKitSide.push_back(slowest);
    }

    for (const auto* values : {&cliWriteRun, &cliVerifiedRun, &oneKit, &eightKits}) {
        if (!allPositive(*values)) {
            return 1;
        }
    }
    std::printf("%-58s %9.1f ms\n", "paced kit, 256-byte write, kit side: plain termios client",
                median(plainWrite) * 1e3);
    std::printf("%-58s %9.1f ms\n", "  mirelo-cli write --no-verify", median(cliWrite) * 1e3);
    std::printf("%-58s %12.4f\n", "  ratio (goal <= 1.01)", median(cliWrite) / median(plainWrite));
    std::printf("%-58s %9.1f ms\n", "paced kit, write and read-back, kit side: plain client",
                median(plainVerified) * 1e3);
    std::printf("%-58s %9.1f ms\n", "  mirelo-cli write (verified)", median(cliVerified) * 1e3);
    std::printf("%-58s %12.4f\n", "  ratio", median(cliVerified) / median(plainVerified));
    std::printf("%-58s %9.1f ms\n", "whole run: mirelo-cli write --no-verify",
                median(cliWriteRun) * 1e3);
    std::printf("%-58s %9.1f ms\n", "whole run: mirelo-cli write (verified)",
                median(cliVerifiedRun) * 1e3);
    std::printf("%-58s %9.1f ms\n", "whole run: verified write, one paced kit",
                median(oneKit) * 1e3);
    std::printf("%-58s %9.1f ms\n", "whole run: verified write, eight paced kits at once",
                median(eightKits) * 1e3);
    std::printf("%-58s %12.4f\n", "  eight kits to one (goal <= 1.1)",
                median(eightKits) / median(oneKit));
    std::printf("%-58s %9.1f ms\n", "  slowest of the eight, kit side",
                median(eightSlowestKitSide) * 1e3);
    return 0;
}
