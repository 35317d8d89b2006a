#include "platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mirelo::platform {

namespace {
#ifndef Q_OS_WIN
// A folder no one but this user may enter, list or write into: the user's own, not a link,
// with no permission for the group or others.
bool isPrivateFolder(const QString& folder)
{
    struct stat st = {};
    if (folder.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &st) != 0) {
        return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}
#endif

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

QString handOverSocketName()
{
#ifdef Q_OS_WIN
    // A pipe's name, not a path; QLocalServer's user access option opens it to this user alone.
    return QStringLiteral("mirelo-handover-") + qEnvironmentVariable("USERNAME");
#else
    const QString socketName = QStringLiteral("/mirelo.socket");
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (isPrivateFolder(runtime)) {
        return runtime + socketName;
    }
    // mkdir fails on anything already there; whatever stands there must pass the same test.
    const QString own = QDir::tempPath() + QStringLiteral("/mirelo-") + QString::number(::geteuid());
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    return isPrivateFolder(own) ? own + socketName : QString();
#endif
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
