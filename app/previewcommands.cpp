#include "previewcommands.h"

#include "filemessages.h"
#include "mainwindow.h"
#include "settings.h"
#include "statusbar.h"
#include "busygate.h"
#include "messages.h"
#include "gridmodel.h"
#include "gridtablemodel.h"
#include "previewwindow.h"
#include "timelineview.h"
#include "eepcodec.h"
#include "fileaccess.h"
#include "rememberedfiles.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScreen>

#include <algorithm>

namespace mirelo {

namespace {

// Right of the main window, tops level, where the screen has room; below it where the screen
// has room there instead; otherwise as far right as it has, so that the grid stays in sight as
// much as it can.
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
        const int frameHeight = mainFrame.height() - main.height();
        const bool fitsRight = at.x() + window.width() + frameWidth <= screen.right() + 1;
        const bool fitsBelow =
            mainFrame.bottom() + 1 + window.height() + frameHeight <= screen.bottom() + 1;
        if (!fitsRight && fitsBelow) {
            at = QPoint(std::max(screen.left(), std::min(mainFrame.left(), screen.right() + 1 -
                                                                             window.width() -
                                                                             frameWidth)),
                        mainFrame.bottom() + 1);
        } else {
            at.setX(std::max(screen.left(),
                             std::min(at.x(), screen.right() + 1 - window.width() - frameWidth)));
            at.setY(std::max(screen.top(), at.y()));
        }
    }
    window.move(at);
}

enum class ImageFormat
{
    None,
    Png,
    Svg,
};

ImageFormat imageFormatOf(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("png")) {
        return ImageFormat::Png;
    }
    if (suffix == QLatin1String("svg")) {
        return ImageFormat::Svg;
    }
    return ImageFormat::None;
}

} // namespace

PreviewCommands::PreviewCommands(MainWindow& main, BusyGate& gate, const PlaybackClock* clock,
                                 QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_gate(gate)
    , m_clock(clock)
{
    connect(&m_main, &MainWindow::previewRequested, this, &PreviewCommands::showPreview);
    connect(&m_gate, &BusyGate::busyChanged, this, [this](bool busy) {
        if (m_preview) {
            m_preview->setEditingEnabled(!busy);
        }
    });
}

PreviewWindow* PreviewCommands::previewWindow() const
{
    return m_preview;
}

void PreviewCommands::showPreview()
{
    if (!m_preview) {
        GridTableModel* cells = m_main.gridCells();
        if (!cells) {
            return; // the grid has no model yet: nothing to play
        }
        // Owned by the main window, so it stays above it and closes with it.
        m_preview = new PreviewWindow(*cells, &m_main, m_clock);
        m_preview->setEditingEnabled(!m_gate.isBusy());
        // The Edit menu's undo and redo keys work while the preview has the focus: the timeline
        // edits the grid, so its edits are undone where they were made.
        m_preview->addActions(m_main.historyActions());
        connect(m_preview, &PreviewWindow::gridCellRequested, this, &PreviewCommands::showGridCell);
        connect(m_preview, &PreviewWindow::saveImageRequested, this,
                &PreviewCommands::saveTimelineImage);
        placeBeside(*m_preview, m_main);
    }
    m_preview->bringToFront();
}

void PreviewCommands::startOver()
{
    if (m_preview) {
        m_preview->restart();
    }
}

void PreviewCommands::showGridCell(int row, int col)
{
    GridTableModel* cells = m_main.gridCells();
    if (!cells || m_gate.isBusy()) {
        return;
    }
    cells->grid().setCurrentCell(row, col);
    m_main.focusGrid();
}

void PreviewCommands::saveTimelineImage()
{
    if (!m_preview || m_gate.isBusy()) {
        return;
    }
    const QString folder = m_imageName.isEmpty() ? dialogFolderFor(Settings().lastSavedFile())
                                                 : QFileInfo(m_imageName).absolutePath();
    // Qt's own dialog, as for the patterns: the same on every system and readable through the
    // accessibility tree; the overwrite question is ours.
    QFileDialog dialog(m_preview, tr("画像として保存"), folder);
    dialog.setObjectName(QStringLiteral("imageFileDialog"));
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite |
                      QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList filters = {tr("PNG 画像 (*.png)"), tr("SVG 画像 (*.svg)")};
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    // A name typed without an extension gets the chosen type's.
    dialog.setDefaultSuffix(QStringLiteral("png"));
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& f) {
        dialog.setDefaultSuffix(f == filters.at(1) ? QStringLiteral("svg") : QStringLiteral("png"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty() ||
        dialog.selectedFiles().first().isEmpty()) {
        return;
    }
    const QString name = QDir::toNativeSeparators(dialog.selectedFiles().first());
    const QString failedTitle = tr("ﾌｧｲﾙ保存失敗");

    const ImageFormat format = imageFormatOf(name);
    if (format == ImageFormat::None) {
        showMessageBox(m_preview, QMessageBox::Warning, failedTitle,
                       tr("「%1」には保存しませんでした。画像の形式は名前の拡張子で決まります。"
                          "「.png」か「.svg」で終わる名前にしてください。")
                           .arg(name));
        return;
    }
    // As Save As: what is no file is refused before anything is asked, a file there is asked
    // about.
    const FileLook look = lookAtFile(name);
    if (refusesReplacing(look)) {
        const EepSaveResult refused = refusedSave(name, look);
        m_main.setStatusText(StatusPanel::Message, saveStatusText(refused));
        showMessageBox(m_preview, QMessageBox::Critical, failedTitle, saveFailureText(refused));
        return;
    }
    if (look.exists &&
        showMessageBox(m_preview, QMessageBox::Warning, QString(),
                       tr("ファイルが存在します。上書きしますか？"),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) != QMessageBox::Ok) {
        return;
    }
    TimelineView* timeline = m_preview->timeline();
    const EepSaveResult saved = saveFileReported(
        name, format == ImageFormat::Svg ? timeline->svgBytes() : timeline->pngBytes());
    if (!saved.saved) {
        m_main.setStatusText(StatusPanel::Message, saveStatusText(saved));
        showMessageBox(m_preview, QMessageBox::Critical, failedTitle, saveFailureText(saved));
        return;
    }
    // A picture is no save of the pattern: the file panel keeps the pattern's file, and the
    // pattern stays as saved or unsaved as it was.
    m_main.setStatusText(StatusPanel::Message, tr("画像を保存しました：%1").arg(name));
    m_imageName = name;
}

} // namespace mirelo
