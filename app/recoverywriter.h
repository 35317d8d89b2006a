#pragma once

#include "fileaccess.h"
#include "recoveryfile.h"

#include <QObject>
#include <QString>

#include <optional>

namespace mirelo {

class GridModel;
class SavedPattern;
class TimerClock;

// The grid's 512 data texts as the recovery file keeps them: each as it is when it is what the
// grid's keys make, any other as the number the grid reads from it.
GridTexts recoveryTexts(const GridModel& grid);

// Writes the recovery file about a second after the grid changed while it holds unsaved work,
// and removes it once nothing is unsaved any more (after a save, or an undo back to the saved
// pattern). While the grid shows what is not the user's in place of unsaved work (the saved
// state keeps the work, after a failed read), the file keeps that work, not what is shown. No timer runs while nothing changes, and nothing is written when the texts are those
// written last. Idle until started; the grid and the saved state must outlive it.
class RecoveryWriter : public QObject
{
    Q_OBJECT
public:
    static constexpr int delayMs = 1000;

    // The second is measured on `clock` (the system's when none is given), which must outlive
    // the writer.
    RecoveryWriter(const GridModel& grid, const SavedPattern& saved, const QString& path,
                   TimerClock* clock = nullptr, QObject* parent = nullptr);

    QString path() const { return m_path; }

    // Starts watching the grid; a change from now on is written. When the grid holds unsaved
    // work already (a restored recovery file), it is written about a second later.
    void start();
    // Whatever is due, now: the unsaved grid written, or the file removed. For the desktop
    // session's end, which may stop the program without a clean exit.
    void writeNow();
    // A clean exit: nothing more is written, and the file is removed, unless keep is set (the
    // session saved the work in it for the next start). Idempotent.
    void finish(bool keep = false);

    // A write is due (the timer runs).
    bool isPending() const;

signals:
    // A write failed, the first time after a write that went well (not again for every change).
    void writeFailed(const mirelo::FileSaveResult& result);
    // After a failure: the file was written again, or nothing needs writing any more.
    void writeRecovered();

private:
    void changed();
    void update();

    const GridModel& m_grid;
    const SavedPattern& m_saved;
    QString m_path;
    TimerClock* m_clock = nullptr;
    bool m_started = false;
    bool m_finished = false;
    bool m_failing = false;
    // What the file holds, as far as this writer knows: the texts written last, or nothing.
    std::optional<GridTexts> m_written;
    // The work the saved state keeps, as the grid showed it before it was replaced.
    std::optional<GridTexts> m_kept;
};

} // namespace mirelo
