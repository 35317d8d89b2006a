/*
 * Turns Ctrl+C, and SIGTERM outside Windows, into the interrupted() signal on the event loop. On
 * Windows a console handler queues the signal to the object's thread; elsewhere a signal handler
 * writes a byte to a pipe, whose notifier calls take(). The file-wide pointer and pipe belong to
 * the first object alive, since system handlers carry no object of their own.
 */
#include "interruption.h"

#include <QMetaObject>
#include <QSocketNotifier>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace mirelo::cli {

namespace {

// The object that owns the handlers, or null; only its destructor takes them down.
Interruption* current = nullptr;

#ifdef Q_OS_WIN
BOOL WINAPI consoleHandler(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    // Called on a thread of its own: the interruption is told on its own thread's loop.
    if (current) {
        QMetaObject::invokeMethod(current, &Interruption::interrupted, Qt::QueuedConnection);
    }
    SetConsoleCtrlHandler(consoleHandler, FALSE);
    return TRUE;
}
#else
// The handler may only write to a pipe; the event loop reads it.
int wakePipe[2] = {-1, -1};

void handleSignal(int)
{
    const char byte = 1;
    // The result does not matter: a full pipe already holds bytes that will wake the loop.
    [[maybe_unused]] const ssize_t n = ::write(wakePipe[1], &byte, 1);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
}
#endif

} // namespace

Interruption::Interruption(QObject* parent)
    : QObject(parent)
{
    // A second object leaves the handlers alone and stays invalid, so callers check isValid().
    if (current) {
        return;
    }
    current = this;
#ifdef Q_OS_WIN
    m_valid = SetConsoleCtrlHandler(consoleHandler, TRUE) != 0;
#else
    if (::pipe(wakePipe) != 0) {
        return;
    }
    for (const int fd : wakePipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    m_notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &Interruption::take);
    struct sigaction action = {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_valid = ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
#endif
}

Interruption::~Interruption()
{
    if (current != this) {
        return;
    }
    current = nullptr;
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(consoleHandler, FALSE);
#else
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    // The notifier goes before the descriptor it watches is closed.
    delete m_notifier;
    for (int& fd : wakePipe) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
#endif
}

// Empties the pipe first, or the notifier would fire again. The read end does not block, so the
// loop ends once nothing is left.
void Interruption::take()
{
#ifndef Q_OS_WIN
    char bytes[16];
    while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
#endif
    emit interrupted();
}

} // namespace mirelo::cli
