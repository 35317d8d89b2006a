#include "info/ledsample.h"

#include <QPainter>

namespace mirelo {

LedSample::LedSample(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void LedSample::setFillColor(const QColor& color)
{
    if (color == m_fill) {
        return;
    }
    m_fill = color;
    update();
}

QSize LedSample::sizeHint() const
{
    return {20, 20};
}

void LedSample::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(m_fill);
    const int side = qMin(width(), height()) - 1;
    const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace mirelo
