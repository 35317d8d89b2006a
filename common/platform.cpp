#include "common/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace mirelo::platform {

namespace {
QString withoutTrailingSeparator(QString path)
{
    while (path.size() > 1 &&
           (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))) {
        path.chop(1);
    }
    return path;
}
} // namespace

QString windowsFolder()
{
#ifdef Q_OS_WIN
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
    return withoutTrailingSeparator(
        QString::fromWCharArray(buffer, static_cast<int>(length > MAX_PATH ? 0 : length)));
#else
    const QString fromEnv = qEnvironmentVariable("WINDIR");
    if (!fromEnv.isEmpty()) {
        return withoutTrailingSeparator(QDir::toNativeSeparators(fromEnv));
    }
    return withoutTrailingSeparator(QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
#endif
}

QString programFolder()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

QString runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return folder;
}

void prepareWindowSystem()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Qt's X11 platform reads it once, as it connects to the server.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
#endif
}

} // namespace mirelo::platform
