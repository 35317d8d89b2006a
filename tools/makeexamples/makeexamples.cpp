// mirelo-make-examples FOLDER: writes every example pattern into FOLDER as the editor saves a
// pattern, from the descriptions in generate/examplepatterns.cpp. The repository keeps the files
// it writes into examples/; `cmake --build build --target update-examples` runs it there after a
// description has changed, and a test fails while the kept files differ from what it writes.
#include "examplepatterns.h"
#include "fileaccess.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2 || args.at(1).startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: mirelo-make-examples FOLDER\n");
        return 2;
    }
    const QDir folder(args.at(1));
    if (!folder.exists()) {
        std::fprintf(stderr, "mirelo-make-examples: no folder %s\n", qPrintable(args.at(1)));
        return 2;
    }
    int failures = 0;
    for (const mirelo::ExamplePattern& example : mirelo::examplePatterns()) {
        const QString name = folder.filePath(QString::fromUtf8(example.fileName));
        const mirelo::FileSaveResult saved =
            mirelo::saveWholeFile(name, mirelo::exampleFileBytes(example));
        if (!saved.ok()) {
            std::fprintf(stderr, "mirelo-make-examples: %s not written (problem %d) %s\n",
                         qPrintable(name), static_cast<int>(saved.problem),
                         qPrintable(saved.systemError));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
