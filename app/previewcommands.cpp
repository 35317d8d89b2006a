#include "app/previewcommands.h"

#include "app/mainwindow.h"
#include "editor/patterngridview.h"
#include "editor/previewwindow.h"

#include <QAction>

namespace mirelo {

PreviewCommands::PreviewCommands(MainWindow& main, const PlaybackClock* clock, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_clock(clock)
{
    connect(m_main.previewAction, &QAction::triggered, this, &PreviewCommands::showPreview);
}

PreviewWindow* PreviewCommands::previewWindow() const
{
    return m_preview;
}

void PreviewCommands::showPreview()
{
    if (!m_preview) {
        GridTableModel* cells = m_main.patternGrid->tableModel();
        if (!cells) {
            return; // the grid has no model yet: nothing to play
        }
        // Owned by the main window, so it stays above it and closes with it.
        m_preview = new PreviewWindow(*cells, &m_main, m_clock);
    }
    m_preview->bringToFront();
}

} // namespace mirelo
