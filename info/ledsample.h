#pragma once

#include <QColor>
#include <QWidget>

namespace mirelo {

// A round LED sample: a filled circle with a thin black outline, drawn to fill its widget.
class LedSample : public QWidget
{
    Q_OBJECT
public:
    explicit LedSample(QWidget* parent = nullptr);

    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill = Qt::black;
};

} // namespace mirelo
