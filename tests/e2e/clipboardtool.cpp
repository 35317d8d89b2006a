// Another program on the end-to-end runs' X server, to hand text to the editor through the
// system clipboard and to read back what the editor put there, as a spreadsheet would.
//   clipboardtool set   owns the clipboard with the text read from standard input, prints
//                       "ready" and serves it until another program takes the clipboard
//   clipboardtool get   prints the clipboard's text
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (args.value(1) == QLatin1String("get")) {
        std::fputs(clipboard->text().toUtf8().constData(), stdout);
        return 0;
    }
    if (args.value(1) != QLatin1String("set")) {
        std::fputs("usage: clipboardtool set|get\n", stderr);
        return 2;
    }
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        return 1;
    }
    const QString text = QString::fromUtf8(in.readAll());
    clipboard->setText(text);
    std::puts("ready");
    std::fflush(stdout);
    QObject::connect(clipboard, &QClipboard::dataChanged, &app, [clipboard] {
        if (!clipboard->ownsClipboard()) {
            QGuiApplication::quit();
        }
    });
    return QGuiApplication::exec();
}
