/*
 * Plays a talkative serial device on the master end of a pseudo-terminal. A thread in run() either
 * sleeps, streams letters as fast as the other side takes them, or relays bytes between the
 * terminal and a second device. Other threads steer it through setMode(), which stores the mode
 * and writes a byte to a pipe; the thread's waits watch that pipe too, so a change interrupts
 * them. The descriptors must outlive the thread, so the destructor joins it before closing them.
 */
#include "chattyline.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace mirelo::test {

namespace {

void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Writes all of `bytes`, waiting for room as needed; false once `fd` fails or `wake` has news.
bool writeAll(int fd, const char* bytes, ssize_t size, int wake)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, static_cast<size_t>(size));
        if (n > 0) {
            bytes += n;
            size -= n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        // The pipe is watched but not read here, so the note is still there for run() to drain.
        // Bytes not yet written at that point are dropped.
        pollfd fds[2] = {{fd, POLLOUT, 0}, {wake, POLLIN, 0}};
        ::poll(fds, 2, -1);
        if (fds[1].revents != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

ChattyLine::ChattyLine()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    // The pipe comes last in the chain, so on any failure only the master can need closing. No
    // thread is started then, and the path stays unset.
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 ||
        ::pipe(m_wake) != 0) {
        if (m_master >= 0) {
            ::close(m_master);
        }
        m_master = -1;
        return;
    }
    m_path = QString::fromLocal8Bit(::ptsname(m_master));
    termios t{};
    ::tcgetattr(m_master, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(m_master, TCSANOW, &t);
    setNonBlocking(m_master);
    // Only the read end: the drain loop in run() relies on read() failing once the pipe is empty
    // instead of blocking.
    setNonBlocking(m_wake[0]);
    m_thread = std::thread([this] { run(); });
}

ChattyLine::~ChattyLine()
{
    if (m_thread.joinable()) {
        setMode(Mode::Ending);
        m_thread.join();
    }
    for (int fd : {m_master, m_kit, m_wake[0], m_wake[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void ChattyLine::setMode(Mode mode)
{
    // Store first, then wake. The other way round, the thread could drain the note, load the old
    // mode and go back to sleep.
    m_mode.store(mode);
    const char note = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &note, 1);
}

void ChattyLine::startStreaming()
{
    setMode(Mode::Streaming);
}

void ChattyLine::pause()
{
    setMode(Mode::Idle);
}

double ChattyLine::deviceCpuSeconds() const
{
    // Reads the CPU clock of the device thread alone, not of the process; 2 s and 500000000 ns
    // give 2.5. Returns 0 when the clock can't be read.
    clockid_t clock{};
    timespec t{};
    if (pthread_getcpuclockid(const_cast<std::thread&>(m_thread).native_handle(), &clock) != 0 ||
        clock_gettime(clock, &t) != 0) {
        return 0;
    }
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

bool ChattyLine::relayTo(const QString& kitDevice)
{
    const int kit =
        ::open(QFile::encodeName(kitDevice).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (kit < 0) {
        return false;
    }
    termios t{};
    ::tcgetattr(kit, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(kit, TCSANOW, &t);
    // What the program sent to the chatty device is not for the kit.
    ::tcflush(m_master, TCIFLUSH);
    // The thread takes the descriptor with the mode change.
    m_kit = kit;
    setMode(Mode::Relaying);
    return true;
}

void ChattyLine::run()
{
    char chunk[4096];
    for (int i = 0; i < int(sizeof chunk); ++i) {
        // The letters run A to Z and repeat; 4096 is 157 * 26 + 14, so a full chunk ends on N and
        // the next write starts at A again.
        chunk[i] = static_cast<char>('A' + i % 26);
    }
    for (;;) {
        // Drained before the mode is loaded, so a note that arrives later stays in the pipe and
        // ends the next poll at once.
        char drained[16];
        while (::read(m_wake[0], drained, sizeof drained) > 0) {
        }
        const Mode mode = m_mode.load();
        if (mode == Mode::Ending) {
            return;
        }
        if (mode == Mode::Idle) {
            pollfd wake{m_wake[0], POLLIN, 0};
            ::poll(&wake, 1, -1);
            continue;
        }
        if (mode == Mode::Streaming) {
            const ssize_t n = ::write(m_master, chunk, sizeof chunk);
            if (n > 0) {
                // A write may take only part of the chunk, so the count adds what was accepted.
                m_streamed += n;
                continue;
            }
            if (n < 0 && errno == EAGAIN) {
                // True just while the terminal's buffer is full and the thread waits for room or a
                // mode change.
                m_heldBack = true;
                pollfd fds[2] = {{m_master, POLLOUT, 0}, {m_wake[0], POLLIN, 0}};
                ::poll(fds, 2, -1);
                m_heldBack = false;
                continue;
            }
            // The other side went away; wait for the next mode.
            Mode streaming = Mode::Streaming;
            // Goes idle only if the mode is still Streaming, so a mode set meanwhile by another
            // thread is not overwritten.
            m_mode.compare_exchange_strong(streaming, Mode::Idle);
            continue;
        }
        // Relaying: whatever comes from one side goes to the other.
        pollfd fds[3] = {{m_master, POLLIN, 0}, {m_kit, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            continue;
        }
        for (int side = 0; side < 2; ++side) {
            // Readable data is tested before a hang-up, so bytes left behind by a closed end are
            // still passed on first.
            if ((fds[side].revents & POLLIN) == 0) {
                if ((fds[side].revents & (POLLHUP | POLLERR)) != 0) {
                    // One end is gone: nothing more to pass on.
                    Mode relaying = Mode::Relaying;
                    m_mode.compare_exchange_strong(relaying, Mode::Idle);
                }
                continue;
            }
            const int from = fds[side].fd;
            const int to = side == 0 ? m_kit : m_master;
            const ssize_t n = ::read(from, chunk, sizeof chunk);
            if (n > 0) {
                writeAll(to, chunk, n, m_wake[0]);
            }
        }
    }
}

} // namespace mirelo::test
