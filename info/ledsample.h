#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

class QPainter;

namespace mirelo {

// A round LED sample: a filled circle drawn to fill its widget. The fill is the LED's light, a
// level n shown as red n (0 black, off, to 255 full red), exactly so on a light window. On a
// dark window (its colour's lightness below half) a black LED would be a hole in it: there the
// lens is a dark red when off, with a thin rim in the window's text colour.
class LedSample : public QWidget
{
    Q_OBJECT
public:
    // The red an LED that is off is shown with on a dark window.
    static constexpr int offRed = 96;

    explicit LedSample(QWidget* parent = nullptr);

    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor& color);
    // The colour a fill is painted with on a window of `palette`.
    static QColor shownColor(const QColor& fill, const QPalette& palette);
    // Whether the window's colour is dark: its lightness below half.
    static bool isDarkWindow(const QPalette& palette);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // No rim where `rim` is invalid.
    static void paintLens(QPainter& painter, QSize size, const QColor& rim, const QColor& fill);

    QColor m_fill = Qt::black;
};

} // namespace mirelo
