/*
 * Paints the pattern as four lanes of 64 equally wide cells under a row of step numbers. The
 * setters only store what they are given and ask for a repaint; paintEvent() draws everything anew
 * from the stored pattern and marked range. cellRect() places the lanes, lights, marks and step
 * numbers alike, so they stay in line at any width. The shape of each light comes from
 * PatternPlayer::brightness(), which also serves the player.
 */
#include "editor/patternstrip.h"

#include "editor/patternplayer.h"
#include "info/modeanimation.h"

#include <QPainter>
#include <QPainterPath>

namespace mirelo {

namespace {

constexpr int laneHeight = 22;
constexpr int laneGap = 3;
constexpr int axisHeight = 14;
constexpr int stepWidth = 8;

QColor fullRed()
{
    const LevelColour c = levelColour(255);
    return {c.red, c.green, c.blue};
}

} // namespace

PatternStrip::PatternStrip(QWidget* parent)
    : QWidget(parent)
{
    // Mode 0 gives no light, so the lanes are empty until a pattern is set.
    m_pattern.fill(patternByte(0, 1));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    // Extra width goes to the steps; the height stays that of sizeHint(), as the lanes do not
    // stretch.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PatternStrip::setPattern(const PatternBytes& pattern)
{
    if (pattern != m_pattern) {
        m_pattern = pattern;
        update();
    }
}

void PatternStrip::setMarked(const GeneratorTarget& target)
{
    m_marked = target.normalized();
    update();
}

QSize PatternStrip::sizeHint() const
{
    // 64 * 8 = 512 pixels for the steps, and 14 + 4 * (22 + 3) = 114 pixels in height.
    return {labelWidth() + 64 * stepWidth + 2, axisHeight + 4 * (laneHeight + laneGap)};
}

QSize PatternStrip::minimumSizeHint() const
{
    return {labelWidth() + 64 * 4 + 2, sizeHint().height()};
}

int PatternStrip::labelWidth() const
{
    return fontMetrics().horizontalAdvance(QStringLiteral("LED4")) + 8;
}

QRectF PatternStrip::cellRect(int step, int led) const
{
    // Kept as a fraction so that rounding does not add up over 64 steps. With 640 pixels left for
    // them, a step is 10 wide and step index 3 starts 30 pixels after the labels.
    const double width = double(this->width() - labelWidth() - 2) / 64;
    return {labelWidth() + step * width, double(axisHeight + led * (laneHeight + laneGap)), width,
            double(laneHeight)};
}

void PatternStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QColor red = fullRed();

    // The step numbers of the first step and of every eighth after it.
    painter.setPen(pal.color(QPalette::Text));
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    painter.setFont(small);
    for (int step = 0; step < 64; step += 8) {
        const QRectF cell = cellRect(step, 0);
        // The number may run over eight cells, up to where the next number starts; a single cell
        // would be too narrow for it.
        painter.drawText(QRectF(cell.left(), 0, 8 * cell.width(), axisHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::number(step + 1));
    }
    painter.setFont(font());

    for (int led = 0; led < 4; ++led) {
        const QRectF lane = cellRect(0, led).united(cellRect(63, led));
        painter.setPen(pal.color(QPalette::Text));
        painter.drawText(QRectF(0, lane.top(), labelWidth() - 4, lane.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("LED%1").arg(led + 1));
        painter.fillRect(lane, pal.color(QPalette::AlternateBase));

        const bool marked = m_marked.leds[static_cast<std::size_t>(led)];
        if (marked) {
            QColor mark = pal.color(QPalette::Highlight);
            // Translucent and painted before the lights, so the lane shows through and the red
            // keeps its full colour.
            mark.setAlpha(70);
            painter.fillRect(cellRect(m_marked.firstStep, led)
                                 .united(cellRect(m_marked.lastStep, led))
                                 .adjusted(0, -1, 0, 1),
                             mark);
        }

        for (int step = 0; step < 64; ++step) {
            const quint8 b = m_pattern[static_cast<std::size_t>(patternIndex(step, led))];
            const int mode = patternMode(b);
            // Half a pixel off each side leaves a gap of one pixel between neighbouring lights.
            // Off the height go 2 pixels at the top and 1 at the bottom, so full brightness is 22
            // - 3 = 19 pixels tall.
            const QRectF cell = cellRect(step, led).adjusted(0.5, 2, -0.5, -1);
            // brightness() gives 0 for these modes, which would make them look like mode 0.
            if (!PatternPlayer::isKnownMode(mode)) {
                painter.setPen(pal.color(QPalette::PlaceholderText));
                painter.drawText(cell, Qt::AlignCenter, QStringLiteral("?"));
                continue;
            }
            // The light over the step, as the preview plays it, from the bottom of the lane.
            QPainterPath light;
            light.moveTo(cell.bottomLeft());
            // An even number puts a sample at the middle of the step (4 / 8 = 0.5), where modes 4
            // and 5 peak; an odd one would cut off the tip.
            constexpr int samples = 8;
            for (int i = 0; i <= samples; ++i) {
                const double share = double(i) / samples;
                // With a length of 1 the share serves as the seconds, so the step's time plays no
                // part.
                const double level = PatternPlayer::brightness(mode, share, 1.0);
                light.lineTo(cell.left() + share * cell.width(),
                             cell.bottom() - level * cell.height());
            }
            // Brings the outline down to the bottom edge at the right, as for mode 1, which ends
            // at full height. For mode 0 the outline is flat and fills nothing.
            light.lineTo(cell.bottomRight());
            light.closeSubpath();
            painter.fillPath(light, red);
        }

        // Drawn after the lights so that they do not cover the frame.
        if (marked) {
            QPen frame(pal.color(QPalette::Highlight));
            frame.setWidthF(1.5);
            painter.setPen(frame);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(cellRect(m_marked.firstStep, led)
                                 .united(cellRect(m_marked.lastStep, led))
                                 .adjusted(0, -1, 0, 1));
        }
    }
}

} // namespace mirelo
