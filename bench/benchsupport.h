#pragma once

// Small pieces the benchmarks share: the plain client's line, the memory figures from /proc and
// the timing of rounds.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace mirelo::bench {

// The device opened as the plainest client does: raw, 19200 baud, reads blocking until a byte
// comes or the line stays quiet for 5 s. -1 (and the reason on standard error) on failure.
inline int openPlainLine(const QString& device)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY);
    if (fd < 0) {
        std::perror("open");
        return -1;
    }
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, B19200);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 50; // 5 s
    ::tcsetattr(fd, TCSANOW, &t);
    return fd;
}

// A memory figure of a process's status file ("VmRSS:", "VmHWM:") in MiB; -1 when unknown.
inline double procStatusMiB(const QString& statusPath, const QByteArray& key)
{
    QFile status(statusPath);
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return -1;
}

// The median and the worst of some rounds, in microseconds.
struct Figures
{
    double medianUs = 0;
    double worstUs = 0;
};

// Times `run` round after round; `settle` runs after each round, outside the time.
inline Figures measure(int rounds, const std::function<void(int)>& run,
                       const std::function<void()>& settle = {})
{
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        run(i);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
        if (settle) {
            settle();
        }
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

} // namespace mirelo::bench
