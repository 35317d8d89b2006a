#include "ledsample.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>

namespace mirelo {

namespace {

// Every light a sample can show, on a few windows and sizes, stays well below this.
constexpr qsizetype maxLooks = 2048;

struct LookKey
{
    int width;
    int height;
    int ratio;
    QRgb fill;
    QRgb rim;
    QRgb window;

    friend bool operator==(const LookKey&, const LookKey&) = default;
};

size_t qHash(const LookKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.width, key.height, key.ratio, key.fill, key.rim, key.window);
}

} // namespace

LedSample::LedSample(QWidget* parent)
    : QWidget(parent)
{
    // It paints its whole rectangle itself (the window's colour around the lens), so nothing
    // behind it is painted again when its light changes.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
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

bool LedSample::isDarkWindow(const QPalette& palette)
{
    // A window drawn with a picture is as dark as the picture (the brush's own colour is
    // black then, whatever it shows).
    const QBrush& brush = palette.brush(QPalette::Window);
    QColor colour = brush.color();
    if (brush.style() == Qt::TexturePattern) {
        const QImage texture = brush.textureImage();
        if (!texture.isNull()) {
            colour = texture.pixelColor(texture.width() / 2, texture.height() / 2);
        }
    }
    return colour.lightness() < 128;
}

QColor LedSample::shownColor(const QColor& fill, const QPalette& palette)
{
    if (!isDarkWindow(palette)) {
        return fill;
    }
    // On a dark window an LED that is off is still a red lens, not a hole: its red runs from a
    // dark red when off to full red when on.
    const int red = offRed + fill.red() * (255 - offRed) / 255;
    return {red, fill.green(), fill.blue()};
}

void LedSample::paintEvent(QPaintEvent*)
{
    // A playing preview changes its lights some 30 times a second. Each look (size, light, rim,
    // window colour) is drawn once, on the window's own colour as the window paints it, and
    // copied from then on: the antialiased circle is not laid out again for every frame, and
    // nothing of it goes to the raster engine's helper threads. Drawn on the same colour, the
    // copy has exactly the pixels the circle drawn over the window would have.
    const bool dark = isDarkWindow(palette());
    const QColor rim = dark ? palette().color(QPalette::WindowText) : QColor();
    const QColor fill = shownColor(m_fill, palette());
    const QBrush& window = palette().brush(backgroundRole());
    const qreal ratio = devicePixelRatioF();
    QPainter painter(this);
    if (window.style() != Qt::SolidPattern || ratio != std::floor(ratio)) {
        // A window that is not of one colour, or a scale at which the widget's corner falls
        // between two pixels (where a kept picture would move the lens by a part of a pixel):
        // painted as it is.
        painter.fillRect(rect(), window);
        paintLens(painter, size(), rim, fill);
        return;
    }
    const LookKey key{width(), height(), static_cast<int>(ratio), fill.rgba(), rim.rgba(),
                      window.color().rgba()};
    // What the pixmap cache holds each look under; a look it has let go of is drawn again.
    static QHash<LookKey, QPixmapCache::Key> looks;
    QPixmap look;
    if (const auto kept = looks.constFind(key);
        kept == looks.constEnd() || !QPixmapCache::find(*kept, &look)) {
        look = QPixmap(size() * ratio);
        look.setDevicePixelRatio(ratio);
        look.fill(window.color());
        QPainter drawing(&look);
        paintLens(drawing, size(), rim, fill);
        drawing.end();
        if (looks.size() >= maxLooks) {
            looks.clear();
        }
        looks.insert(key, QPixmapCache::insert(look));
    }
    painter.drawPixmap(0, 0, look);
}

void LedSample::paintLens(QPainter& painter, QSize size, const QColor& rim, const QColor& fill)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The rim, on a dark window, in its text colour: light on dark, so that an LED that is off
    // keeps its outline.
    if (rim.isValid()) {
        painter.setPen(QPen(rim, 1));
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(fill);
    const int side = qMin(size.width(), size.height()) - 1;
    const QRectF circle((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side);
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace mirelo
