/*
 * Asks for the content's size plus the frame and the room of each bar that scrolls, and has the
 * layout ask again when a bar's range changes.
 */
#include "wholescrollarea.h"

#include <QScrollBar>

namespace mirelo {

WholeScrollArea::WholeScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    // A scroll bar that comes or goes changes the room asked for.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &QWidget::updateGeometry);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &QWidget::updateGeometry);
}

QSize WholeScrollArea::sizeHint() const
{
    if (!widget()) {
        return QScrollArea::sizeHint();
    }
    const int frame = 2 * frameWidth();
    QSize hint = widget()->sizeHint() + QSize(frame, frame);
    const QScrollBar* down = verticalScrollBar();
    // A non-empty range means the content overflows downwards. The vertical bar takes width: with
    // a 15-pixel bar, 200 by 100 becomes 215 by 100.
    if (down->maximum() > down->minimum()) {
        hint.rwidth() += down->sizeHint().width();
    }
    const QScrollBar* across = horizontalScrollBar();
    if (across->maximum() > across->minimum()) {
        hint.rheight() += across->sizeHint().height();
    }
    return hint;
}

} // namespace mirelo
