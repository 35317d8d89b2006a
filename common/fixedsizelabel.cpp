/*
 * Counts as fixed while minimum and maximum size are equal, as setFixedSize() makes them, and then
 * answers layouts from that size without measuring the text.
 */
#include "fixedsizelabel.h"

namespace mirelo {

FixedSizeLabel::FixedSizeLabel(QWidget* parent)
    : QLabel(parent)
{
}

bool FixedSizeLabel::isFixed() const
{
    return minimumSize() == maximumSize();
}

QSize FixedSizeLabel::sizeHint() const
{
    return isFixed() ? minimumSize() : QLabel::sizeHint();
}

QSize FixedSizeLabel::minimumSizeHint() const
{
    return isFixed() ? minimumSize() : QLabel::minimumSizeHint();
}

bool FixedSizeLabel::hasHeightForWidth() const
{
    return !isFixed() && QLabel::hasHeightForWidth();
}

} // namespace mirelo
