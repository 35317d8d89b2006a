#pragma once

#include "handover.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace mirelo {

class BusyGate;
class FileCommands;
class MainWindow;

// Files that come from outside the window: the one named on the command line, the requests of
// a second start (its file, or only the window to the front), and a file dropped on the window.
// Each goes through exactly Open's path (FileCommands::openFileNamed). A request is taken only
// when the program is free, with no exchange running and no modal box or dialog up (the port
// dialog at start-up included); until then the latest one waits, and it is taken as soon as the
// program is free again. Everything passed in must outlive it.
class OutsideRequests : public QObject
{
    Q_OBJECT
public:
    // `server` is already listening (or could not: then only the command line and drops come).
    OutsideRequests(MainWindow& main, FileCommands& files, BusyGate& gate, HandOverServer& server,
                    QObject* parent = nullptr);

    // The file named on the command line, opened once start-up is done.
    void openAtStart(const QString& fileName);
    // Start-up is done: waiting requests are taken now, later ones when they come.
    void startTaking();

    // A request is waiting for the program to be free.
    bool isWaiting() const { return m_waiting.has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void request(const HandOverRequest& request);
    // Takes the waiting request if the program is free.
    void takeWaiting();
    void takeWaitingSoon();
    bool isFree() const;

    MainWindow& m_main;
    FileCommands& m_files;
    BusyGate& m_gate;
    bool m_taking = false;
    std::optional<HandOverRequest> m_waiting;
    // Only while a request waits inside a menu's or a drag's own event loop, which tells no one
    // when it ends.
    QTimer m_retry;
};

} // namespace mirelo
