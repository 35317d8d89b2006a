#pragma once

#include "patternplayer.h"
#include "playbackclock.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <chrono>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace mirelo {

class GridModel;
class GridTableModel;
class LedSample;
class TimelineView;

// "パターン プレビュー": the four LEDs playing what the grid shows, live. It reads the grid's
// texts the way gridToTable would but never through it: the current cell, the grid's rules and
// the pattern table are left alone, so it may stay open while the user edits. Not modal; the
// owner keeps one and brings it to the front when it is asked for again. While it is open, the
// grid tints the cells that each LED plays.
//
// Below the samples, the timeline shows the whole pattern over time and edits it through the
// grid model (TimelineView).
//
// It draws about 30 frames a second while it is shown, playing and some LED's light changes, and
// nothing while it is hidden, minimised or paused. Between frames, or while it is minimised, it
// wakes only when a step changes or a playhead of the timeline reaches its next pixel, so that
// the samples, texts, playheads and the grid's tint keep following the LEDs; while it is closed
// time stands still.
class PreviewWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int frameMs = 33;
    // While every light is steady only the timeline's playheads move: they are brought on at
    // most this often.
    static constexpr int playheadWakeMs = 2 * frameMs;
    // The accessible descriptions change with the brightness; a screen reader gets them this
    // often while playing rather than with every frame.
    static constexpr int describeMs = 250;
    static constexpr std::array<double, 5> speeds{0.25, 0.5, 1, 2, 4};

    // The grid's item model (its texts and every change to them) must outlive the window, and so
    // must the clock; without one the window keeps time by the steady clock.
    explicit PreviewWindow(GridTableModel& cells, QWidget* owner = nullptr,
                           const PlaybackClock* clock = nullptr);
    ~PreviewWindow() override;

    // Shows the window, restored if minimised, raised and active.
    void bringToFront();

    const PatternPlayer& player() const { return m_player; }
    TimelineView* timeline() const { return m_timeline; }
    // Off while the pattern is sent to or read from the kit: the timeline then only walks.
    void setEditingEnabled(bool enabled);
    // Frames are being drawn (shown, not minimised, playing, some light changing).
    bool isAnimating() const;
    // Shown and not closed since; a minimised window is still open.
    bool isOpen() const;

    // "一時停止" / "再生", Space.
    void togglePlaying();
    // "最初から".
    void restart();
    // "次のステップ", while paused.
    void stepForward();
    // An entry of "速さ": 0 to 4 for ×0.25, ×0.5, ×1, ×2, ×4.
    void selectSpeed(int index);
    // What each frame does: brings the LEDs up to the clock and shows them.
    void showFrame();

    static QString loopText(double seconds); // "1分23秒", "45秒"
    static QString stateText(const LedPlayState& state);
    static QString description(const LedPlayState& state);

signals:
    // The pattern was read from the grid again after a change there.
    void patternReloaded();
    // Enter on the timeline: that cell is to become the grid's current cell, the grid focused.
    void gridCellRequested(int row, int col);
    // "画像として保存(&S)...".
    void saveImageRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct LedRow
    {
        LedSample* sample = nullptr;
        QLabel* state = nullptr;
        QLabel* loop = nullptr;
        // What the state label shows, so that it is only rewritten when a step changes.
        int step = -1;
        int mode = -1;
        int time = -1;
    };

    void patternEdited();
    void reloadPattern();
    // A frame; the accessible descriptions are brought up to date as well when asked, or when
    // they are due.
    void refresh(bool describe);
    // Starts and stops the timers for the window's state.
    void updateTimers();
    // Brings the samples, labels and the grid's tint up to the player; the accessible
    // descriptions too when asked.
    void showState(bool describe);

    SteadyPlaybackClock m_steadyClock;
    const PlaybackClock& m_clock;
    QPointer<GridTableModel> m_cells;
    GridModel& m_grid;
    PatternPlayer m_player;
    std::array<LedRow, PatternPlayer::ledCount> m_rows{};
    QPushButton* m_pauseButton = nullptr;
    QPushButton* m_restartButton = nullptr;
    QPushButton* m_nextStepButton = nullptr;
    QComboBox* m_speedList = nullptr;
    TimelineView* m_timeline = nullptr;
    QPushButton* m_fitButton = nullptr;
    QPushButton* m_saveImageButton = nullptr;
    QTimer* m_frameTimer = nullptr;
    QTimer* m_stepTimer = nullptr;
    QTimer* m_reloadTimer = nullptr;
    std::chrono::nanoseconds m_describedAt{};
    bool m_patternStale = false;
    bool m_mapped = false;
};

} // namespace mirelo
