#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace mirelo {

class BusyGate;
class MainWindow;
class PlaybackClock;
class PreviewWindow;

// "表示(&V)" → "プレビュー(&P)" (F5): the pattern preview beside the main window. One window for
// the run, made on first use; asking again brings it to the front. Its timeline edits the grid
// like the grid's own keys: not while a kit exchange holds the gate, undone with the Edit menu's
// keys from the preview as well, and Enter there goes to the grid's cell. Its picture is saved
// the way Save saves a pattern. The main window and the gate must outlive the handler.
class PreviewCommands : public QObject
{
    Q_OBJECT
public:
    // Without a clock the preview keeps time by the steady clock; one handed in must outlive the
    // handler.
    PreviewCommands(MainWindow& main, BusyGate& gate, const PlaybackClock* clock = nullptr,
                    QObject* parent = nullptr);

    void showPreview();
    PreviewWindow* previewWindow() const;

    // "画像として保存(&S)...": asks for a name and saves the timeline's picture, PNG or SVG by
    // the name's extension.
    void saveTimelineImage();
    // Enter on the timeline: the cell becomes the grid's current cell and the grid takes the
    // focus in the main window.
    void showGridCell(int row, int col);
    // A new pattern in the grid (opened, read, an example, recovered, cleared): the preview,
    // playing or paused, starts it over at step 1 for every LED, as "最初から" does.
    void startOver();

private:
    MainWindow& m_main;
    BusyGate& m_gate;
    const PlaybackClock* m_clock = nullptr;
    QPointer<PreviewWindow> m_preview;
    // Where the last picture went, for the next one's dialog.
    QString m_imageName;
};

} // namespace mirelo
