#pragma once

#include "modeanimation.h"

#include <QDialog>

#include <array>

class QGridLayout;
class QLabel;
class QPushButton;
class QTimer;

namespace mirelo {

class LedSample;

// The mode demonstration window: a table of the six LED modes, each with its name, a round
// sample and what the LED does; the samples of modes 1, 2 and 4/5 change brightness on every
// tick of m_animationTimer. The window is made for one showing: closing it destroys it, so the next
// opening starts the animation from the beginning.
class ModeWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ModeWindow(QWidget* owner = nullptr);
    ~ModeWindow() override;

    // One animation step; m_animationTimer calls it every 333 ms.
    void advanceAnimation();
    // "終了".
    void closeWindow();

    const ModeAnimation& animation() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::array<QLabel*, 6> m_modeLabels{};
    std::array<LedSample*, 5> samples{};        // samples[4] serves modes 4 and 5
    std::array<QLabel*, 6> descriptionLabels{}; // the note on mode 5 is in the last one
    QPushButton* m_closeButton = nullptr;
    QTimer* m_animationTimer = nullptr;

    ModeAnimation m_animation;
    QGridLayout* m_table = nullptr;
};

} // namespace mirelo
