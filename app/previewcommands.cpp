#include "app/previewcommands.h"

#include "app/mainwindow.h"
#include "editor/patterngridview.h"
#include "editor/previewwindow.h"

#include <QAction>
#include <QScreen>

#include <algorithm>

namespace mirelo {

namespace {

// Right of the main window, tops level, where the screen has room; otherwise as far right as
// it has, so that the grid stays in sight as much as it can.
void placeBeside(QWidget& window, const QWidget& main)
{
    window.adjustSize();
    const QRect mainFrame = main.frameGeometry();
    const QRect screen = main.screen() ? main.screen()->availableGeometry() : QRect();
    QPoint at(mainFrame.right() + 1, mainFrame.top());
    if (screen.isValid()) {
        // The frame is not known before the first showing: leave room for one like the main
        // window's.
        const int frameWidth = mainFrame.width() - main.width();
        at.setX(std::max(screen.left(),
                         std::min(at.x(), screen.right() + 1 - window.width() - frameWidth)));
        at.setY(std::max(screen.top(), at.y()));
    }
    window.move(at);
}

} // namespace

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
        placeBeside(*m_preview, m_main);
    }
    m_preview->bringToFront();
}

} // namespace mirelo
