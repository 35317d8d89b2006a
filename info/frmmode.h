#pragma once

#include "info/modeanimation.h"

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class QTimer;

namespace mirelo {

class LedSample;

// The mode demonstration window: a table of the six LED modes, each with its name, a round
// sample and what the LED does; the samples of modes 1, 2 and 4/5 change brightness on every
// tick of Timer1. The window is made for one showing: closing it destroys it, so the next
// opening starts the animation from the beginning.
class frmmode : public QDialog
{
    Q_OBJECT
public:
    explicit frmmode(QWidget* owner = nullptr);
    ~frmmode() override;

    // One animation step; Timer1 calls it every 333 ms.
    void Timer1_Timer();
    // "終了".
    void Command1_Click();

    const ModeAnimation& animation() const { return m_animation; }

    std::array<QLabel*, 6> Label_mode{};
    std::array<LedSample*, 5> led{};            // led(4) serves modes 4 and 5
    std::array<QLabel*, 6> Label_description{}; // the note on mode 5 is in the last one
    QPushButton* Command1 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ModeAnimation m_animation;
};

} // namespace mirelo
