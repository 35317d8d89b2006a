#include "recoverywriter.h"

#include "gridmodel.h"
#include "gridpattern.h"
#include "savedpattern.h"
#include "timerclock.h"

#include <QFile>

#include <utility>

namespace mirelo {

GridTexts recoveryTexts(const GridModel& grid)
{
    GridTexts texts;
    std::size_t i = 0;
    for (int row = GridModel::firstStepRow; row <= GridModel::lastStepRow; ++row) {
        for (int col = 1; col < GridModel::colCount; ++col) {
            const QString text = grid.cellText(row, col);
            texts[i++] = isRecoverableText(text) ? text
                         : GridModel::isModeColumn(col)
                             ? QString::number(modeOfCellText(text))
                             : QString::number(32 - storedTimeOfCellText(text));
        }
    }
    return texts;
}

RecoveryWriter::RecoveryWriter(const GridModel& grid, const SavedPattern& saved,
                               const QString& path, TimerClock* clock, QObject* parent)
    : QObject(parent)
    , m_grid(grid)
    , m_saved(saved)
    , m_path(path)
    , m_clock(clock ? clock : new SystemTimerClock(this))
{
    connect(m_clock, &TimerClock::timeout, this, &RecoveryWriter::update);
    // A bulk operation is one change, when the grid shows again.
    connect(&grid, &GridModel::cellTextChanged, this, [this] {
        if (!m_grid.isHidden()) {
            changed();
        }
    });
    connect(&grid, &GridModel::shown, this, &RecoveryWriter::changed);
    // Saved, or undone back to the saved pattern: the file is due to go.
    connect(&saved, &SavedPattern::modifiedChanged, this, &RecoveryWriter::changed);
    // Taken as the grid still shows it, before the replacement is written.
    connect(&saved, &SavedPattern::keptWorkChanged, this, [this](bool kept) {
        if (kept) {
            m_kept = recoveryTexts(m_grid);
        } else {
            m_kept.reset();
        }
        changed();
    });
}

bool RecoveryWriter::isPending() const
{
    return m_clock->isActive();
}

void RecoveryWriter::start()
{
    if (m_started || m_finished) {
        return;
    }
    m_started = true;
    if (m_saved.isModified()) {
        changed();
    }
}

void RecoveryWriter::changed()
{
    // Not restarted by a further change: a user who keeps typing is still covered a second
    // after the first key.
    if (m_started && !m_finished && !m_clock->isActive()) {
        m_clock->start(delayMs);
    }
}

void RecoveryWriter::writeNow()
{
    if (m_started && !m_finished) {
        m_clock->stop();
        update();
    }
}

void RecoveryWriter::update()
{
    if (!m_saved.isModified()) {
        // Nothing would be lost: no file to ask about at the next start.
        QFile::remove(m_path);
        m_written.reset();
        if (std::exchange(m_failing, false)) {
            emit writeRecovered();
        }
        return;
    }
    const GridTexts texts = m_kept ? *m_kept : recoveryTexts(m_grid);
    if (m_written && *m_written == texts) {
        return;
    }
    const FileSaveResult saved = saveRecoveryFile(m_path, texts);
    if (!saved.ok()) {
        if (!std::exchange(m_failing, true)) {
            emit writeFailed(saved);
        }
        return;
    }
    m_written = texts;
    if (std::exchange(m_failing, false)) {
        emit writeRecovered();
    }
}

void RecoveryWriter::finish(bool keep)
{
    if (!m_started || m_finished) {
        return;
    }
    m_finished = true;
    m_clock->stop();
    if (!keep) {
        QFile::remove(m_path);
    }
}

} // namespace mirelo
