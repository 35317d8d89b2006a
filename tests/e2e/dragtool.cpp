// Another program on the end-to-end runs' X server that drags files, as a file manager does.
//   dragtool NAME...   shows a small window titled "dragtool" at the screen's bottom left (below
//                      the editor's window, so that a drag from it meets no other control on
//                      its way up into the grid) and prints "ready"; when the mouse is pressed
//                      on it, it prints "dragging" and drags the local files (or, for a name
//                      with "://", the addresses) NAME...; it prints "taken" when the window
//                      under the drag says it would take the drop, and the drop's action
//                      ("copy", "ignore", ...) once the drag has ended, and ends
#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QScreen>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class Source : public QWidget
{
public:
    explicit Source(QList<QUrl> urls)
        : m_urls(std::move(urls))
    {
        setWindowTitle(QStringLiteral("dragtool"));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        setGeometry(screen.left(), screen.bottom() - 130, 120, 120);
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        std::puts("dragging");
        std::fflush(stdout);
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(m_urls);
        drag->setMimeData(data);
        connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
            if (action != Qt::IgnoreAction) {
                std::puts("taken");
                std::fflush(stdout);
            }
        });
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::LinkAction);
        std::puts(action == Qt::CopyAction   ? "copy"
                  : action == Qt::LinkAction ? "link"
                                             : "ignore");
        std::fflush(stdout);
        QApplication::quit();
    }

private:
    QList<QUrl> m_urls;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (const QString& name : QApplication::arguments().mid(1)) {
        urls << (name.contains(QStringLiteral("://")) ? QUrl(name) : QUrl::fromLocalFile(name));
    }
    Source source(urls);
    source.show();
    std::puts("ready");
    std::fflush(stdout);
    return QApplication::exec();
}
