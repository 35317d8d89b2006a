#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace mirelo::test {

// Stands ready as the writer of a named pipe and counts every time someone opens it for
// reading. The open of a reader is the event it waits for, not a time: a program that opens the
// pipe (and would have waited there for a writer, frozen) is counted, and its open returns
// at once because the guard's own open completes with it; the guard closes again straight
// away, so the program then reads the end of the pipe instead of waiting forever. A test that
// must never open the pipe checks readerOpens() == 0, and it can never hang on that pipe.
// The pipe must still be there when the guard ends: the guard's last reader releases it.
class PipeGuard
{
public:
    explicit PipeGuard(const QString& pipe)
        : m_path(QFile::encodeName(pipe))
        , m_thread([this] { watch(); })
    {}
    ~PipeGuard()
    {
        m_released = true;
        // The guard's pending open completes with this reader; it sees the release and ends.
        // Kept open until the guard has ended, so an open it makes after the release does
        // not wait either.
        const int reader = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_thread.join();
        if (reader >= 0) {
            ::close(reader);
        }
    }
    PipeGuard(const PipeGuard&) = delete;
    PipeGuard& operator=(const PipeGuard&) = delete;

    int readerOpens() const { return m_readerOpens; }

private:
    void watch()
    {
        while (!m_released) {
            const int writer = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
            if (writer < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if (!m_released) {
                ++m_readerOpens;
            }
            ::close(writer);
        }
    }

    QByteArray m_path;
    std::atomic<bool> m_released{false};
    std::atomic<int> m_readerOpens{0};
    std::thread m_thread;
};

} // namespace mirelo::test
