/*
 * Draws a pattern as lanes over time and frames the steps a generator would write. setPattern()
 * and setMarked() store what to show and ask for a repaint; painting then draws the layout first
 * and the frames over it. Positions are worked out anew from the current width and the painter's
 * metrics, so the frames stay on their blocks when the widget is resized.
 */
#include "timelinepicture.h"

#include "twips.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace mirelo {

namespace {

constexpr int laneHeight = 360; // twips: lower than the preview's, the dialog has less room
constexpr int defaultWidth = 8400;
constexpr int smallestContentWidth = 3600;

} // namespace

TimelinePicture::TimelinePicture(QWidget* parent)
    : QWidget(parent)
{
    // A default target has all four LEDs set; clearing them keeps frames away until setMarked() is
    // called.
    m_marked.leds = {};
    m_painter.setFont(font());
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The drawing covers every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TimelinePicture::setPattern(const PatternBytes& pattern)
{
    if (pattern != m_layout.pattern()) {
        m_layout.setPattern(pattern);
        update();
    }
}

void TimelinePicture::setMarked(const GeneratorTarget& target)
{
    // Normalizing lets paintMarks() take firstStep as the left end and lastStep as the right one.
    m_marked = target.normalized();
    update();
}

TimelineScale TimelinePicture::scale() const
{
    return m_painter.fittedScale(m_layout, width());
}

QRect TimelinePicture::laneRect(int lane) const
{
    lane = std::clamp(lane, 0, TimelineLayout::laneCount - 1);
    const int lanes = m_painter.laneHeightFor(height());
    const int gutter = m_painter.metrics().gutter;
    // A widget narrower than the gutter gets an empty lane, not a negative width.
    return {gutter, m_painter.laneTop(lane, lanes), std::max(0, width() - gutter), lanes};
}

QRect TimelinePicture::blockRect(const TimelinePlace& place) const
{
    const TimelineScale s = scale();
    const QRect lane = laneRect(place.lane);
    const int x0 = s.x(m_layout.startOf(place));
    const int x1 = s.x(m_layout.endOf(place));
    return {x0, lane.top(), x1 - x0, lane.height()};
}

QSize TimelinePicture::sizeHint() const
{
    const TimelinePainter::Metrics& m = m_painter.metrics();
    // There is one gap fewer than there are lanes. The vertical size policy is fixed, so this
    // height is the one a layout gives.
    const int lanes = TimelineLayout::laneCount * twips(laneHeight) +
                      (TimelineLayout::laneCount - 1) * m.laneGap;
    return {twips(defaultWidth), m.axis + lanes + m.pad};
}

QSize TimelinePicture::minimumSizeHint() const
{
    return {m_painter.metrics().gutter + twips(smallestContentWidth), sizeHint().height()};
}

void TimelinePicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_painter.paint(painter, rect(), scale(), m_layout, palette());
    paintMarks(painter);
}

void TimelinePicture::paintMarks(QPainter& painter) const
{
    const QColor colour = palette().color(QPalette::Highlight);
    const int gutter = m_painter.metrics().gutter;
    painter.save();
    painter.setClipRect(QRect(gutter, 0, width() - gutter, height()));
    painter.setPen(colour);
    painter.setBrush(Qt::NoBrush);
    for (int lane = 0; lane < TimelineLayout::laneCount; ++lane) {
        if (!m_marked.leds[static_cast<std::size_t>(lane)]) {
            continue;
        }
        // Every round of the lane plays the same steps: the mark is in each, as the preview's
        // selection is.
        for (int round = 0; round < m_layout.roundCount(lane); ++round) {
            const TimelinePlace first{lane, m_marked.firstStep, round};
            // Rounds follow one another in time, so once one starts beyond the axis the later ones
            // do too.
            if (m_layout.startOf(first) >= m_layout.axisSeconds()) {
                break;
            }
            QRect r = blockRect(first).united(blockRect({lane, m_marked.lastStep, round}));
            // Wide enough to be seen however short the steps are.
            if (r.width() < 4) {
                // Widths of 0 to 3 pixels grow to 5 or 6 on both sides: a width of 1 gains 2 left
                // and 2 right. That leaves room for the two nested outlines below.
                r.adjust(-(4 - r.width()) / 2 - 1, 0, (4 - r.width()) / 2 + 1, 0);
            }
            // An outline one pixel wide covers one pixel more than its rectangle's size, so the
            // right and bottom edges are pulled in to stay inside the block.
            painter.drawRect(r.adjusted(0, 0, -1, -1));
            painter.drawRect(r.adjusted(1, 1, -2, -2));
        }
    }
    painter.restore();
}

void TimelinePicture::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The metrics follow the font and the size hints follow the metrics, so the layout is told
        // only after the painter has the new font.
        m_painter.setFont(font());
        updateGeometry();
    }
}

} // namespace mirelo
