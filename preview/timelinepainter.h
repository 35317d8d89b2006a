#pragma once

#include "timelinelayout.h"

#include <QCoreApplication>
#include <QFont>
#include <QStaticText>

#include <array>
#include <optional>

class QPainter;
class QPalette;
class QRect;
class QPolygonF;

namespace mirelo {

// The timeline's drawing of a pattern over time: a lane per LED in its heading colour, each step
// a block as long as the preview plays it with its light drawn inside and its number where it
// fits, the time axis in seconds and the lane names. The preview's timeline draws with it, and
// so does every other picture of a pattern over time, so that they all show the same.
class TimelinePainter
{
    Q_DECLARE_TR_FUNCTIONS(TimelinePainter)
public:
    // The lowest a lane is meant to be, in twips; laneHeightFor() allows half of it.
    static constexpr int smallestLaneHeight = 270;

    struct Metrics
    {
        int gutter = 0;  // the lane names' column
        int axis = 0;    // the time axis' row
        int pad = 0;     // between the gutter and the axis' 0, and after its end
        int laneGap = 0;
    };

    // Measures for the font the picture is to be drawn in, and prepares its step numbers.
    void setFont(const QFont& font);
    const QFont& font() const { return m_font; }
    const Metrics& metrics() const { return m_metrics; }

    // How high each lane is in a picture `areaHeight` high; never less than a lane can show.
    int laneHeightFor(int areaHeight) const;
    // Where the lane begins, from the picture's top, for lanes `laneHeight` high.
    int laneTop(int lane, int laneHeight) const;
    // The whole longest loop between the gutter and the right-hand pad of a picture `width` wide.
    TimelineScale fittedScale(const TimelineLayout& layout, int width) const;

    // Everything that does not move: the background, the blocks, the end of the longest loop,
    // the axis and the lane names, over the whole of `area`.
    void paint(QPainter& painter, const QRect& area, const TimelineScale& scale,
               const TimelineLayout& layout, const QPalette& palette) const;

    // The light's curve over a step of `mode` drawn in `block`, its top at `curveTop`: the
    // points of the line, left to right (none for the unknown modes).
    static QPolygonF lightCurve(int mode, const QRect& block, int curveTop);
    // Where a step's number `number` large goes in its block: the first corner, `pad` inside
    // the block's sides, where it crosses no part of the curve; none where no corner is clear
    // (a block too narrow, or too low).
    static std::optional<QRect> numberPlace(int mode, const QRect& block, int curveTop,
                                            QSize number, int pad);

private:
    void paintLane(QPainter& painter, int lane, const QRect& laneArea, const TimelineScale& scale,
                   const TimelineLayout& layout) const;
    void paintAxis(QPainter& painter, const QRect& area, const TimelineScale& scale,
                   const TimelineLayout& layout, const QPalette& palette) const;

    QFont m_font;
    Metrics m_metrics;
    std::array<QStaticText, TimelineLayout::stepCount> m_numbers;
    QStaticText m_unknownMark;
};

} // namespace mirelo
