#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace mirelo {

// A round LED sample: a filled circle with a thin rim in the window's text colour, drawn to
// fill its widget. The fill is the LED's light (red 0 for off to 255 for on), shown as a dark
// red lens when off, so that an LED that is off stands out on a dark window too.
class LedSample : public QWidget
{
    Q_OBJECT
public:
    // The red an LED that is off is shown with.
    static constexpr int offRed = 96;

    explicit LedSample(QWidget* parent = nullptr);

    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor& color);
    // The colour a fill is painted with.
    static QColor shownColor(const QColor& fill);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static void paintLens(QPainter& painter, QSize size, const QColor& rim, const QColor& fill);

    QColor m_fill = Qt::black;
};

} // namespace mirelo
