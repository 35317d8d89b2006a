#pragma once

#include <QObject>
#include <QPointer>

namespace mirelo {

class MainWindow;
class PlaybackClock;
class PreviewWindow;

// "表示(&V)" → "プレビュー(&P)" (F5): the pattern preview beside the main window. One window for
// the run, made on first use; asking again brings it to the front. The main window must outlive
// the handler.
class PreviewCommands : public QObject
{
    Q_OBJECT
public:
    // Without a clock the preview keeps time by the steady clock; one handed in must outlive the
    // handler.
    explicit PreviewCommands(MainWindow& main, const PlaybackClock* clock = nullptr,
                             QObject* parent = nullptr);

    void showPreview();
    PreviewWindow* previewWindow() const;

private:
    MainWindow& m_main;
    const PlaybackClock* m_clock = nullptr;
    QPointer<PreviewWindow> m_preview;
};

} // namespace mirelo
