// Another program on the end-to-end runs' X server that drags files, as a file manager does.
//   dragtool NAME...   shows a small window titled "dragtool" at the screen's bottom left (below
//                      the editor's window, so that a drag from it meets no other control on
//                      its way up into the grid) and prints "ready"; when the mouse is pressed
//                      on it, it prints "dragging" and drags the local files (or, for a name
//                      with "://", the addresses) NAME...; it prints "taken" when the window
//                      under the drag says it would take the drop, and the drop's action
//                      ("copy", "ignore", ...) once the drag has ended. Then it lets go of the
//                      drag's data, as a file manager may once it has dropped, and waits for the
//                      window's word that it has handled the drop: "finished accepted" or
//                      "finished refused", or "no finish" when none came within twenty seconds
//                      (the drop never reached the window's drop handling); and ends.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace {

void say(const char* line)
{
    std::puts(line);
    std::fflush(stdout);
}

// The X drop protocol's last message, which the dropped-on window sends once its drop handling
// has returned (Qt's included); the dragging side of Qt has already ended the drag by then, so
// only the raw message tells whether the drop reached the window.
class FinishWatch : public QAbstractNativeEventFilter
{
public:
    FinishWatch()
    {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11) {
            std::fputs("dragtool: not on X11\n", stderr);
            std::exit(2);
        }
        xcb_connection_t* connection = x11->connection();
        static const char name[] = "XdndFinished";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        m_finished = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }

    void arm() { m_armed = true; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (!m_armed || type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) {
            return false;
        }
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->type != m_finished || m_finished == XCB_ATOM_NONE) {
            return false;
        }
        m_armed = false;
        say(client->data.data32[1] & 1 ? "finished accepted" : "finished refused");
        QTimer::singleShot(0, qApp, &QApplication::quit);
        return false;
    }

private:
    xcb_atom_t m_finished = XCB_ATOM_NONE;
    bool m_armed = false;
};

class Source : public QWidget
{
public:
    Source(QList<QUrl> urls, FinishWatch& watch)
        : m_urls(std::move(urls))
        , m_watch(watch)
    {
        setWindowTitle(QStringLiteral("dragtool"));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        setGeometry(screen.left(), screen.bottom() - 130, 120, 120);
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        say("dragging");
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(m_urls);
        drag->setMimeData(data);
        connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
            if (action != Qt::IgnoreAction) {
                say("taken");
            }
        });
        // Before the drop is sent: the window may answer it at once.
        m_watch.arm();
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::LinkAction);
        say(action == Qt::CopyAction ? "copy" : action == Qt::LinkAction ? "link" : "ignore");
        // The data is gone by the time the window may ask for it again.
        delete drag;
        if (action == Qt::IgnoreAction) {
            QApplication::quit();
            return;
        }
        QTimer::singleShot(20000, qApp, [] {
            say("no finish");
            QApplication::quit();
        });
    }

private:
    QList<QUrl> m_urls;
    FinishWatch& m_watch;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (const QString& name : QApplication::arguments().mid(1)) {
        urls << (name.contains(QStringLiteral("://")) ? QUrl(name) : QUrl::fromLocalFile(name));
    }
    FinishWatch watch;
    app.installNativeEventFilter(&watch);
    Source source(urls, watch);
    source.show();
    say("ready");
    return QApplication::exec();
}
