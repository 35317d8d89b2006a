#include "outsiderequests.h"

#include "filecommands.h"
#include "mainwindow.h"
#include "busygate.h"

#include <QApplication>
#include <QEvent>
#include <QThread>

namespace mirelo {

OutsideRequests::OutsideRequests(MainWindow& main, FileCommands& files, BusyGate& gate,
                                 HandOverServer& server, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_files(files)
    , m_gate(gate)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(250);
    connect(&m_retry, &QTimer::timeout, this, &OutsideRequests::takeWaiting);
    connect(&server, &HandOverServer::requestReceived, this, &OutsideRequests::request);
    // The window refuses a drop while an exchange runs, and no drop reaches it under a modal
    // box: a drop is taken at once.
    connect(&m_main, &MainWindow::fileDropped, this,
            [this](const QString& fileName) { m_files.openFileNamed(fileName); });
    // The ways the program becomes free again: an exchange's end, a modal box's end (the
    // window it blocked is unblocked).
    connect(&m_gate, &BusyGate::busyChanged, this, [this](bool busy) {
        if (!busy) {
            takeWaitingSoon();
        }
    });
    m_main.installEventFilter(this);
}

void OutsideRequests::openAtStart(const QString& fileName)
{
    if (!fileName.isEmpty()) {
        m_waiting = HandOverRequest{fileName};
    }
}

void OutsideRequests::startTaking()
{
    m_taking = true;
    takeWaiting();
}

bool OutsideRequests::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_main && event->type() == QEvent::WindowUnblocked) {
        takeWaitingSoon();
    }
    return QObject::eventFilter(watched, event);
}

void OutsideRequests::request(const HandOverRequest& request)
{
    // The latest wins: each Open replaces the grid, and a request for the front alone does not
    // put aside a file still waiting.
    if (!request.fileName.isEmpty() || !m_waiting) {
        m_waiting = request;
    }
    takeWaiting();
}

void OutsideRequests::takeWaitingSoon()
{
    // After whatever freed the program has finished (the command's last step, the box's
    // return to its caller).
    if (m_waiting) {
        QMetaObject::invokeMethod(this, &OutsideRequests::takeWaiting, Qt::QueuedConnection);
    }
}

bool OutsideRequests::isFree() const
{
    return m_taking && !m_gate.isBusy() && !QApplication::activeModalWidget() &&
           !QApplication::activePopupWidget() && QThread::currentThread()->loopLevel() <= 1;
}

void OutsideRequests::takeWaiting()
{
    if (!m_waiting) {
        return;
    }
    if (!isFree()) {
        // A modal box or an exchange says when it ends; a menu's own loop does not.
        if (m_taking && !m_gate.isBusy() && !QApplication::activeModalWidget()) {
            m_retry.start();
        }
        return;
    }
    const HandOverRequest taken = *std::exchange(m_waiting, std::nullopt);
    m_main.bringToFront();
    if (!taken.fileName.isEmpty()) {
        m_files.openFileNamed(taken.fileName);
    }
}

} // namespace mirelo
