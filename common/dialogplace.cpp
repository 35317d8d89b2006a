/*
 * Moves a window to the middle of its visible owner, or of the screen's available area, then
 * pushes it back inside that area.
 */
#include "dialogplace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace mirelo {

void centreOnOwner(QWidget* window)
{
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QScreen* screen = owner ? owner->screen() : window->screen();
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return;
    }
    const QRect area = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(owner && owner->isVisible() ? owner->frameGeometry().center() : area.center());
    // Whole on the screen where it can be.
    frame.moveRight(std::min(frame.right(), area.right()));
    frame.moveBottom(std::min(frame.bottom(), area.bottom()));
    // Left and top come last so that they win when the window is too large: 2000 pixels on a 1920
    // pixel screen overhang at the right, not the left.
    frame.moveLeft(std::max(frame.left(), area.left()));
    frame.moveTop(std::max(frame.top(), area.top()));
    window->move(frame.topLeft());
}

} // namespace mirelo
