#include "editor/timelegend.h"

#include "common/fonts.h"
#include "common/twips.h"
#include "editor/ledmode.h"

#include <QLabel>
#include <QPainter>

#include <cmath>

namespace mirelo {

namespace {

// Places inside the frame, in twips from its top-left corner.
constexpr int boxLeft = 120;
constexpr int splitLeft = 1920; // where the right column's box begins
constexpr int boxRight = 3225;
constexpr int bandTop = 330;
constexpr int boxTop = 600;
constexpr int boxBottom = 4110;
constexpr int firstRowTop = 630;
constexpr int rowPitch = 180;
// A 9-point line is taller than the row pitch in most Japanese fonts: each label is a little
// taller than its row and centred on it, with no background, so neighbours may overlap.
constexpr int rowLabelHeight = 240;
constexpr int captionTop = 4200;
constexpr int captionPitch = 210;

// Time values of the left column, top to bottom; 0 marks a row that skips values.
constexpr std::array<int, 19> legendTimes{1,  0,  11, 0,  17, 0,  20, 0,  22, 0,
                                          23, 24, 25, 26, 27, 28, 29, 30, 31};

QLabel* legendLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font,
                    Qt::Alignment alignment, QRect place)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setAlignment(alignment);
    label->setGeometry(place);
    return label;
}

} // namespace

TimeLegend::TimeLegend(QWidget* parent)
    : QGroupBox(QStringLiteral("Time/Modeについて　(およその時間)"), parent)
{
    setObjectName(QStringLiteral("timeLegend"));
    setFont(proportionalFont(9, true));

    const QFont plain = proportionalFont(9);
    const QFont fixed = fixedFont(9);
    const int bandTextTop = bandTop + 30;
    columnHeadings[0] = legendLabel(
        this, QStringLiteral("columnHeading0"), QStringLiteral("mode 4,5"), plain, Qt::AlignCenter,
        twipsRect(boxLeft, bandTextTop, splitLeft - boxLeft, rowLabelHeight));
    columnHeadings[1] = legendLabel(
        this, QStringLiteral("columnHeading1"), QStringLiteral("mode 0,1,2,3"), plain,
        Qt::AlignCenter, twipsRect(splitLeft, bandTextTop, boxRight - splitLeft, rowLabelHeight));

    const int rowInset = (rowLabelHeight - rowPitch) / 2;
    for (std::size_t i = 0; i < durationRows.size(); ++i) {
        const int top = firstRowTop + rowPitch * static_cast<int>(i);
        const int time = legendTimes[i];
        durationRows[i] = legendLabel(
            this, QStringLiteral("durationRow%1").arg(i), time > 0 ? durationRow(time) : skipRow(),
            fixed, Qt::AlignLeft | Qt::AlignVCenter,
            twipsRect(boxLeft + 60, top - rowInset, splitLeft - boxLeft - 90, rowLabelHeight));
    }

    // Level with rows 9 and 10.
    halfTimeNote = legendLabel(
        this, QStringLiteral("halfTimeNote"), QStringLiteral("左時間の1/2"), plain, Qt::AlignCenter,
        twipsRect(splitLeft, firstRowTop + rowPitch * 8, boxRight - splitLeft, 2 * rowPitch));

    for (std::size_t i = 0; i < modeCaptions.size(); ++i) {
        modeCaptions[i] = legendLabel(
            this, QStringLiteral("Label%1").arg(12 + i), ledModeLegendText(static_cast<int>(i)),
            plain, Qt::AlignLeft | Qt::AlignVCenter,
            twipsRect(boxLeft + 60, captionTop + captionPitch * static_cast<int>(i),
                      boxRight - boxLeft - 60, captionPitch));
    }
}

QString TimeLegend::durationRow(int time)
{
    // To the nearest half second, halves upwards (3.75 -> 4).
    const double seconds = std::round(2 * riseAndFallSeconds(time)) / 2;
    const QString about = QString::number(seconds, 'f', seconds == std::floor(seconds) ? 0 : 1);
    return QStringLiteral("%1　=　%2sec").arg(time, 3).arg(about, -4);
}

QString TimeLegend::skipRow()
{
    return QStringLiteral("  :");
}

void TimeLegend::paintEvent(QPaintEvent* event)
{
    QGroupBox::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // QRect::adjusted keeps the outlines inside their twips boxes (the pen draws on the edge).
    const auto outline = [&painter](int left, int top, int right, int bottom) {
        painter.drawRect(twipsRect(left, top, right - left, bottom - top).adjusted(0, 0, -1, -1));
    };
    outline(boxLeft, bandTop, boxRight, boxTop);
    outline(boxLeft, boxTop, splitLeft, boxBottom);
    outline(splitLeft, boxTop, boxRight, boxBottom);
}

} // namespace mirelo
