#include "timelegend.h"

#include "controlsize.h"
#include "fonts.h"
#include "twips.h"
#include "ledmode.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace mirelo {

namespace {

// The table as it was drawn, in twips: the heading band, the boxes of the two columns and the
// rows in them, and the mode names below. These are the least each part gets; a larger font
// spreads them as far as its text needs.
constexpr int leftColumnWidth = 1800;
constexpr int rightColumnWidth = 1305;
constexpr int bandHeight = 270;
constexpr int boxTopPadding = 30;    // the first row a little below the box's top
constexpr int boxBottomPadding = 60; // and the last a little above its bottom
constexpr int rowPitch = 180;
constexpr int textInset = 60; // the texts a little right of the boxes' left edges
constexpr int captionsGap = 90;
constexpr int captionPitch = 210;
constexpr QMargins frameMargins(120, 45, 120, 90);

// Time values of the left column, top to bottom; 0 marks a row that skips values.
constexpr std::array<int, 19> legendTimes{1,  0,  11, 0,  17, 0,  20, 0,  22, 0,
                                          23, 24, 25, 26, 27, 28, 29, 30, 31};

QLabel* legendLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font,
                    Qt::Alignment alignment, int inset = 0)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setAlignment(alignment);
    label->setContentsMargins(inset, 0, 0, 0);
    return label;
}

// The rows stand closer than the font's lines (a line keeps room above and below its glyphs
// that none of these texts use): each row as tall as the tallest ink among them and a pixel
// either side, or its drawn height when that is more.
// What each label's text needs, measured once: most labels decide both a height and a width.
class Needs
{
public:
    QSize of(const QLabel* label)
    {
        auto found = m_sizes.find(label);
        if (found == m_sizes.end()) {
            found = m_sizes.emplace(label, labelNeed(label)).first;
        }
        return found->second;
    }

private:
    std::map<const QLabel*, QSize> m_sizes;
};

int pitchFor(Needs& needs, const std::vector<QLabel*>& labels, int drawnTwips)
{
    int pitch = twips(drawnTwips);
    for (const QLabel* label : labels) {
        pitch = std::max(pitch, needs.of(label).height());
    }
    return pitch;
}

int widthFor(Needs& needs, const std::vector<QLabel*>& labels, int drawnTwips)
{
    int width = twips(drawnTwips);
    for (const QLabel* label : labels) {
        width = std::max(width, needs.of(label).width());
    }
    return width;
}

// The two columns and their heading band, drawn as three boxes around the labels' cells.
class LegendTable : public QWidget
{
public:
    explicit LegendTable(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("legendTable"));
    }

    QGridLayout* grid = nullptr;
    int firstBoxRow = 0;
    int lastBoxRow = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!grid) {
            return;
        }
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        // The pen draws on the edge: the outlines stay inside their cells.
        const auto outline = [&painter](const QRect& box) {
            painter.drawRect(box.adjusted(0, 0, -1, -1));
        };
        const QRect band = grid->cellRect(0, 0).united(grid->cellRect(0, 1));
        const QRect left = grid->cellRect(firstBoxRow, 0).united(grid->cellRect(lastBoxRow, 0));
        const QRect right = grid->cellRect(firstBoxRow, 1).united(grid->cellRect(lastBoxRow, 1));
        outline(band.adjusted(0, 0, 0, 1));
        outline(left);
        outline(right.adjusted(-1, 0, 0, 0));
    }
};

} // namespace

TimeLegend::TimeLegend(QWidget* parent)
    : QGroupBox(tr("Time/Modeについて　(およその時間)"), parent)
{
    setObjectName(QStringLiteral("timeLegend"));
    setFont(proportionalFont(9, true));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    const QFont plain = proportionalFont(9);
    const QFont fixed = fixedFont(9);
    auto* table = new LegendTable(this);
    //: The heading over the times of modes 4 and 5.
    columnHeadings[0] = legendLabel(table, QStringLiteral("columnHeading0"), tr("mode 4,5"), plain,
                                    Qt::AlignCenter);
    //: The heading over the times of modes 0 to 3.
    columnHeadings[1] = legendLabel(table, QStringLiteral("columnHeading1"), tr("mode 0,1,2,3"),
                                    plain, Qt::AlignCenter);
    for (std::size_t i = 0; i < durationRows.size(); ++i) {
        const int time = legendTimes[i];
        durationRows[i] = legendLabel(table, QStringLiteral("durationRow%1").arg(i),
                                      time > 0 ? durationRow(time) : skipRow(), fixed,
                                      Qt::AlignLeft | Qt::AlignVCenter, twips(textInset));
    }
    halfTimeNote = legendLabel(table, QStringLiteral("halfTimeNote"), tr("左時間の1/2"), plain,
                               Qt::AlignCenter);
    for (std::size_t i = 0; i < modeCaptions.size(); ++i) {
        modeCaptions[i] = legendLabel(this, QStringLiteral("Label%1").arg(12 + i),
                                      ledModeLegendText(static_cast<int>(i)), plain,
                                      Qt::AlignLeft | Qt::AlignVCenter, twips(textInset));
    }

    const std::vector<QLabel*> rows(durationRows.begin(), durationRows.end());
    const std::vector<QLabel*> headings(columnHeadings.begin(), columnHeadings.end());
    Needs needs;
    const int pitch = pitchFor(needs, rows, rowPitch);
    const int band = pitchFor(needs, headings, bandHeight);
    const int leftWidth = std::max(widthFor(needs, rows, leftColumnWidth),
                                   widthFor(needs, {columnHeadings[0]}, leftColumnWidth));
    const int rightWidth =
        std::max(widthFor(needs, {columnHeadings[1], halfTimeNote}, rightColumnWidth), 0);

    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnMinimumWidth(0, leftWidth);
    grid->setColumnMinimumWidth(1, rightWidth);
    for (QLabel* heading : headings) {
        heading->setFixedHeight(band);
    }
    grid->addWidget(columnHeadings[0], 0, 0);
    grid->addWidget(columnHeadings[1], 0, 1);
    grid->setRowMinimumHeight(1, twips(boxTopPadding));
    constexpr int firstRow = 2;
    for (std::size_t i = 0; i < durationRows.size(); ++i) {
        durationRows[i]->setFixedHeight(pitch);
        grid->addWidget(durationRows[i], firstRow + static_cast<int>(i), 0);
    }
    // Level with rows 9 and 10.
    halfTimeNote->setFixedHeight(std::max(2 * pitch, needs.of(halfTimeNote).height()));
    grid->addWidget(halfTimeNote, firstRow + 8, 1, 2, 1, Qt::AlignVCenter);
    const int lastRow = firstRow + static_cast<int>(durationRows.size());
    grid->setRowMinimumHeight(lastRow, twips(boxBottomPadding));
    table->grid = grid;
    table->firstBoxRow = 1;
    table->lastBoxRow = lastRow;

    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(twips(frameMargins.left()), twips(frameMargins.top()),
                              twips(frameMargins.right()), twips(frameMargins.bottom()));
    whole->setSpacing(0);
    whole->addWidget(table);
    whole->addSpacing(twips(captionsGap));
    const std::vector<QLabel*> captions(modeCaptions.begin(), modeCaptions.end());
    const int captionHeight = pitchFor(needs, captions, captionPitch);
    for (QLabel* caption : captions) {
        caption->setFixedHeight(captionHeight);
        whole->addWidget(caption);
    }
}

QString TimeLegend::durationRow(int time)
{
    // To the nearest half second, halves upwards (3.75 -> 4).
    const double seconds = std::round(2 * riseAndFallSeconds(time)) / 2;
    const QString about = QString::number(seconds, 'f', seconds == std::floor(seconds) ? 0 : 1);
    return tr("%1　=　%2sec").arg(time, 3).arg(about, -4);
}

QString TimeLegend::skipRow()
{
    return QStringLiteral("  :");
}

} // namespace mirelo
