#pragma once

#include "pattern.h"
#include "savedpattern.h"
#include "recoverywriter.h"

#include <QObject>
#include <QString>

class QSessionManager;

namespace mirelo {

class DeviceCommands;
class FileCommands;
class GridModel;
class MainWindow;

// Keeps the user's work from being lost: whether the grid holds unsaved work (the pattern it
// would give against the last one made safe in a file or in the kit), shown by the window's
// modified mark; the question before a close would lose it ("ﾃﾞｰﾀ未保存"); and the recovery
// file, written about a second after a change and offered back at the next start after a crash
// ("ﾃﾞｰﾀ復元"). Constructed once start-up has put the cleared pattern in the grid, which counts
// as saved; everything passed in must outlive it.
class UnsavedWork : public QObject
{
    Q_OBJECT
public:
    UnsavedWork(MainWindow& main, GridModel& grid, FileCommands& files, DeviceCommands& device,
                const QString& recoveryPath = defaultRecoveryFilePath(),
                QObject* parent = nullptr);

    // After the port dialog at start-up: a recovery file left by a run that did not end
    // cleanly is offered back (or, when damaged, set aside with a line on the message panel);
    // from then on the grid's unsaved work is written to it.
    void offerRecoveryAndStart();

    bool isModified() const { return m_saved.isModified(); }
    const SavedPattern& savedPattern() const { return m_saved; }
    RecoveryWriter& recoveryWriter() { return m_writer; }

    // The close question's answer: true when the window may close (nothing unsaved, saved, or
    // "保存しない"), false to keep it (cancelled, or a save that did not happen).
    bool mayClose();
    // The same question before a command puts another pattern in the grid (Open in all its
    // ways, an example, a read from the kit): true when it may go on, false when it is to end
    // with nothing changed. Nothing is asked while nothing is unsaved.
    bool mayReplace();

    // The desktop session is ending (commitDataRequest): false to ask the session to stay.
    // With `mayAsk`, unsaved work is asked about as a close asks, and a キャンセル keeps the
    // session; without, the work is written to the recovery file at once and kept for the next
    // start.
    bool endOfSession(bool mayAsk);

signals:
    // The last run's pattern was restored into the grid.
    void patternReplaced();

private:
    void commitData(QSessionManager& manager);
    // "ﾃﾞｰﾀ未保存" with `text` and the buttons "保存(&S)", "保存しない(&N)" and "キャンセル":
    // true after a save that saved or after "保存しない", false after キャンセル or a save that
    // did not happen.
    bool askAboutUnsaved(const QString& text);

    MainWindow& m_main;
    GridModel& m_grid;
    FileCommands& m_files;
    SavedPattern m_saved;
    RecoveryWriter m_writer;
    // The desktop's session ended without room for a question: the recovery file holds the work
    // for the next start, and the exit that follows keeps it.
    bool m_keepRecovery = false;
    // While the recovery file cannot be written: the message panel's warning, and what it
    // replaced there.
    QString m_recoveryFailureText;
    QString m_textBeforeRecoveryFailure;
};

} // namespace mirelo
