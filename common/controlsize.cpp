/*
 * Works out in pixels how much room a control's text takes at its current font and style, and
 * fixes controls to sizes built from that. The need functions measure the text and add the style's
 * metrics; fixToDesign() converts the drawn size and keeps the larger value for each side. Drawn
 * sizes come in twips but needs are already pixels, so the two arguments must not be swapped.
 */
#include "controlsize.h"

#include "twips.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include <algorithm>

namespace mirelo {

namespace {

// The frame of a box or a button, and the room a pixel of rounding needs.
int frameRoom(const QWidget* control)
{
    return 2 * control->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, control) + 2;
}

int textWidth(const QWidget* control, const QString& text)
{
    // With mnemonics honoured, the "&" that marks a shortcut letter takes no room: "&Open"
    // measures as wide as "Open".
    return control->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

} // namespace

QSize textNeed(const QAbstractButton* button)
{
    const QFontMetrics metrics = button->fontMetrics();
    int width = textWidth(button, button->text()) +
                2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    int height = metrics.height() + frameRoom(button);
    // inherits() accepts subclasses of QPushButton too; any other button, a tool button included,
    // is measured as an indicator with text beside it.
    if (!button->inherits("QPushButton")) {
        // A radio or check button: its indicator beside the text.
        const QSize indicator(
            button->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button),
            button->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, button));
        width = indicator.width() +
                button->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button) +
                textWidth(button, button->text()) + 2;
        height = std::max(indicator.height(), metrics.height()) + 2;
    }
    return {width, height};
}

QSize pictureNeed(const QToolButton* button)
{
    const QFontMetrics metrics = button->fontMetrics();
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    // The wider of picture and caption decides: a 32 pixel icon over a 50 pixel caption with a
    // margin of 4 gives 58.
    const int width =
        std::max(button->iconSize().width(), textWidth(button, button->text())) + 2 * margin;
    const int height = button->iconSize().height() + metrics.height() + frameRoom(button) + 2;
    return {width, height};
}

QSize choiceNeed(const QComboBox* list)
{
    // The list's own hint is the widest entry and the arrow; only its height comes from the
    // push button's, which is taller than a line needs.
    return {list->sizeHint().width(), list->fontMetrics().height() + frameRoom(list)};
}

QSize entryNeed(const QLineEdit* box, const QString& widest)
{
    const QMargins text = box->textMargins();
    return {textWidth(box, widest) + text.left() + text.right() + frameRoom(box) + 2,
            box->fontMetrics().height() + frameRoom(box)};
}

QSize labelNeed(const QLabel* label)
{
    const QMargins margins = label->contentsMargins();
    const int extra = 2 * label->margin();
    const QFontMetrics metrics = label->fontMetrics();
    const QRect ink = metrics.tightBoundingRect(label->text());
    return {metrics.horizontalAdvance(label->text()) + margins.left() + margins.right() + extra + 1,
            ink.height() + margins.top() + margins.bottom() + extra + 2};
}

QSize atLeast(QSize design, QSize need)
{
    // Each side is compared on its own: a design of 80 by 20 and a need of 95 by 16 give 95 by 20.
    return design.expandedTo(need);
}

void fixToDesign(QWidget* control, QSize designTwips, QSize need)
{
    control->setFixedSize(
        atLeast(QSize(twips(designTwips.width()), twips(designTwips.height())), need));
}

} // namespace mirelo
