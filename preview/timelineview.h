#pragma once

#include "timelinelayout.h"
#include "timelinepainter.h"

#include <QAbstractScrollArea>
#include <QPixmap>

#include <array>
#include <optional>

class QPainter;

namespace mirelo {

class GridModel;
class PatternPlayer;

// "タイムライン": the pattern over time, a lane per LED in its heading colour and each step a
// block as long as the preview plays it, with its light drawn inside, the step's number where
// it fits, a time axis in seconds and a playhead on each lane. One block is selected; the keys
// and the mouse walk the blocks and change them, every change through the grid model, so that
// the grid, its undo history and the preview follow by themselves.
//
// What does not move is drawn once into a picture kept for the present size, zoom and scroll;
// a playhead that moves repaints the few pixels it leaves and reaches, nothing else.
class TimelineView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // A block's right edge is taken up by the mouse this near, in pixels.
    static constexpr int edgeGrip = 4;
    // The closest zoom: a second this many pixels wide.
    static constexpr double closestPixelsPerSecond = 400;
    // Saved pictures are at least this wide.
    static constexpr int smallestPictureWidth = 960;

    // The grid model must outlive the view.
    explicit TimelineView(GridModel& grid, QWidget* parent = nullptr);
    ~TimelineView() override;

    // The pattern as the preview reads it from the grid.
    void setPattern(const PatternBytes& pattern);
    const TimelineLayout& layout() const { return m_layout; }

    // The playheads follow the player; only the pixels a playhead leaves and reaches repaint.
    void showPlayer(const PatternPlayer& player);
    // After the player started again from step 1.
    void restartPlayheads();
    const TimelinePlayheads& playheads() const { return m_playheads; }
    // Clock seconds until some playhead in sight moves to another pixel; infinite when none
    // will before a step ends (the player's own wake-up covers that) or the player stands.
    double secondsToNextPlayheadMove(const PatternPlayer& player) const;

    TimelinePlace selectedBlock() const { return m_selected; }
    void selectBlock(const TimelinePlace& place);
    // "LED{n}、ステップ {s}、モード {m}、時間 {t}、{d} 秒", also the block's tool tip.
    QString blockDescription(int lane, int step) const;
    // What the tip beside a block's edge says while it is dragged: the time value it sets and
    // how long that lasts, "時間 20 ＝ 2.5 秒"; empty while nothing is dragged.
    QString dragTip() const;

    // Refused while the pattern is being sent or read: the keys and the drag then only walk.
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }

    // "全体表示": the whole longest loop in sight. The zoom stays fitted through edits and
    // resizes until the user zooms.
    void fitAll();
    bool isFitted() const { return m_fitted; }
    double pixelsPerSecond() const { return m_pixelsPerSecond; }
    // Zooms by `factor` about the viewport's x, which keeps showing the same moment.
    void zoomAbout(double factor, int x);
    // Where things are in the viewport, for the mouse and for tests.
    TimelineScale scale() const;
    QRect laneRect(int lane) const;
    QRect blockRect(const TimelinePlace& place) const;

    // The whole loop, fitted to a picture at least smallestPictureWidth wide and as high as the
    // view, without the playheads and the selection.
    QSize pictureSize() const;
    QImage picture() const;
    QByteArray pngBytes() const;
    QByteArray svgBytes() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Enter: the LED's mode cell of the selected step is to become the grid's current cell.
    void gridCellRequested(int row, int col);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The painter's measures, and the lanes' height at the view's height.
    struct Metrics : TimelinePainter::Metrics
    {
        int laneHeight = 0;
    };
    struct Drag
    {
        TimelinePlace place;
        int mode = 0;
        int startTime = 1;
        int time = 1;
    };
    enum class Overlays
    {
        None,
        All,
    };

    void measure();
    int contentWidth() const;
    void updateScrollRange();
    void invalidatePicture();
    void paintSelection(QPainter& painter) const;
    void paintPlayheads(QPainter& painter) const;
    void paintDrag(QPainter& painter) const;
    QRect playheadRect(int lane, int x) const;

    // The place under a viewport point, and the block whose right edge is within grip of it.
    std::optional<TimelinePlace> placeAt(const QPoint& at) const;
    std::optional<TimelinePlace> edgeAt(const QPoint& at) const;
    int laneAt(int y) const;

    // `reveal` scrolls the block into sight (a key moved to it; a click is on it already).
    void select(const TimelinePlace& place, double moment, bool reveal);
    void moveSelection(int key);
    void ensureVisible(const TimelinePlace& place);
    void updateDescription();

    // The edits: one cell each, written through the grid model.
    void changeTime(int delta);
    void setMode(int mode);
    void writeCell(int row, int col, const QString& text);
    void showDragTime(int time);
    void endDrag(bool keep);

    GridModel& m_grid;
    PatternBytes m_source{};   // as the grid reads
    TimelineLayout m_layout;   // as shown: the source, with a drag's time while it lasts
    TimelinePlayheads m_playheads;
    std::array<int, TimelineLayout::laneCount> m_playheadX{};
    TimelinePlace m_selected;
    double m_moment = 0; // the moment Up and Down keep while going from lane to lane
    std::optional<Drag> m_drag;
    bool m_editable = true;

    Metrics m_metrics;
    double m_pixelsPerSecond = 1;
    bool m_fitted = true;
    TimelinePainter m_painter;

    QPixmap m_picture;
    bool m_pictureValid = false;
};

} // namespace mirelo
