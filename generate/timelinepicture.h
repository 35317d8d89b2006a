#pragma once

#include "pattern.h"
#include "patterngenerators.h"
#include "timelinelayout.h"
#include "timelinepainter.h"

#include <QWidget>

namespace mirelo {

// A pattern over time drawn as the preview's timeline draws it, small and read-only: the same
// lanes, blocks and axis, the whole longest loop fitted to the widget's width, no playheads and
// no selection. A range of steps of some LEDs can be marked (what a generator is to write), in
// every round of their lanes. It takes neither the focus nor the mouse: it only shows.
class TimelinePicture : public QWidget
{
    Q_OBJECT
public:
    explicit TimelinePicture(QWidget* parent = nullptr);

    void setPattern(const PatternBytes& pattern);
    const PatternBytes& pattern() const { return m_layout.pattern(); }
    const TimelineLayout& layout() const { return m_layout; }
    // The steps and LEDs that are marked; none while no LED is chosen.
    void setMarked(const GeneratorTarget& target);
    const GeneratorTarget& marked() const { return m_marked; }

    // Where things are drawn, for tests.
    TimelineScale scale() const;
    QRect laneRect(int lane) const;
    QRect blockRect(const TimelinePlace& place) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintMarks(QPainter& painter) const;

    TimelinePainter m_painter;
    TimelineLayout m_layout;
    GeneratorTarget m_marked;
};

} // namespace mirelo
