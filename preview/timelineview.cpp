/*
 * Draws an LED pattern as lanes of timed blocks and lets the user select, zoom and edit them. The
 * grid model owns the pattern. setPattern() brings it in as m_source and m_layout holds what is
 * shown, which during a drag differs from m_source in the dragged cell. An edit goes out through
 * writeCell(), and the view relies on setPattern() being called again with the result. Anything
 * that changes layout, zoom, scroll or size must end in invalidatePicture(), because paintEvent()
 * copies a cached pixmap and draws selection, playheads and drag label over it. Zoom and scroll
 * position together form scale(), which maps seconds to viewport pixels for drawing and mouse
 * alike.
 */
#include "timelineview.h"
#include "utilities.h"

#include "twips.h"
#include "gridmodel.h"
#include "gridrange.h"
#include "gridtablemodel.h"
#include "patternplayer.h"

#include <QApplication>
#include <QBuffer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QFontInfo>
#include <QSvgGenerator>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirelo {

namespace {

constexpr int defaultLaneHeight = 450; // twips
constexpr int smallestLaneHeight = TimelinePainter::smallestLaneHeight;
constexpr int defaultWidth = 10800;
constexpr double zoomStep = 1.25; // a notch of the wheel

// Reads the typed character instead of the key code, so a keyboard layout that needs Shift for its
// digits works too. `digit` is left untouched when the result is false.
bool isDigitKey(const QKeyEvent& event, int& digit)
{
    const QString text = event.text();
    if (text.size() == 1 && text.front() >= QLatin1Char('0') && text.front() <= QLatin1Char('9')) {
        digit = text.front().unicode() - u'0';
        return true;
    }
    return false;
}

} // namespace

TimelineView::TimelineView(GridModel& grid, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("timeline"));
    setAccessibleName(tr("タイムライン"));
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so that the lanes keep their height when a zoom makes it needed.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    horizontalScrollBar()->setObjectName(QStringLiteral("timelineScrollBar"));
    horizontalScrollBar()->setAccessibleName(tr("タイムラインの位置"));
    viewport()->setMouseTracking(true);
    // The picture covers every pixel.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        invalidatePicture();
    });
    // Metrics come first because later geometry uses them. The layout is fed directly since
    // setPattern() returns early for a pattern equal to m_source, so a first pattern equal to the
    // initial one would not reach the layout that way.
    measure();
    m_layout.setPattern(m_source);
    updateDescription();
}

TimelineView::~TimelineView() = default;

// Must run again whenever the font, the style or the viewport's height changes. The font is set
// before the metrics are read, as they follow from it. The cast assigns the painter's part of
// m_metrics alone, and laneHeight, which the painter's struct lacks, is filled in afterwards.
void TimelineView::measure()
{
    m_painter.setFont(font());
    static_cast<TimelinePainter::Metrics&>(m_metrics) = m_painter.metrics();
    m_metrics.laneHeight = m_painter.laneHeightFor(viewport()->height());
}

// The width in pixels that the time axis can use: the viewport without the lane names and the
// padding on both sides. It is at least 1, so that a very narrow view still gives a fitted zoom
// above zero; scale() divides by that zoom.
int TimelineView::contentWidth() const
{
    return std::max(1, viewport()->width() - m_metrics.gutter - 2 * m_metrics.pad);
}

QSize TimelineView::sizeHint() const
{
    const int lanes = TimelineLayout::laneCount * twips(defaultLaneHeight) +
                      (TimelineLayout::laneCount - 1) * m_metrics.laneGap;
    // The frame and the scroll bar lie outside the viewport, so their heights are added to what
    // the lanes, the axis and the padding need. pictureSize() takes the same two amounts off
    // again.
    const int frame = 2 * frameWidth();
    return {twips(defaultWidth),
            frame + m_metrics.axis + lanes + m_metrics.pad +
                horizontalScrollBar()->sizeHint().height()};
}

QSize TimelineView::minimumSizeHint() const
{
    // Lanes as low as the painter draws them, for the smallest screens; the window gives the
    // timeline more wherever it has it.
    const int lanes = TimelineLayout::laneCount * (twips(smallestLaneHeight) / 2) +
                      (TimelineLayout::laneCount - 1) * m_metrics.laneGap;
    return {m_metrics.gutter + twips(3600),
            2 * frameWidth() + m_metrics.axis + lanes + m_metrics.pad +
                horizontalScrollBar()->sizeHint().height()};
}

// --- the pattern and the playheads -------------------------------------------------------------

void TimelineView::setPattern(const PatternBytes& pattern)
{
    // An unchanged pattern costs no repaint and leaves the selection and the scroll position
    // alone.
    if (pattern == m_source) {
        return;
    }
    m_source = pattern;
    // A pattern arriving in the middle of a drag must not make the edge jump back, so the dragged
    // cell is laid over the new bytes. The fitted zoom is not recomputed in this case, since the
    // pixels under the pointer would shift; endDrag() catches up on it.
    if (m_drag) {
        PatternBytes shown = pattern;
        shown[static_cast<std::size_t>(patternIndex(m_drag->place.step, m_drag->place.lane))] =
            patternByte(m_drag->mode, m_drag->time);
        m_layout.setPattern(shown);
    } else {
        m_layout.setPattern(pattern);
        if (m_fitted) {
            m_pixelsPerSecond = contentWidth() / m_layout.axisSeconds();
        }
    }
    // A new pattern can have fewer rounds in this lane or a shorter axis. Both values are cut back
    // to the new layout, so this has to come after m_layout is set: with 3 rounds left, a selected
    // round of 4 becomes 2.
    m_selected.round = std::min(m_selected.round, m_layout.roundCount(m_selected.lane) - 1);
    m_moment = std::min(m_moment, m_layout.axisSeconds());
    updateScrollRange();
    invalidatePicture();
    updateDescription();
}

void TimelineView::restartPlayheads()
{
    m_playheads.restart();
}

QRect TimelineView::playheadRect(int lane, int x) const
{
    // Two pixels to either side of x, which is wider than the two-pixel line paintPlayheads()
    // draws at x - 1 and x.
    const QRect r = laneRect(lane);
    return {x - 2, r.top(), 5, r.height()};
}

// Compares whole pixels, so a call that moves no playhead by a pixel asks for no repaint. The
// strip at the old x has to be updated as well as the new one, or the old line would stay on the
// screen.
void TimelineView::showPlayer(const PatternPlayer& player)
{
    const TimelineScale s = scale();
    for (int lane = 0; lane < TimelineLayout::laneCount; ++lane) {
        const LedPlayState state = player.led(lane);
        m_playheads.follow(m_layout, lane, state.step, state.secondsIntoStep);
        const int x = s.x(m_playheads.seconds(lane));
        int& shown = m_playheadX[static_cast<std::size_t>(lane)];
        if (x != shown) {
            viewport()->update(playheadRect(lane, shown));
            viewport()->update(playheadRect(lane, x));
            shown = x;
        }
    }
}

// Lets the caller sleep until a repaint is due. For each lane it takes the distance to the next
// pixel change, turns it into clock time and keeps the smallest.
double TimelineView::secondsToNextPlayheadMove(const PatternPlayer& player) const
{
    constexpr double never = std::numeric_limits<double>::infinity();
    if (!player.isRunning()) {
        return never;
    }
    const TimelineScale s = scale();
    const double left = m_metrics.gutter;
    const double right = viewport()->width();
    double soonest = never;
    for (int lane = 0; lane < TimelineLayout::laneCount; ++lane) {
        const LedPlayState state = player.led(lane);
        const TimelineBlock& block = m_layout.block(lane, state.step);
        if (state.secondsIntoStep >= block.seconds) {
            continue; // held at the block's end while a drag shows another length
        }
        const double x = s.exactX(m_playheads.seconds(lane));
        if (x >= right) {
            continue; // out of sight until it wraps, which is a step change
        }
        // The drawn pixel changes where the exact x passes a half.
        const double target = x < left ? left - 0.5 : std::floor(x + 0.5) + 0.5;
        const double kitSeconds = (target - x) / s.pixelsPerSecond;
        // The distance is in the pattern's own seconds, and modes that follow the speed run
        // through them faster or slower than the clock. With 0.3 pixels to go at 100 pixels per
        // second and a speed of 2, the wait is 0.003 / 2 = 0.0015 seconds.
        const double pace = PatternPlayer::followsSpeed(state.mode) ? player.speed() : 1.0;
        soonest = std::min(soonest, kitSeconds / pace);
    }
    return soonest;
}

// --- geometry ----------------------------------------------------------------------------------

TimelineScale TimelineView::scale() const
{
    // Built afresh on each call from the zoom and the scroll bar, so a copy goes stale as soon as
    // either changes. A bar value of 250 at 100 pixels per second puts 2.5 seconds at the left end
    // of the axis.
    TimelineScale s;
    s.pixelsPerSecond = m_pixelsPerSecond;
    s.left = m_metrics.gutter + m_metrics.pad;
    s.firstSecond = horizontalScrollBar()->value() / m_pixelsPerSecond;
    return s;
}

QRect TimelineView::laneRect(int lane) const
{
    // A lane out of range is drawn in to the nearest one, so the result is a real lane's rectangle
    // in any case.
    lane = std::clamp(lane, 0, TimelineLayout::laneCount - 1);
    const int top = m_metrics.axis + lane * (m_metrics.laneHeight + m_metrics.laneGap);
    return {m_metrics.gutter, top, std::max(0, viewport()->width() - m_metrics.gutter),
            m_metrics.laneHeight};
}

QRect TimelineView::blockRect(const TimelinePlace& place) const
{
    const TimelineScale s = scale();
    const QRect lane = laneRect(place.lane);
    const int x0 = s.x(m_layout.startOf(place));
    const int x1 = s.x(m_layout.endOf(place));
    // The width is the difference of the two converted edges, not a converted duration, so
    // neighbouring blocks meet without a gap or an overlap. A very short step can come out 0
    // pixels wide, which paintSelection() allows for.
    return {x0, lane.top(), x1 - x0, lane.height()};
}

int TimelineView::laneAt(int y) const
{
    for (int lane = 0; lane < TimelineLayout::laneCount; ++lane) {
        const QRect r = laneRect(lane);
        // The gap below a lane counts as part of that lane, so the pointer finds no dead strip
        // between two lanes. The axis above the first lane and the space below the last gap give
        // -1.
        if (y >= r.top() && y < r.top() + r.height() + m_metrics.laneGap) {
            return lane;
        }
    }
    return -1;
}

std::optional<TimelinePlace> TimelineView::placeAt(const QPoint& at) const
{
    const int lane = laneAt(at.y());
    if (lane < 0 || at.x() < m_metrics.gutter) {
        return std::nullopt;
    }
    // Half a pixel is added to ask for the moment at the pixel's centre instead of at its left
    // border.
    return m_layout.placeAt(lane, scale().secondsAt(at.x() + 0.5));
}

std::optional<TimelinePlace> TimelineView::edgeAt(const QPoint& at) const
{
    const int lane = laneAt(at.y());
    if (lane < 0 || at.x() < m_metrics.gutter) {
        return std::nullopt;
    }
    const TimelineScale s = scale();
    // A pointer slightly right of the axis' end would otherwise be in no block, and the last edge
    // could be gripped from its left side only. The time is held just below the end, which still
    // belongs to the last block.
    const double seconds = std::min(s.secondsAt(at.x() + 0.5),
                                    std::nextafter(m_layout.axisSeconds(), 0.0));
    std::optional<TimelinePlace> place = m_layout.placeAt(lane, seconds);
    if (!place) {
        return std::nullopt;
    }
    // The right edge is tried first, so in a block narrower than the grip it wins over the left
    // one. An edge beyond the axis' end is not offered; the small tolerance absorbs rounding in
    // the summed step times.
    if (std::abs(at.x() - s.x(m_layout.endOf(*place))) <= edgeGrip &&
        m_layout.endOf(*place) <= m_layout.axisSeconds() + 1e-9) {
        return place;
    }
    // The left edge of a block is the right edge of the one before it.
    if (std::abs(at.x() - s.x(m_layout.startOf(*place))) <= edgeGrip &&
        (place->step > 0 || place->round > 0)) {
        // With an edge at x = 200 and the pointer at 203, the block under the pointer starts at
        // 200, so the step before it is the one to resize. Before step 0 comes the last step of
        // the previous round, and step 0 of round 0 has nothing before it, which the condition
        // above rules out.
        if (place->step > 0) {
            --place->step;
        } else {
            place->step = TimelineLayout::stepCount - 1;
            --place->round;
        }
        return place;
    }
    return std::nullopt;
}

// --- zoom and scroll ---------------------------------------------------------------------------

void TimelineView::updateScrollRange()
{
    QScrollBar* bar = horizontalScrollBar();
    // Rounded up, so that a last partial pixel can still be scrolled to. Content 1250 pixels wide
    // in a view of 500 gives a range of 0 to 750, and content that fits gives 0 to 0.
    const int whole = static_cast<int>(std::ceil(m_layout.axisSeconds() * m_pixelsPerSecond));
    bar->setPageStep(contentWidth());
    bar->setSingleStep(twips(300));
    bar->setRange(0, std::max(0, whole - contentWidth()));
}

void TimelineView::fitAll()
{
    m_fitted = true;
    m_pixelsPerSecond = contentWidth() / m_layout.axisSeconds();
    updateScrollRange();
    horizontalScrollBar()->setValue(0);
    // Called explicitly, because the scroll bar's signal is emitted only when its value changes,
    // and the zoom can change while the value stays at 0.
    invalidatePicture();
}

void TimelineView::zoomAbout(double factor, int x)
{
    // Written as a negation so that a factor that is not a number is refused along with zero and
    // negative ones.
    if (!(factor > 0)) {
        return;
    }
    const double fitted = contentWidth() / m_layout.axisSeconds();
    // A short loop in a wide view can be fitted at more than closestPixelsPerSecond. Taking the
    // larger value keeps the lower bound of the clamp below from exceeding the upper one.
    const double closest = std::max(fitted, closestPixelsPerSecond);
    const TimelineScale before = scale();
    // The lane names cover what lies left of the axis' start.
    x = std::max(x, before.left);
    const double moment = std::clamp(before.secondsAt(x), 0.0, m_layout.axisSeconds());
    const double pps = std::clamp(m_pixelsPerSecond * factor, fitted, closest);
    // Zooming out as far as the whole loop counts as fitted again, so later edits and resizes
    // refit by themselves. The tolerance and the exact value assigned next stop rounding from
    // leaving the zoom a hair off.
    m_fitted = pps <= fitted * (1 + 1e-9);
    m_pixelsPerSecond = m_fitted ? fitted : pps;
    // The range has to be updated before the value is set, since a scroll bar cuts its value to
    // the present range. Example: a pointer 100 pixels into the axis at 100 pixels per second,
    // unscrolled, is at 1 second; after a factor of 1.25 that moment lies at pixel 125, so the bar
    // goes to 25.
    updateScrollRange();
    horizontalScrollBar()->setValue(
        static_cast<int>(std::lround(moment * m_pixelsPerSecond - (x - before.left))));
    invalidatePicture();
}

void TimelineView::ensureVisible(const TimelinePlace& place)
{
    const TimelineScale s = scale();
    const double start = m_layout.startOf(place) * s.pixelsPerSecond;
    const double end = m_layout.endOf(place) * s.pixelsPerSecond;
    QScrollBar* bar = horizontalScrollBar();
    const int width = contentWidth();
    // A block wider than the view cannot be shown whole, so its start is brought to the left end.
    // Otherwise the view scrolls by the least that is needed: a block ending at 620 in an
    // unscrolled view of 500 moves the bar to 120.
    if (end - start >= width || start < bar->value()) {
        bar->setValue(static_cast<int>(std::floor(start)));
    } else if (end > bar->value() + width) {
        bar->setValue(static_cast<int>(std::ceil(end)) - width);
    }
}

void TimelineView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    measure();
    // Also gives the view its first real zoom, since the constructor leaves the initial scale of 1
    // in place. During a drag the zoom is held, and endDrag() fits it again.
    if (m_fitted && !m_drag) {
        m_pixelsPerSecond = contentWidth() / m_layout.axisSeconds();
    }
    updateScrollRange();
    invalidatePicture();
}

// --- drawing -----------------------------------------------------------------------------------

void TimelineView::invalidatePicture()
{
    // The pixmap is redrawn later, in paintEvent(), so several calls in a row cost one drawing.
    m_pictureValid = false;
    const TimelineScale s = scale();
    for (int lane = 0; lane < TimelineLayout::laneCount; ++lane) {
        // The playheads' pixels depend on the scale too. Refreshing them here keeps m_playheadX
        // equal to what is painted next, which showPlayer() relies on when it decides which strips
        // to repaint.
        m_playheadX[static_cast<std::size_t>(lane)] = s.x(m_playheads.seconds(lane));
    }
    viewport()->update();
}

void TimelineView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    if (!m_pictureValid) {
        const qreal ratio = viewport()->devicePixelRatioF();
        const QSize size = viewport()->size();
        // The pixmap is kept in device pixels, so lines and text stay sharp on a scaled screen: a
        // viewport of 800 by 200 at a ratio of 1.5 needs 1200 by 300. Setting the ratio on it lets
        // the painter go on working in the widget's coordinates.
        if (m_picture.size() != size * ratio) {
            m_picture = QPixmap(size * ratio);
        }
        m_picture.setDevicePixelRatio(ratio);
        QPainter picture(&m_picture);
        m_painter.paint(picture, QRect(QPoint(0, 0), size), scale(), m_layout, palette());
        m_pictureValid = true;
    }
    // Clipped to what is asked for: a playhead's move copies a strip of a few pixels. Copied
    // rectangle by rectangle: against a clip of several rectangles (the strips of several
    // playheads) the raster engine would go through the whole picture line by line and hand
    // the lines to its helper threads, where one rectangle is a plain copy.
    for (const QRect& r : event->region()) {
        painter.setClipRect(r);
        painter.drawPixmap(0, 0, m_picture);
    }
    // The event's own region still bounds the painting, so the overlays can be drawn whole and
    // land on pixels just restored from the picture.
    painter.setClipping(false);
    paintSelection(painter);
    paintPlayheads(painter);
    if (m_drag) {
        paintDrag(painter);
    }
}

void TimelineView::paintSelection(QPainter& painter) const
{
    const QColor colour = palette().color(QPalette::Highlight);
    // The thicker outline is what shows the keyboard focus, which is why both focus events repaint
    // the viewport.
    const int pen = hasFocus() ? 2 : 1;
    const QRect content(m_metrics.gutter, 0, viewport()->width() - m_metrics.gutter,
                        viewport()->height());
    painter.save();
    painter.setClipRect(content, Qt::IntersectClip);
    // A lane shorter than the axis repeats, so the selected step is outlined in each round that
    // starts on the axis, not just in the selected one.
    for (int round = 0; round < m_layout.roundCount(m_selected.lane); ++round) {
        const TimelinePlace place{m_selected.lane, m_selected.step, round};
        if (m_layout.startOf(place) >= m_layout.axisSeconds()) {
            break;
        }
        QRect r = blockRect(place);
        if (r.width() < 3) {
            // Widened to both sides so that a very short step still shows an outline: a width of 1
            // grows by 2 on each side to 5.
            r.adjust(-(3 - r.width()) / 2 - 1, 0, (3 - r.width()) / 2 + 1, 0);
        }
        if (!r.intersects(content)) {
            continue;
        }
        for (int i = 0; i < pen; ++i) {
            painter.setPen(colour);
            painter.setBrush(Qt::NoBrush);
            // drawRect() with a one-pixel pen covers one pixel more than the rectangle's size,
            // hence the extra -1. The second outline lies inside the first, so a thicker one does
            // not spread onto the neighbouring blocks.
            painter.drawRect(r.adjusted(i, i, -1 - i, -1 - i));
        }
    }
    painter.restore();
}

void TimelineView::paintPlayheads(QPainter& painter) const
{
    const int left = m_metrics.gutter;
    for (int lane = 0; lane < TimelineLayout::laneCount; ++lane) {
        const int x = m_playheadX[static_cast<std::size_t>(lane)];
        if (x - 1 < left || x >= viewport()->width()) {
            continue;
        }
        const QRect r = laneRect(lane);
        painter.fillRect(QRect(x - 1, r.top() - 1, 2, r.height() + 2), QColor(0, 0, 0));
    }
}

QString TimelineView::dragTip() const
{
    if (!m_drag) {
        return {};
    }
    return tr("時間 %1 ＝ %2 秒")
        .arg(m_drag->time)
        .arg(secondsText(PatternPlayer::stepSeconds(m_drag->mode, m_drag->time)));
}

void TimelineView::paintDrag(QPainter& painter) const
{
    const QRect block = blockRect(m_drag->place);
    const QString text = dragTip();
    const QFontMetrics fm(font());
    QRect label(0, 0, fm.horizontalAdvance(text) + twips(120), fm.height() + twips(30));
    label.moveBottomLeft(QPoint(block.right() + twips(60), block.bottom()));
    // Where the label would run out of the viewport on the right, it moves to the other side of
    // the edge, over the dragged block.
    if (label.right() >= viewport()->width()) {
        label.moveRight(block.right() - twips(60));
    }
    painter.fillRect(label, palette().color(QPalette::ToolTipBase));
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.drawRect(label.adjusted(0, 0, -1, -1));
    painter.drawText(label, Qt::AlignCenter, text);
    painter.fillRect(QRect(block.right(), block.top(), 2, block.height()),
                     palette().color(QPalette::Highlight));
}

// --- the selection -----------------------------------------------------------------------------

QString TimelineView::blockDescription(int lane, int step) const
{
    const TimelineBlock& block = m_layout.block(lane, step);
    return tr("LED%1、ステップ %2、モード %3、時間 %4、%5 秒")
        .arg(lane + 1)
        .arg(step + 1)
        .arg(block.mode)
        .arg(block.time)
        .arg(secondsText(block.seconds));
}

void TimelineView::selectBlock(const TimelinePlace& place)
{
    TimelinePlace p = place;
    p.lane = std::clamp(p.lane, 0, TimelineLayout::laneCount - 1);
    p.step = std::clamp(p.step, 0, TimelineLayout::stepCount - 1);
    // The lane must be clamped before this line, since the number of rounds differs from lane to
    // lane. The midpoint passed on below becomes the moment that Up and Down look for in other
    // lanes.
    p.round = std::clamp(p.round, 0, m_layout.roundCount(p.lane) - 1);
    select(p, (m_layout.startOf(p) + m_layout.endOf(p)) / 2, true);
}

// All changes of the selection by key, mouse or caller come through here. `place` has to be valid
// for the present layout, as nothing is checked. `moment` is stored apart from the place, because
// Up and Down pass the old one on.
void TimelineView::select(const TimelinePlace& place, double moment, bool reveal)
{
    m_selected = place;
    m_moment = moment;
    if (reveal) {
        ensureVisible(place);
    }
    updateDescription();
    viewport()->update();
}

void TimelineView::updateDescription()
{
    const QString text = blockDescription(m_selected.lane, m_selected.step);
    if (text != accessibleDescription()) {
        // Qt tells the accessibility bridge, and a screen reader reads the change.
        setAccessibleDescription(text);
    }
}

void TimelineView::moveSelection(int key)
{
    TimelinePlace p = m_selected;
    const int lastStep = TimelineLayout::stepCount - 1;
    const auto startsOnAxis = [this](const TimelinePlace& place) {
        return m_layout.startOf(place) < m_layout.axisSeconds();
    };
    switch (key) {
    case Qt::Key_Right:
        if (++p.step > lastStep) {
            p.step = 0;
            ++p.round;
        }
        // Beyond the last round or the axis' end the selection returns to round 0 but keeps the
        // step just reached, so Right advances by one step even when the axis ends in the middle
        // of a round.
        if (p.round >= m_layout.roundCount(p.lane) || !startsOnAxis(p)) {
            p.round = 0;
        }
        break;
    case Qt::Key_Left:
        if (--p.step < 0) {
            p.step = lastStep;
            if (--p.round < 0) {
                p.round = m_layout.roundCount(p.lane) - 1;
                // The last round may be cut off before its last step. Going back round by round
                // finds the latest one in which that step is still on the axis, and round 0 is
                // taken without a test.
                while (p.round > 0 && !startsOnAxis(p)) {
                    --p.round;
                }
            }
        }
        break;
    case Qt::Key_Home:
        p = {p.lane, 0, 0};
        break;
    case Qt::Key_End:
        p = {p.lane, lastStep, 0};
        break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int lane = std::clamp(p.lane + (key == Qt::Key_Up ? -1 : 1), 0,
                                    TimelineLayout::laneCount - 1);
        if (lane == p.lane) {
            return;
        }
        // The step playing at the same moment; the moment stays for the next lane.
        const double moment = std::clamp(m_moment, 0.0, std::nextafter(m_layout.axisSeconds(), 0.0));
        // The lookup uses the clamped moment, but the unclamped m_moment is handed on. Passing a
        // block's midpoint instead would let the selection drift sideways over several lanes.
        select(m_layout.placeAt(lane, moment).value_or(TimelinePlace{lane, 0, 0}), m_moment, true);
        return;
    }
    default:
        return;
    }
    select(p, (m_layout.startOf(p) + m_layout.endOf(p)) / 2, true);
}

// --- editing -----------------------------------------------------------------------------------

void TimelineView::setEditable(bool editable)
{
    m_editable = editable;
    // A drag in progress is dropped, not written, and the layout returns to the source.
    if (!editable && m_drag) {
        endDrag(false);
    }
}

void TimelineView::writeCell(int row, int col, const QString& text)
{
    // The one check through which every edit from this view passes; a refused edit beeps and
    // leaves the grid as it was.
    if (!m_editable) {
        QApplication::beep();
        return;
    }
    // One step of the grid's history; the current cell stays where the user left it.
    m_grid.setCellTexts({GridCellText{row, col, text}});
}

void TimelineView::changeTime(int delta)
{
    const TimelineBlock& block = m_layout.block(m_selected.lane, m_selected.step);
    // A time of 32 (a stored time of 0) plays as 31.
    const int now = std::min(block.time, TimelineLayout::longestTime);
    // Counting starts from the time as it plays, so minus on a stored 32 gives 30. Going to 31
    // would change the cell without changing what is seen. At either limit the result equals
    // `now`, which beeps and writes nothing.
    const int time =
        std::clamp(now + delta, TimelineLayout::shortestTime, TimelineLayout::longestTime);
    if (time == now) {
        QApplication::beep();
        return;
    }
    // Each lane has two grid columns after column 0, the mode and then the time: lane 1 has its
    // mode in column 3 and its time in column 4.
    writeCell(GridModel::firstStepRow + m_selected.step, 2 * m_selected.lane + 2,
              QString::number(time));
}

void TimelineView::setMode(int mode)
{
    const int row = GridModel::firstStepRow + m_selected.step;
    const int col = 2 * m_selected.lane + 1;
    const QString text = QString::number(mode);
    // Typing the mode a step already has leaves the grid untouched, so no empty step enters its
    // undo history.
    if (m_grid.cellText(row, col) == text) {
        return;
    }
    writeCell(row, col, text);
}

// Changes the shown layout alone; the grid hears of the drag when endDrag() writes the final time.
// Needs m_drag to be set.
void TimelineView::showDragTime(int time)
{
    if (time == m_drag->time) {
        return;
    }
    m_drag->time = time;
    // Starts from the source each time, so the shown pattern differs from it in the dragged cell
    // and nowhere else.
    PatternBytes shown = m_source;
    shown[static_cast<std::size_t>(patternIndex(m_drag->place.step, m_drag->place.lane))] =
        patternByte(m_drag->mode, time);
    m_layout.setPattern(shown);
    // The zoom stays as it is while the edge follows the pointer.
    updateScrollRange();
    invalidatePicture();
}

void TimelineView::endDrag(bool keep)
{
    // Needs m_drag to be set. The drag is copied and reset before anything is written, since a
    // setPattern() call during the write would otherwise still take its branch for a running drag.
    const Drag drag = *m_drag;
    m_drag.reset();
    viewport()->unsetCursor();
    // Durations are compared, not time values, so a drag that ends where the step plays equally
    // long leaves the cell alone. A press and release without movement ends here as well.
    const bool changed = PatternPlayer::stepSeconds(drag.mode, drag.time) !=
                         PatternPlayer::stepSeconds(drag.mode, drag.startTime);
    if (keep && changed && m_editable) {
        // Shown as dragged until the preview reads the grid again, which then says the same.
        writeCell(GridModel::firstStepRow + drag.place.step, 2 * drag.place.lane + 2,
                  QString::number(drag.time));
    } else {
        m_layout.setPattern(m_source);
    }
    // Makes up for the fitting that setPattern(), showDragTime() and resizeEvent() left out while
    // the edge was held.
    if (m_fitted) {
        m_pixelsPerSecond = contentWidth() / m_layout.axisSeconds();
    }
    updateScrollRange();
    invalidatePicture();
    updateDescription();
}

// --- keys and the mouse ------------------------------------------------------------------------

void TimelineView::keyPressEvent(QKeyEvent* event)
{
    // Every key that arrives during a drag is swallowed, so the selection and the grid cannot
    // change under it. Escape abandons the drag.
    if (m_drag) {
        if (event->key() == Qt::Key_Escape) {
            endDrag(false);
        }
        event->accept();
        return;
    }
    // Shift and the keypad flag are left out on purpose: a plus typed with Shift and the arrows on
    // the keypad should work like the plain keys.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    int digit = -1;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (mods == Qt::NoModifier) {
            moveSelection(event->key());
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::NoModifier) {
            if (m_editable) {
                emit gridCellRequested(GridModel::firstStepRow + m_selected.step,
                                       2 * m_selected.lane + 1);
            } else {
                QApplication::beep();
            }
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    if (mods == Qt::NoModifier) {
        const QString text = event->text();
        if (text == QLatin1String("+") || event->key() == Qt::Key_Plus) {
            changeTime(+1);
            event->accept();
            return;
        }
        if (text == QLatin1String("-") || event->key() == Qt::Key_Minus) {
            changeTime(-1);
            event->accept();
            return;
        }
        if (isDigitKey(*event, digit)) {
            // Modes run from 0 to 5. The other digits beep, and they are accepted too, so that
            // they do not travel on to the window.
            if (digit <= 5) {
                setMode(digit);
            } else {
                QApplication::beep();
            }
            event->accept();
            return;
        }
    }
    // Space, Escape, Tab and the window's shortcuts go on to the window.
    event->ignore();
}

void TimelineView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    // An edge is looked for before a block, since a point near an edge also lies in a block. When
    // editing is refused the press falls through and simply selects the block under the pointer.
    if (const std::optional<TimelinePlace> edge = edgeAt(at); edge && m_editable) {
        const TimelineBlock& block = m_layout.block(edge->lane, edge->step);
        // Not scrolled: the edge stays under the pointer.
        select(*edge, (m_layout.startOf(*edge) + m_layout.endOf(*edge)) / 2, false);
        // The present time is stored twice, as the start to compare with at the end and as the
        // value that follows the pointer.
        m_drag = Drag{*edge, block.mode, block.time, block.time};
        viewport()->setCursor(Qt::SizeHorCursor);
        viewport()->update();
    } else if (const std::optional<TimelinePlace> place = placeAt(at)) {
        select(*place, scale().secondsAt(at.x() + 0.5), false);
    }
    event->accept();
}

void TimelineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second click soon after the first is a click like any other (the scroll area would
    // drop it).
    mousePressEvent(event);
}

void TimelineView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (m_drag) {
        // The pointer's distance from the block's start is the wanted duration, and nearestTime()
        // turns it into a time value the step's mode can have.
        const double wanted = scale().secondsAt(at.x() + 0.5) - m_layout.startOf(m_drag->place);
        showDragTime(TimelineLayout::nearestTime(m_drag->mode, wanted));
    } else if (m_editable && edgeAt(at)) {
        viewport()->setCursor(Qt::SizeHorCursor);
    } else {
        viewport()->unsetCursor();
    }
    event->accept();
}

void TimelineView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drag && event->button() == Qt::LeftButton) {
        endDrag(true);
    }
    event->accept();
}

void TimelineView::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (event->modifiers() & Qt::ControlModifier) {
        if (delta != 0) {
            // A usual wheel notch is 120 units, so one notch zooms by 1.25 and two by 1.5625.
            // Finer wheels give fractions: 60 units zoom by the square root of 1.25, about 1.118.
            zoomAbout(std::pow(zoomStep, delta / 120.0), event->position().toPoint().x());
        }
    } else if (!event->pixelDelta().isNull()) {
        const QPoint pixels = event->pixelDelta();
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(bar->value() - (pixels.x() != 0 ? pixels.x() : pixels.y()));
    } else {
        QScrollBar* bar = horizontalScrollBar();
        // Multiplied before dividing, so that small turns are not lost in whole numbers: 40 units
        // at 3 lines and a step of 20 pixels give 2400 / 120 = 20 pixels. Rolling away from the
        // user is positive and goes back in time.
        bar->setValue(bar->value() -
                      delta * QApplication::wheelScrollLines() * bar->singleStep() / 120);
    }
    event->accept();
}

bool TimelineView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<TimelinePlace> place = placeAt(help->pos())) {
            // Given the block's rectangle, Qt hides the tip as soon as the pointer leaves that
            // block.
            QToolTip::showText(help->globalPos(), blockDescription(place->lane, place->step),
                               viewport(), blockRect(*place));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TimelineView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TimelineView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // A drag does not outlive the focus, since Escape would no longer reach the view to abandon
    // it. Nothing is written.
    if (m_drag) {
        endDrag(false);
    }
    viewport()->update();
}

void TimelineView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // The font and style decide the metrics and the palette is painted into the kept picture,
        // so both are renewed. The size hints are computed from the metrics, hence
        // updateGeometry() for the surrounding layout.
        measure();
        updateScrollRange();
        invalidatePicture();
        updateGeometry();
        break;
    default:
        break;
    }
}

// --- the saved picture -------------------------------------------------------------------------

QSize TimelineView::pictureSize() const
{
    // The height is at least what the preferred size leaves for the viewport, so a view squeezed
    // on a small screen still saves lanes of normal height.
    return {std::max(viewport()->width(), smallestPictureWidth),
            std::max(viewport()->height(), sizeHint().height() - 2 * frameWidth() -
                                               horizontalScrollBar()->sizeHint().height())};
}

QImage TimelineView::picture() const
{
    const QSize size = pictureSize();
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // Uses a scale fitted to the image instead of scale(), so the user's zoom and scroll position
    // do not affect what is saved.
    m_painter.paint(painter, QRect(QPoint(0, 0), size), m_painter.fittedScale(m_layout, size.width()),
                    m_layout, palette());
    return image;
}

QByteArray TimelineView::pngBytes() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture().save(&buffer, "PNG");
    return bytes;
}

QByteArray TimelineView::svgBytes() const
{
    const QSize size = pictureSize();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    // Text sizes as on the screen the layout was measured for.
    svg.setResolution(logicalDpiY());
    svg.setTitle(tr("タイムライン"));
    // The texts in the family they are drawn with here (the font asked for may be a name no
    // other system has, such as a Windows font standing for an installed one), and a generic
    // family after it for a system without that one either: the list in a style sheet, since
    // some renderers (ImageMagick's own) take a list in the attribute for one unknown name and
    // drop the texts, and the family alone in each text's attribute.
    const QString family = QFontInfo(m_painter.font()).family();
    QFont drawn = m_painter.font();
    drawn.setFamilies({family});
    // The font is changed in a copy, so the painter used for the screen keeps its own.
    TimelinePainter picture = m_painter;
    picture.setFont(drawn);
    {
        // The generator writes the document out when its painter ends, so this scope must close
        // before `bytes` is searched below.
        QPainter painter(&svg);
        picture.paint(painter, QRect(QPoint(0, 0), size),
                      picture.fittedScale(m_layout, size.width()), m_layout, palette());
    }
    const qsizetype root = bytes.indexOf("<svg");
    const qsizetype rootEnd = root < 0 ? -1 : bytes.indexOf('>', root);
    // The style goes right behind the opening tag of the root element. If no such tag is found,
    // the bytes are returned as they are.
    if (rootEnd >= 0) {
        QString quoted = family;
        // Backslashes are doubled first; in the other order the ones added before quotes would be
        // doubled too. This quoting is for the style sheet, and toHtmlEscaped() then does the one
        // for XML: a"b becomes a\"b and then a\&quot;b.
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        const QString style =
            QStringLiteral("\n<style type=\"text/css\">text { font-family: \"%1\", sans-serif; }</style>")
                .arg(quoted.toHtmlEscaped());
        bytes.insert(rootEnd + 1, style.toUtf8());
    }
    return bytes;
}

} // namespace mirelo
