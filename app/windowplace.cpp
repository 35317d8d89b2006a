#include "windowplace.h"

#include "mainwindow.h"
#include "onscreen.h"
#include "settings.h"

#include <QGuiApplication>
#include <QScreen>

namespace mirelo {

namespace {

// The whole rectangle must lie in one screen's free area: a window straddling two screens gives
// null, and placeMainWindow() then uses the default place.
const QScreen* screenHolding(const QRect& outer)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().contains(outer)) {
            return screen;
        }
    }
    return nullptr;
}

} // namespace

void placeMainWindow(MainWindow& window)
{
    const Settings settings;
    const QMargins frame = frameMarginsOf(window);
    // The place kept is the frame's top-left corner and the window's inner size.
    if (const std::optional<QRect> remembered = settings.mainWindowPlace()) {
        const QRect place = *remembered;
        const QSize least = window.minimumSizeHint();
        if (place.width() >= least.width() && place.height() >= least.height() &&
            screenHolding(QRect(place.topLeft(), place.size().grownBy(frame)))) {
            window.resize(place.size());
            placeFrameAt(window, place.topLeft());
            if (settings.mainWindowMaximised()) {
                window.setWindowState(window.windowState() | Qt::WindowMaximized);
            }
            return;
        }
    }
    const QRect drawn = MainWindow::defaultOuterPlace();
    const QScreen* screen = QGuiApplication::screenAt(drawn.topLeft());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    QRect outer(drawn.topLeft(), window.defaultSize().grownBy(frame));
    if (screen) {
        outer =
            fitInside(outer, window.minimumSizeHint().grownBy(frame), screen->availableGeometry());
    }
    window.resize(outer.size().shrunkBy(frame));
    placeFrameAt(window, outer.topLeft());
}

void rememberMainWindowPlace(const MainWindow& window)
{
    // The frame's corner, so that the title bar comes back where it was; the inner size, which
    // is what a window is given.
    const QMargins frame = frameMarginsOf(window);
    const QRect normal = window.normalGeometry();
    Settings().setMainWindowPlace(
        QRect(normal.topLeft() - QPoint(frame.left(), frame.top()), normal.size()),
        window.isMaximized());
}

} // namespace mirelo
