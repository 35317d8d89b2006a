/*
 * Draws the whole still picture of a pattern over time from a TimelineLayout and a TimelineScale.
 * setFont() has to come first: it measures the gutter, axis and gaps and prepares the numbers that
 * the rest relies on. paint() then works from back to front: background, lanes, end line, axis
 * and, last, the gutter with the names. Within a lane, paintLane() first collects the shapes of
 * each visible round and only then draws them by kind, with lightCurve() giving the shape of the
 * light and numberPlace() finding a corner that this line leaves free.
 */
#include "timelinepainter.h"
#include "utilities.h"

#include "twips.h"
#include "gridtablemodel.h"
#include "patternplayer.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace mirelo {

namespace {

// Mixes channel by channel: a share of 0 gives a, 1 gives b. A channel of 155 mixed with 255 at
// 0.72 becomes 227. The result is opaque, as alpha is not carried over.
QColor blend(const QColor& a, const QColor& b, double share)
{
    const auto mix = [share](int x, int y) {
        return static_cast<int>(std::lround(x + (y - x) * share));
    };
    return {mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue())};
}

// The name beside a lane; the gutter is as wide as the last one's.
QString laneName(int lane)
{
    return TimelinePainter::tr("LED%1").arg(lane + 1);
}

// A lane's colours. The blocks stay light whatever the palette, like the grid's headings, so
// that the dark numbers on them read on every palette; a repeat is lighter still.
struct LaneColours
{
    QColor off;   // the block where the LED is dark
    QColor light; // where it is lit
    QColor line;  // the brightness curve and the block's left edge
    QColor text;
    QColor unknown;

    LaneColours(int lane, bool repeat)
    {
        const QColor heading = ledHeadingColour(lane);
        const QColor white(255, 255, 255);
        off = blend(heading, white, 0.72);
        light = heading;
        line = heading.darker(260);
        text = QColor(0, 0, 0);
        unknown = QColor(214, 214, 214);
        // Comes after all five are set, so that it fades finished colours. An off channel of 227
        // becomes 242 in a repeat, and a light one of 155 becomes 210, so the two stay apart.
        if (repeat) {
            for (QColor* c : {&off, &light, &line, &text, &unknown}) {
                *c = blend(*c, white, 0.55);
            }
        }
    }
};

} // namespace

// Call it again whenever the font changes: metrics and prepared texts belong to one font, and
// paint() draws with the one stored here. Before the first call the metrics are 0 and the numbers
// are empty.
void TimelinePainter::setFont(const QFont& font)
{
    m_font = font;
    const QFontMetrics fm(font);
    m_metrics.gutter = fm.horizontalAdvance(laneName(TimelineLayout::laneCount - 1)) + twips(240);
    m_metrics.axis = fm.height() + twips(90);
    m_metrics.pad = twips(90);
    m_metrics.laneGap = twips(45);
    for (int step = 0; step < TimelineLayout::stepCount; ++step) {
        QStaticText& number = m_numbers[static_cast<std::size_t>(step)];
        number.setText(QString::number(step + 1));
        number.setTextFormat(Qt::PlainText);
        number.prepare(QTransform(), font);
    }
    m_unknownMark.setText(QStringLiteral("?"));
    m_unknownMark.setTextFormat(Qt::PlainText);
    m_unknownMark.prepare(QTransform(), font);
}

// Shares out what the axis row, the bottom pad and the gaps between lanes leave over. The division
// drops the remainder, which stays free below the last lane. In a very low area the lower limit
// wins, and the lanes together may then be higher than the area.
int TimelinePainter::laneHeightFor(int areaHeight) const
{
    const int lanes = areaHeight - m_metrics.axis - m_metrics.pad -
                      (TimelineLayout::laneCount - 1) * m_metrics.laneGap;
    return std::max(twips(smallestLaneHeight) / 2, lanes / TimelineLayout::laneCount);
}

// paint() works out the same tops from its own stride, so the two must change together or whoever
// places something by this method will miss the drawn lanes.
int TimelinePainter::laneTop(int lane, int laneHeight) const
{
    return m_metrics.axis + lane * (laneHeight + m_metrics.laneGap);
}

// firstSecond stays 0, so the axis starts unscrolled. With a width of 1000, a gutter of 60 and a
// pad of 10, left is 70 and 920 pixels remain; an axis of 46 s then gets 20 pixels per second. The
// width must be larger than the gutter and both pads.
TimelineScale TimelinePainter::fittedScale(const TimelineLayout& layout, int width) const
{
    TimelineScale s;
    s.left = m_metrics.gutter + m_metrics.pad;
    s.pixelsPerSecond = (width - s.left - m_metrics.pad) / layout.axisSeconds();
    return s;
}

void TimelinePainter::paint(QPainter& painter, const QRect& area, const TimelineScale& scale,
                             const TimelineLayout& layout, const QPalette& palette) const
{
    painter.setFont(m_font);
    painter.fillRect(area, palette.color(QPalette::Base));
    const int lanesTop = m_metrics.axis;
    const int laneHeight = laneHeightFor(area.height());
    const int laneStride = laneHeight + m_metrics.laneGap;
    const int axisEnd = scale.x(layout.axisSeconds());
    for (int lane = 0; lane < TimelineLayout::laneCount; ++lane) {
        const int top = lanesTop + lane * laneStride;
        // Both corners of this QRect are inside it, so the last lane column is the one before
        // axisEnd, which is left for the end line.
        const int right = std::min(area.right(), axisEnd - 1);
        const QRect laneArea(QPoint(m_metrics.gutter, top), QPoint(right, top + laneHeight - 1));
        // Not so when the view is scrolled until the axis' end lies left of the gutter's edge.
        if (laneArea.width() > 0) {
            paintLane(painter, lane, laneArea, scale, layout);
        }
    }
    // The end of the longest loop, across the lanes.
    if (axisEnd >= m_metrics.gutter && axisEnd <= area.right()) {
        painter.fillRect(QRect(axisEnd, lanesTop, 1, area.height() - lanesTop - m_metrics.pad),
                         palette.color(QPalette::Mid));
    }
    paintAxis(painter, area, scale, layout, palette);

    // The lane names, over whatever a scroll left under them.
    const QRect gutter(area.left(), area.top(), m_metrics.gutter, area.height());
    painter.fillRect(gutter, palette.color(QPalette::Window));
    painter.setPen(palette.color(QPalette::WindowText));
    const int swatch = twips(90);
    for (int lane = 0; lane < TimelineLayout::laneCount; ++lane) {
        const QRect row(twips(60), lanesTop + lane * laneStride, m_metrics.gutter - twips(60),
                        laneHeight);
        painter.fillRect(QRect(row.left(), row.top(), swatch, row.height()),
                         ledHeadingColour(lane));
        painter.drawText(row.adjusted(swatch + twips(45), 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter, laneName(lane));
    }
    painter.drawText(QRect(0, 0, m_metrics.gutter - twips(45), m_metrics.axis),
                     Qt::AlignRight | Qt::AlignVCenter, tr("秒"));
}

// The single source of the light's shape: paintLane() fills and strokes it and numberPlace()
// steers round it, so a new mode's line belongs here. Modes 4 and 5 share one peak.
QPolygonF TimelinePainter::lightCurve(int mode, const QRect& block, int curveTop)
{
    const double x0 = block.left();
    const double x1 = block.right(); // the curve's last pixel column
    // An integer division, so the peak stands on a whole pixel: a block from 10 to 19 has it at
    // 15.
    const double middle = (block.left() + block.right() + 1) / 2;
    const double bottom = block.bottom();
    const double top = curveTop;
    switch (mode) {
    case 0:
        return {{QPointF(x0, bottom), QPointF(x1, bottom)}};
    case 1:
        return {{QPointF(x0, bottom), QPointF(x1, top)}};
    case 2:
        return {{QPointF(x0, top), QPointF(x1, bottom)}};
    case 3:
        return {{QPointF(x0, top), QPointF(x1, top)}};
    case 4:
    case 5:
        return {{QPointF(x0, bottom), QPointF(middle, top), QPointF(x1, bottom)}};
    default:
        return {};
    }
}

// Tries the top corners before the low ones, and left before right. In a block of 40 by 30 at 0, 0
// with curveTop 4, a pad of 3 and a number of 10 by 10, mode 1 leaves the top left free; mode 2
// crosses it and the number goes top right; mode 3 runs through both top corners and sends it
// bottom left. An unknown mode has no curve, so the first corner is taken.
std::optional<QRect> TimelinePainter::numberPlace(int mode, const QRect& block, int curveTop,
                                                  QSize number, int pad)
{
    // The 2 extra pixels of height are one free row above the number and one below it, as top and
    // low are set further down.
    if (block.width() < number.width() + 2 * pad || block.height() < number.height() + 2) {
        return std::nullopt;
    }
    const QPolygonF curve = lightCurve(mode, block, curveTop);
    const auto crosses = [&curve](const QRect& r) {
        // A pixel of room around the number, so that no stroke touches it.
        const QRectF room = QRectF(r).adjusted(-1, -1, 1, 1);
        for (qsizetype i = 0; i + 1 < curve.size(); ++i) {
            const QPointF a = curve[i];
            const QPointF b = curve[i + 1];
            // Cuts the segment down to the columns it shares with the room; left beyond right
            // means it shares none.
            const double left = std::max(room.left(), std::min(a.x(), b.x()));
            const double right = std::min(room.right(), std::max(a.x(), b.x()));
            if (left > right) {
                continue;
            }
            // The segment's heights over the number's columns, a line being straight.
            const auto yAt = [&](double x) {
                // An upright segment has no slope, and its case apart avoids a division by zero.
                return b.x() == a.x() ? a.y() : a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x());
            };
            const double y1 = yAt(left);
            const double y2 = yAt(right);
            // On a straight line the two ends hold the highest and lowest point, so comparing this
            // span with the room's rows is enough.
            if (std::max(y1, y2) >= room.top() && std::min(y1, y2) <= room.bottom()) {
                return true;
            }
        }
        return false;
    };
    const int left = block.left() + pad;
    const int right = block.right() + 1 - pad - number.width();
    const int top = block.top() + 1;
    const int low = block.bottom() - number.height();
    for (const QPoint corner : {QPoint(left, top), QPoint(right, top), QPoint(left, low),
                                QPoint(right, low)}) {
        const QRect r(corner, number);
        if (!crosses(r)) {
            return r;
        }
    }
    return std::nullopt;
}

namespace {

// The rectangles and polygons of one kind of thing in a lane's round: drawn one by one, or
// as one path.
struct Shapes
{
    std::vector<QRect> rects;
    std::vector<QPolygon> polygons;

    void fill(QPainter& painter, const QColor& colour, bool asOnePath) const
    {
        if (rects.empty() && polygons.empty()) {
            return;
        }
        // A path fills by the odd-even rule unless told otherwise, so overlapping parts would
        // leave holes. The parts collected for a lane meet at their edges instead of overlapping.
        if (asOnePath) {
            QPainterPath path;
            for (const QRect& r : rects) {
                path.addRect(r);
            }
            for (const QPolygon& p : polygons) {
                path.addPolygon(p);
                path.closeSubpath();
            }
            painter.fillPath(path, colour);
            return;
        }
        for (const QRect& r : rects) {
            painter.fillRect(r, colour);
        }
        // drawPolygon() would also outline with the current pen and so widen the shape; fillRect()
        // above uses no pen. The painter is left without a pen, so whoever draws lines or text
        // next has to set one.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        for (const QPolygon& p : polygons) {
            painter.drawPolygon(p);
        }
        painter.setBrush(Qt::NoBrush);
    }

    // The polygons as lines.
    void stroke(QPainter& painter, const QPen& pen, bool asOnePath) const
    {
        if (polygons.empty()) {
            return;
        }
        if (asOnePath) {
            // The subpaths stay open here, unlike in fill(): closing them would draw a line from
            // each curve's end back to its start.
            QPainterPath path;
            for (const QPolygon& p : polygons) {
                path.addPolygon(p);
            }
            painter.strokePath(path, pen);
            return;
        }
        painter.setPen(pen);
        for (const QPolygon& p : polygons) {
            painter.drawPolyline(p);
        }
    }
};

} // namespace

// Walks the rounds and, in each, the steps, leaving out what lies outside the visible seconds.
// Both run in rising order, so the first one beyond the right edge ends its loop, while those
// before the left edge are skipped one by one.
void TimelinePainter::paintLane(QPainter& painter, int lane, const QRect& laneArea,
                                 const TimelineScale& scale, const TimelineLayout& layout) const
{
    painter.save();
    // Cuts blocks that reach under the gutter and the last repeat at the axis' end: a 40 s loop on
    // a 100 s axis has its third round from 80 to 120 s, of which only 20 s show.
    painter.setClipRect(laneArea);
    const double visibleStart = scale.secondsAt(laneArea.left());
    const double visibleEnd = scale.secondsAt(laneArea.right() + 1);
    const double loop = layout.loopSeconds(lane);
    const int top = laneArea.top();
    const int bottom = laneArea.bottom();
    const int curveTop = top + twips(60);
    const QSizeF numberSize = m_numbers[0].size();
    // A painter that is not active has no engine, so the pointer is tested before its type is
    // asked.
    const bool asOneShape =
        painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::SVG;
    for (int round = 0; round < layout.roundCount(lane); ++round) {
        const double roundStart = round * loop;
        if (roundStart > visibleEnd) {
            break;
        }
        if (roundStart + loop < visibleStart) {
            continue;
        }
        const LaneColours colours(lane, round > 0);
        // The blocks' backgrounds are the round's. In a saved SVG picture each kind of thing is
        // one shape for the round (the lights one path, the curves another, the edges a third),
        // so the file stays small; on the screen each is drawn by itself, which the raster
        // engine does several times quicker than a path of many parts.
        const int roundLeft = std::max(laneArea.left(), scale.x(roundStart));
        const int roundRight = std::min(laneArea.right() + 1, scale.x(roundStart + loop));
        if (roundRight > roundLeft) {
            painter.fillRect(QRect(roundLeft, top, roundRight - roundLeft, bottom - top + 1),
                             colours.off);
        }
        Shapes unknown;
        Shapes halfLit;
        Shapes lit;
        Shapes curves;
        Shapes edges;
        struct Number
        {
            QPoint at;
            const QStaticText* text;
        };
        // Texts are gathered and drawn after the shapes, or a later fill could cover them. The
        // pointers lead to m_numbers, which outlives the call.
        std::vector<Number> numbers;
        std::vector<QPoint> unknownMarks;
        for (int step = 0; step < TimelineLayout::stepCount; ++step) {
            const TimelineBlock& block = layout.block(lane, step);
            const double start = roundStart + block.start;
            if (start > visibleEnd) {
                break;
            }
            if (start + block.seconds < visibleStart) {
                continue;
            }
            const int x0 = scale.x(start);
            const int x1 = scale.x(start + block.seconds);
            if (x1 <= x0) {
                continue; // narrower than a pixel: its neighbours cover the column
            }
            const int width = x1 - x0;
            const QRect rect(x0, top, width, bottom - top + 1);
            const bool known = PatternPlayer::isKnownMode(block.mode);
            // Unlike the narrow known blocks, an unknown one goes on to the edge and number below,
            // whose own width tests decide.
            if (!known) {
                unknown.rects.push_back(rect);
            } else if (width < 3) {
                // Too narrow for a curve to show: the step's mean light instead, which also
                // keeps a long lane of short steps cheap to draw.
                if (block.mode == 3) {
                    // Mode 3 is lit throughout and mode 0 stays on the bare background. The others
                    // rise or fall in straight lines between dark and full, so their mean is half.
                    lit.rects.push_back(rect);
                } else if (block.mode != 0) {
                    halfLit.rects.push_back(rect);
                }
                continue;
            } else {
                // The light over the step, as the player computes it, and its curve.
                const QPolygonF curve = lightCurve(block.mode, rect, curveTop);
                if (block.mode != 0) {
                    QPolygonF area = curve;
                    // The curve ends in the block's last column, one short of x1, so light that
                    // ends at full needs this corner to fill that column as well. In mode 1, with
                    // x0 10, x1 20, curveTop 4 and bottom 39, the outline runs 10,39 to 19,4 to
                    // 20,4 to 20,40 to 10,40.
                    if (block.mode == 1 || block.mode == 3) {
                        area << QPointF(x1, curveTop);
                    }
                    area << QPointF(x1, bottom + 1) << QPointF(x0, bottom + 1);
                    if (block.mode == 2 || block.mode == 3) {
                        area.prepend(QPointF(x0, curveTop));
                    }
                    lit.polygons.push_back(area.toPolygon());
                }
                curves.polygons.push_back(curve.toPolygon());
            }
            // A block's edge, where blocks are wide enough for edges not to hatch the lane.
            if (width >= 6) {
                edges.rects.push_back(QRect(x0, top, 1, rect.height()));
            }
            const QStaticText& number = m_numbers[static_cast<std::size_t>(step)];
            // toSize() rounds to the nearest pixel, so a width of 7.4 would become 7; the added
            // pixel keeps the number from being measured too narrow.
            const QSize size = number.size().toSize() + QSize(1, 0);
            if (const auto place = numberPlace(block.mode, rect, curveTop, size, twips(45))) {
                numbers.push_back({place->topLeft(), &number});
            }
            // The mark sits at the bottom left and the step's number at the top left, so two text
            // heights are needed to keep them apart.
            if (!known && width >= m_unknownMark.size().width() + twips(90) &&
                rect.height() >= 2 * numberSize.height()) {
                unknownMarks.push_back(QPoint(x0 + twips(45), bottom - int(numberSize.height())));
            }
        }
        // The order is the stacking: the edges come after the light so that it does not hide them,
        // and the curves and texts follow on top.
        for (const auto& [shapes, colour] :
             {std::pair{&unknown, colours.unknown}, std::pair{&halfLit, blend(colours.off, colours.light, 0.5)},
              std::pair{&lit, colours.light}, std::pair{&edges, colours.line}}) {
            shapes->fill(painter, colour, asOneShape);
        }
        // Flat caps keep the line from running past its ends into the neighbouring block, and the
        // miter join keeps the peak of modes 4 and 5 pointed.
        curves.stroke(painter, QPen(colours.line, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin),
                      asOneShape);
        painter.setPen(colours.text);
        for (const Number& n : numbers) {
            painter.drawStaticText(n.at, *n.text);
        }
        for (const QPoint& at : unknownMarks) {
            painter.drawStaticText(at, m_unknownMark);
        }
    }
    // Lifts the clip again; otherwise the end line, the axis and the names would be cut to the
    // last lane drawn.
    painter.restore();
}

// Marks stand at whole multiples of the tick, counted from second 0 and not from the view's edge,
// so they keep their seconds while the view scrolls.
void TimelinePainter::paintAxis(QPainter& painter, const QRect& area, const TimelineScale& scale,
                                 const TimelineLayout& layout, const QPalette& palette) const
{
    const QFontMetrics fm(m_font);
    const double tick = timelineTickSeconds(
        scale.pixelsPerSecond, fm.horizontalAdvance(QStringLiteral("0000")) + twips(180));
    const double first = std::max(0.0, scale.secondsAt(m_metrics.gutter));
    const double last = std::min(layout.axisSeconds(), scale.secondsAt(area.right() + 1));
    painter.setPen(palette.color(QPalette::WindowText));
    const int baseline = m_metrics.axis - 1;
    // With a tick of 5 s and a view from 12 s, k starts at ceil(2.4) = 3, the mark at 15 s.
    // Multiplying k each time keeps rounding errors from adding up, and the two 1e-9 margins save
    // a mark that falls right on either end.
    for (long k = static_cast<long>(std::ceil(first / tick - 1e-9));; ++k) {
        const double seconds = k * tick;
        if (seconds > last + 1e-9) {
            break;
        }
        const int x = scale.x(seconds);
        painter.drawLine(x, baseline - twips(60), x, baseline);
        const QString label = secondsText(seconds);
        // A mark at the very end keeps its line; its number would be cut off.
        if (x + twips(30) + fm.horizontalAdvance(label) <= area.right()) {
            // drawText() at a point takes it as the text's baseline, so the descent is subtracted
            // to keep the letters' tails above the marks' lower part.
            painter.drawText(QPoint(x + twips(30), baseline - twips(45) - fm.descent()), label);
        }
    }
}

} // namespace mirelo
