#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace mirelo::test {

namespace {
std::unique_ptr<QTemporaryDir>& homeDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

void setEnv(const char* name, const QString& value)
{
    qputenv(name, QFile::encodeName(value));
}
} // namespace

void prepareTestEnvironment()
{
    auto& dir = homeDir();
    dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mirelo-test-XXXXXX"));
    const QString root = dir->path();
    for (const char* sub : {"home", "config", "data", "cache", "runtime"}) {
        QDir(root).mkpath(QString::fromLatin1(sub));
    }
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setEnv("HOME", root + QStringLiteral("/home"));
    setEnv("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
    setEnv("XDG_DATA_HOME", root + QStringLiteral("/data"));
    setEnv("XDG_CACHE_HOME", root + QStringLiteral("/cache"));
    setEnv("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
    qunsetenv("WINDIR");
    for (int n = 1; n <= 4; ++n) {
        qunsetenv(QByteArray("MIRELO_COM").append(QByteArray::number(n)).constData());
    }
    // A search for kits asks the devices a test gives it, never the machine's serial adapters.
    qputenv("MIRELO_PROBE_DEVICES", "");
    // The program's language follows the locale: every test runs in the C locale's (Japanese)
    // unless it chooses otherwise, whatever the developer's desktop speaks.
    qunsetenv("LANGUAGE");
    qputenv("LC_ALL", "C.UTF-8");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

int runChildIfAsked(int argc, char** argv, int (*childMain)(int, char**))
{
    if (!childMain || argc < 2 || qstrcmp(argv[1], "--child") != 0) {
        return -1;
    }
    return qMax(0, childMain(argc, argv));
}

QString testHome()
{
    return homeDir() ? homeDir()->path() : QString();
}

} // namespace mirelo::test
