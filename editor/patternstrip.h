#pragma once

#include "common/pattern.h"
#include "editor/patterngenerators.h"

#include <QWidget>

namespace mirelo {

// A small picture of a whole pattern: a lane per LED, a column per step, each step drawn as the
// light it gives over the step (a ramp for mode 1, a rise and fall for mode 4, a "?" for the
// unknown modes 6 and 7), in the kit's red. The cells a generator is to write are marked. Every
// step has the same width: the picture shows what happens in which step, not for how long.
class PatternStrip : public QWidget
{
    Q_OBJECT
public:
    explicit PatternStrip(QWidget* parent = nullptr);

    void setPattern(const PatternBytes& pattern);
    const PatternBytes& pattern() const { return m_pattern; }
    // The steps and LEDs that are marked; none while no LED is chosen.
    void setMarked(const GeneratorTarget& target);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int labelWidth() const;
    QRectF cellRect(int step, int led) const;

    PatternBytes m_pattern{};
    GeneratorTarget m_marked;
};

} // namespace mirelo
