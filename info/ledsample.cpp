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

QColor LedSample::shownColor(const QColor& fill)
{
    // An LED that is off is still a red lens, not a hole: its red runs from a dark red when off
    // to full red when on.
    const int red = offRed + fill.red() * (255 - offRed) / 255;
    return {red, fill.green(), fill.blue()};
}

void LedSample::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rim in the window's text colour: black on a light window, light on a dark one, so
    // that an LED that is off keeps its outline on either.
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.setBrush(shownColor(m_fill));
    const int side = qMin(width(), height()) - 1;
    const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace mirelo
