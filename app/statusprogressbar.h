#pragma once

#include <QProgressBar>
#include <QStaticText>

#include <array>

namespace mirelo {

// The status bar's progress bar, painted by itself: a frame, the done part and the percentage
// in flat rectangles and text laid out in advance. The style's own bar costs the exchange it
// shows: its gradients and rounded frame go through the paint engine's thread pool, and its
// percentage is laid out anew (shaped) at every repaint. Here the digits and "%" are laid out
// once per font and every repaint only places them, so a repaint is a few fills and glyphs,
// all in the window's thread.
//
// Everything else is the QProgressBar's: the range and value, the format's visibility, the
// accessibility of a progress bar. A bar with no range (minimum and maximum both 0) is the
// style's own, moving to say that something goes on.
class StatusProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit StatusProgressBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The digits 0 to 9, then "%".
    static constexpr int glyphCount = 11;
    int percent() const;
    void layOutGlyphs();
    // The percentage centred in `inside`, across the done part and the rest.
    void drawPercent(QPainter& painter, const QRect& inside, int percent, const QRect& done,
                     const QRect& rest);

    std::array<QStaticText, glyphCount> m_glyphs{};
    std::array<qreal, glyphCount> m_advances{};
    qreal m_glyphHeight = 0;
    bool m_glyphsLaidOut = false;
};

} // namespace mirelo
