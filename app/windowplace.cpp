#include "windowplace.h"

#include "mainwindow.h"
#include "onscreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace mirelo {

namespace {

// The window's frame's top-left corner and its inner size, as it was last closed.
const QString placeKey = QStringLiteral("Settings/MAIN_WINDOW_PLACE");
const QString maximisedKey = QStringLiteral("Settings/MAIN_WINDOW_MAXIMIZED");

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
    QSettings settings;
    const QVariant remembered = settings.value(placeKey);
    const QMargins frame = frameMarginsOf(window);
    if (remembered.typeId() == QMetaType::QRect) {
        const QRect place = remembered.toRect();
        const QSize least = window.minimumSizeHint();
        if (place.width() >= least.width() && place.height() >= least.height() &&
            screenHolding(QRect(place.topLeft(), place.size().grownBy(frame)))) {
            window.resize(place.size());
            placeFrameAt(window, place.topLeft());
            if (settings.value(maximisedKey).toString() == QLatin1String("true")) {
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
    QSettings settings;
    settings.setValue(placeKey, QRect(normal.topLeft() - QPoint(frame.left(), frame.top()),
                                      normal.size()));
    settings.setValue(maximisedKey, window.isMaximized());
}

} // namespace mirelo
