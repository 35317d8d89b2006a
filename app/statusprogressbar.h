#pragma once

#include <QElapsedTimer>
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
//
// The value painted and the value a screen reader reads may differ for a while. Each value
// QProgressBar::setValue takes goes to the accessibility bridge as an event, sent there and then
// from the window's thread (over D-Bus, with the bridge on); an exchange that shows its progress
// 20 times a second would pay for 20 of them a second between its bytes, where a screen reader
// needs a few. setShownValue() paints every value it is given but passes one on to
// QProgressBar::setValue (and so to accessibility) only as the first one, or when
// accessibleIntervalMs have gone by since the last one passed on; publishValue() passes on the
// value painted, held back or not, for the end of an exchange.
class StatusProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit StatusProgressBar(QWidget* parent = nullptr);

    // A bar's value is the value painted as well; setValue() and reset() still set both.
    void setShownValue(int value);
    void publishValue();
    int shownValue() const;
    static constexpr int accessibleIntervalMs = 250;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The digits 0 to 9, then "%".
    static constexpr int glyphCount = 11;
    int percent(int shown) const;
    void layOutGlyphs();
    // The percentage centred in `inside`, across the done part and the rest.
    void drawPercent(QPainter& painter, const QRect& inside, int percent, const QRect& done,
                     const QRect& rest);

    // The value painted; QProgressBar::value() is the one accessibility has.
    int m_shown = 0;
    // Since a value last went to accessibility.
    QElapsedTimer m_published;
    std::array<QStaticText, glyphCount> m_glyphs{};
    std::array<qreal, glyphCount> m_advances{};
    qreal m_glyphHeight = 0;
    bool m_glyphsLaidOut = false;
};

} // namespace mirelo
