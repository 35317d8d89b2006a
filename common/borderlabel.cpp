/*
 * Both hints follow the layout's totals once a layout is set, and fall back to QLabel's text-based
 * hints without one.
 */
#include "borderlabel.h"

#include <QLayout>

namespace mirelo {

BorderLabel::BorderLabel(QWidget* parent)
    : QLabel(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
}

QSize BorderLabel::sizeHint() const
{
    return layout() ? layout()->totalSizeHint() : QLabel::sizeHint();
}

QSize BorderLabel::minimumSizeHint() const
{
    return layout() ? layout()->totalMinimumSize() : QLabel::minimumSizeHint();
}

} // namespace mirelo
