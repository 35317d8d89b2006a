#include "onscreen.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// Where placeFrameAt() wants a window's frame, until the frame is known and put there.
constexpr char framePlaceProperty[] = "mireloFramePlace";
// Set once a showing has used that place with a guessed frame.
constexpr char framePlaceShownProperty[] = "mireloFramePlaceShown";

bool isKeptWindow(const QWidget* w)
{
    if (!w->isWindow() || w->testAttribute(Qt::WA_DontShowOnScreen)) {
        return false;
    }
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

class ScreenKeeper : public QObject
{
public:
    explicit ScreenKeeper(QObject* parent)
        : QObject(parent)
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize &&
            type != QEvent::Expose) {
            return false;
        }
        // A window manager that frames a window where it stands moves nothing: the frame is
        // there once the window is mapped, when the window system shows it.
        auto* window = type == QEvent::Expose ? widgetOf(qobject_cast<QWindow*>(watched))
                                              : qobject_cast<QWidget*>(watched);
        if (!window || !isKeptWindow(window)) {
            return false;
        }
        if (type == QEvent::Show) {
            watch(window);
            if (qobject_cast<QDialog*>(window) && !window->testAttribute(Qt::WA_Moved)) {
                // A dialog places itself over its owner as it shows, after this: fitted then.
                QPointer<QWidget> shown = window;
                QMetaObject::invokeMethod(
                    this,
                    [this, shown] {
                        if (shown && shown->isVisible()) {
                            fit(*shown, true);
                        }
                    },
                    Qt::QueuedConnection);
            } else {
                fit(*window, true);
            }
        } else if (window->isVisible() && m_fittedFrames.contains(window) &&
                   frameMarginsOf(*window) != m_fittedFrames.value(window)) {
            // The window manager has framed the window (or framed it anew).
            fit(*window, false);
        }
        return false;
    }

private:
    static QWidget* widgetOf(const QWindow* shown)
    {
        if (!shown) {
            return nullptr;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() == shown) {
                return w;
            }
        }
        return nullptr;
    }

    void watch(QWidget* window)
    {
        if (!m_fittedFrames.contains(window)) {
            connect(window, &QObject::destroyed, this,
                    [this](QObject* gone) { m_fittedFrames.remove(gone); });
        }
    }

    // The frame a window will get, before the window manager has told: the owner's, or else
    // any framed window's of the program (they all get the same kind of frame).
    static QMargins likelyFrame(const QWidget& window)
    {
        QMargins frame = frameMarginsOf(window);
        if (!frame.isNull()) {
            return frame;
        }
        if (const QWidget* owner = window.parentWidget()) {
            frame = frameMarginsOf(*owner->window());
            if (!frame.isNull()) {
                return frame;
            }
        }
        for (const QWidget* other : QApplication::topLevelWidgets()) {
            if (other != &window && other->isVisible() && isKeptWindow(other)) {
                frame = frameMarginsOf(*other);
                if (!frame.isNull()) {
                    return frame;
                }
            }
        }
        return {};
    }

    void fit(QWidget& window, bool showing)
    {
        const QMargins known = frameMarginsOf(window);
        m_fittedFrames.insert(&window, known);
        if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen |
                                    Qt::WindowMinimized)) {
            return;
        }
        const QScreen* screen = window.screen();
        if (!screen) {
            return;
        }
        QMargins frame = showing ? likelyFrame(window) : known;
        const qreal ratio = window.devicePixelRatioF();
        if (ratio != std::floor(ratio)) {
            // At a fractional scale the frame's pixels round to whole logical ones either way:
            // a pixel more on each framed side keeps the whole frame on the screen.
            frame = QMargins(frame.left() ? frame.left() + 1 : 0, frame.top() ? frame.top() + 1 : 0,
                             frame.right() ? frame.right() + 1 : 0,
                             frame.bottom() ? frame.bottom() + 1 : 0);
        }
        QRect outer = window.geometry() + frame;
        const QVariant wanted = window.property(framePlaceProperty);
        if (wanted.isValid()) {
            if (showing && window.property(framePlaceShownProperty).toBool()) {
                // Shown again (restored, say) before any frame came: the place is past.
                window.setProperty(framePlaceProperty, QVariant());
            } else {
                outer.moveTopLeft(wanted.toPoint());
                if (showing) {
                    window.setProperty(framePlaceShownProperty, true);
                }
                if (!known.isNull()) {
                    window.setProperty(framePlaceProperty, QVariant());
                }
            }
        }
        const QSize least =
            window.minimumSizeHint().expandedTo(window.minimumSize()).boundedTo(window.size());
        const QRect fitted =
            fitInside(outer, least.grownBy(frame), screen->availableGeometry());
        const QRect inner = fitted - frame;
        if (inner != window.geometry()) {
            window.setGeometry(inner);
        }
    }

    // The frame each watched window was last fitted with.
    QHash<QObject*, QMargins> m_fittedFrames;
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

QMargins frameMarginsOf(const QWidget& window)
{
    // The window system's own account, which follows a frame that comes after the window was
    // mapped; the widget's copy of it is brought up to date only when the window moves.
    if (const QWindow* shown = window.windowHandle(); shown && window.isVisible()) {
        return shown->frameMargins();
    }
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

void keepWindowsOnScreen()
{
    static QPointer<ScreenKeeper> keeper;
    if (!keeper && qApp) {
        keeper = new ScreenKeeper(qApp);
        qApp->installEventFilter(keeper);
    }
}

void placeFrameAt(QWidget& window, QPoint frameTopLeft)
{
    window.setProperty(framePlaceProperty, frameTopLeft);
    window.setProperty(framePlaceShownProperty, QVariant());
    window.move(frameTopLeft);
}

} // namespace mirelo
