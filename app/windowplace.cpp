#include "windowplace.h"

#include "mainwindow.h"
#include "settings.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace mirelo {

namespace {


// The window's frame as the window manager draws it; none is known before the first showing.
QMargins frameOf(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    const QMargins known(inner.left() - frame.left(), inner.top() - frame.top(),
                         frame.right() - inner.right(), frame.bottom() - inner.bottom());
    return known;
}

const QScreen* screenHolding(const QRect& outer)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().contains(outer)) {
            return screen;
        }
    }
    return nullptr;
}

// Moves and shrinks the shown window into its screen's free area, once the frame is known.
class PlaceKeeper : public QObject
{
public:
    explicit PlaceKeeper(MainWindow& window)
        : QObject(&window)
        , m_window(window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            QTimer::singleShot(0, this, [this] {
                refit();
                deleteLater();
            });
        }
        return false;
    }

private:
    void refit()
    {
        if (m_window.isMaximized() || m_window.isFullScreen()) {
            return;
        }
        const QScreen* screen = m_window.screen();
        if (!screen) {
            return;
        }
        const QMargins frame = frameOf(m_window);
        const QRect outer = m_window.geometry() + frame;
        const QRect fitted = fitInside(outer, m_window.minimumSizeHint().grownBy(frame),
                                       screen->availableGeometry());
        if (fitted != outer) {
            m_window.setGeometry(fitted - frame);
        }
    }

    MainWindow& m_window;
};

} // namespace

QRect fitInside(QRect outer, QSize least, const QRect& area)
{
    if (area.isEmpty()) {
        return outer;
    }
    outer.setWidth(std::max(least.width(), std::min(outer.width(), area.width())));
    outer.setHeight(std::max(least.height(), std::min(outer.height(), area.height())));
    // Then onto the area, the top-left corner first when it cannot all fit.
    outer.moveRight(std::min(outer.right(), area.right()));
    outer.moveBottom(std::min(outer.bottom(), area.bottom()));
    outer.moveLeft(std::max(outer.left(), area.left()));
    outer.moveTop(std::max(outer.top(), area.top()));
    return outer;
}

void placeMainWindow(MainWindow& window)
{
    const Settings settings;
    const QMargins frame = frameOf(window);
    if (const std::optional<QRect> remembered = settings.mainWindowPlace()) {
        const QRect place = *remembered;
        const QSize least = window.minimumSizeHint();
        if (place.width() >= least.width() && place.height() >= least.height() &&
            screenHolding(place + frame)) {
            window.setGeometry(place);
            if (settings.mainWindowMaximised()) {
                window.setWindowState(window.windowState() | Qt::WindowMaximized);
            }
            new PlaceKeeper(window);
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
    // move() places the frame's corner, wherever the frame turns out to be.
    window.resize(outer.size().shrunkBy(frame));
    window.move(outer.topLeft());
    new PlaceKeeper(window);
}

void rememberMainWindowPlace(const MainWindow& window)
{
    Settings().setMainWindowPlace(window.normalGeometry(), window.isMaximized());
}

} // namespace mirelo
