#include "statusprogressbar.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

#include <utility>

namespace mirelo {

StatusProgressBar::StatusProgressBar(QWidget* parent)
    : QProgressBar(parent)
{
    // Every pixel is painted here, so whatever lies behind (the status bar, the window) is not
    // painted again with every step of the bar.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A value set the QProgressBar way is painted as well.
    connect(this, &QProgressBar::valueChanged, this, [this](int value) { m_shown = value; });
}

void StatusProgressBar::setShownValue(int value)
{
    if (value != m_shown) {
        m_shown = value;
        update();
    }
    // The first value after a reset, so that the bar has one to read from the start.
    if (QProgressBar::value() < minimum() || !m_published.isValid() ||
        m_published.hasExpired(accessibleIntervalMs)) {
        publishValue();
    }
}

void StatusProgressBar::publishValue()
{
    m_published.start();
    // QProgressBar::setValue would repaint the bar there and then; the paint asked for above,
    // or here by switching updates on again, comes with the window's next paint instead.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    QProgressBar::setValue(qBound(minimum(), m_shown, maximum()));
    setUpdatesEnabled(updates);
}

// After reset() (a value below the range) nothing is done, whatever was painted before.
int StatusProgressBar::shownValue() const
{
    const int value = QProgressBar::value();
    return value < minimum() ? value : qBound(minimum(), m_shown, maximum());
}

void StatusProgressBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        m_glyphsLaidOut = false;
    }
    QProgressBar::changeEvent(event);
}

// As QProgressBar counts it for its text: the share done, rounded down; -1 before the first
// value (after reset()).
int StatusProgressBar::percent(int shown) const
{
    if (shown < minimum()) {
        return -1;
    }
    const qint64 steps = qint64(maximum()) - minimum();
    if (steps <= 0) {
        return 100;
    }
    return static_cast<int>((qint64(shown) - minimum()) * 100 / steps);
}

void StatusProgressBar::layOutGlyphs()
{
    static const char16_t glyphs[glyphCount] = {u'0', u'1', u'2', u'3', u'4', u'5',
                                                u'6', u'7', u'8', u'9', u'%'};
    const QFontMetricsF metrics(font());
    for (int i = 0; i < glyphCount; ++i) {
        const QString text(QChar(glyphs[i]));
        m_glyphs[i].setTextFormat(Qt::PlainText);
        m_glyphs[i].setPerformanceHint(QStaticText::AggressiveCaching);
        m_glyphs[i].setText(text);
        m_glyphs[i].prepare(QTransform(), font());
        m_advances[i] = metrics.horizontalAdvance(text);
    }
    m_glyphHeight = metrics.height();
    m_glyphsLaidOut = true;
}

void StatusProgressBar::drawPercent(QPainter& painter, const QRect& inside, int percent,
                                    const QRect& done, const QRect& rest)
{
    int indices[4];
    int count = 0;
    char digits[3];
    int digitCount = 0;
    for (int left = percent; digitCount == 0 || left > 0; left /= 10) {
        digits[digitCount++] = static_cast<char>(left % 10);
    }
    while (digitCount > 0) {
        indices[count++] = digits[--digitCount];
    }
    indices[count++] = glyphCount - 1;
    qreal width = 0;
    for (int i = 0; i < count; ++i) {
        width += m_advances[indices[i]];
    }
    const QPointF start(inside.left() + (inside.width() - width) / 2,
                        inside.top() + (inside.height() - m_glyphHeight) / 2);
    // In each part's own text colour; most of the time the text lies in one part only. A pixel
    // to spare on each side for the glyphs' edges.
    const QRect text(QPoint(qFloor(start.x()) - 1, inside.top()),
                     QPoint(qCeil(start.x() + width) + 1, inside.bottom()));
    const QPalette& colours = palette();
    const std::pair<QRect, QColor> parts[] = {
        {rest, colours.color(QPalette::Text)},
        {done, colours.color(QPalette::HighlightedText)},
    };
    for (const auto& [part, colour] : parts) {
        if (!part.intersects(text)) {
            continue;
        }
        painter.setClipRect(part);
        painter.setPen(colour);
        QPointF at = start;
        for (int i = 0; i < count; ++i) {
            painter.drawStaticText(at, m_glyphs[indices[i]]);
            at.rx() += m_advances[indices[i]];
        }
    }
}

void StatusProgressBar::paintEvent(QPaintEvent* event)
{
    const QPalette& colours = palette();
    if (minimum() == 0 && maximum() == 0) {
        // The style's moving bar may leave its corners to whatever lies behind.
        {
            QPainter painter(this);
            painter.fillRect(rect(), colours.color(QPalette::Window));
        }
        QProgressBar::paintEvent(event);
        return;
    }
    if (!m_glyphsLaidOut) {
        layOutGlyphs();
    }
    QPainter painter(this);
    const QRect all = rect();
    const QColor window = colours.color(QPalette::Window);
    // The frame as the style draws its bars, a line darker than the window, its corners left
    // off for a rounded look.
    const QColor outline = window.darker(140);
    const int right = all.right();
    const int bottom = all.bottom();
    for (const QPoint corner : {all.topLeft(), all.topRight(), all.bottomLeft(), all.bottomRight()}) {
        painter.fillRect(QRect(corner, QSize(1, 1)), window);
    }
    painter.fillRect(QRect(1, 0, all.width() - 2, 1), outline);
    painter.fillRect(QRect(1, bottom, all.width() - 2, 1), outline);
    painter.fillRect(QRect(0, 1, 1, all.height() - 2), outline);
    painter.fillRect(QRect(right, 1, 1, all.height() - 2), outline);

    const QRect inside = all.adjusted(1, 1, -1, -1);
    const int value = shownValue();
    const int shown = percent(value);
    const qint64 steps = qint64(maximum()) - minimum();
    int doneWidth = 0;
    if (shown >= 0) {
        doneWidth = steps <= 0 ? inside.width()
                               : static_cast<int>(qint64(inside.width()) *
                                                  (qint64(value) - minimum()) / steps);
    }
    QRect done(inside.topLeft(), QSize(doneWidth, inside.height()));
    QRect rest(inside.left() + doneWidth, inside.top(), inside.width() - doneWidth,
               inside.height());
    if (isRightToLeft()) {
        done.moveRight(inside.right());
        rest.moveLeft(inside.left());
    }
    painter.fillRect(rest, colours.color(QPalette::Base));
    const QColor highlight = colours.color(QPalette::Highlight);
    painter.fillRect(done, highlight);
    if (done.width() > 2 && done.height() > 2) {
        // Edged in a darker line, lit along its top, as the style's bars are.
        const QColor edge = highlight.darker(140);
        painter.fillRect(QRect(done.left(), done.top(), done.width(), 1), edge);
        painter.fillRect(QRect(done.left(), done.bottom(), done.width(), 1), edge);
        painter.fillRect(QRect(done.left(), done.top() + 1, 1, done.height() - 2), edge);
        painter.fillRect(QRect(done.right(), done.top() + 1, 1, done.height() - 2), edge);
        painter.fillRect(QRect(done.left() + 1, done.top() + 1, done.width() - 2, 1),
                         highlight.lighter(115));
    }
    if (!isTextVisible() || shown < 0) {
        return;
    }
    drawPercent(painter, inside, shown, done, rest);
}

} // namespace mirelo
