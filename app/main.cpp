#include "program.h"
#include "platform.h"
#include "programnames.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    mirelo::platform::prepareWindowSystem();
    QApplication app(argc, argv);
    mirelo::setProgramNames();
    QApplication::setApplicationVersion(QStringLiteral(MIRELO_VERSION));

    // One pattern file may be named, as a file manager or a shell passes it.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Blink pattern editor for a four-LED kit"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A pattern file (.eep, .bin or .csv) to open."),
                                 QStringLiteral("[FILE]"));
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "mirelo: %s\n%s", qPrintable(parser.errorText()),
                     qPrintable(parser.helpText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        parser.showHelp(0);
    }
    if (parser.isSet(QStringLiteral("version"))) {
        parser.showVersion();
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fprintf(stderr, "mirelo: one file at a time\n%s", qPrintable(parser.helpText()));
        return 2;
    }
    // Taken from the folder the program was started in, before start-up makes its own folder
    // the current one.
    const QString fileToOpen =
        files.isEmpty() ? QString()
                        : QDir::toNativeSeparators(QFileInfo(files.first()).absoluteFilePath());
    // A name is used exactly as the system gave it. One that this system's encoding cannot carry
    // would come out as another name (and Open would say that it does not exist, Save would
    // make a new file): it is refused instead.
    bool nameRepresentable = true;
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        nameRepresentable = nameRepresentable && QFile::encodeName(QFile::decodeName(raw)) == raw;
    }

    mirelo::Program program;
    if (const auto status = program.startUp(fileToOpen, nameRepresentable)) {
        return *status;
    }
    return QApplication::exec();
}
