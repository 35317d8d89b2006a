#include "platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

QString privateRuntimeFolder()
{
#ifdef Q_OS_WIN
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#else
    // Without XDG_RUNTIME_DIR, Qt's runtime folder is "runtime-<user>" in the temp folder, and
    // when another user made that one first there is none: the shared temp folder itself must
    // never stand in for it.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (isPrivateFolder(runtime)) {
        return runtime;
    }
    // mkdir fails on anything already there; whatever stands there must pass the same test.
    const QString own = QDir::tempPath() + QStringLiteral("/mirelo-") + QString::number(::geteuid());
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    return isPrivateFolder(own) ? own : QString();
#endif
}

bool makePrivateFolder(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
#ifdef Q_OS_WIN
    return QDir().mkpath(path);
#else
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0) {
        if (errno == ENOENT) {
            // The folders above are ordinary ones (~/.config, ~/.local/share).
            QDir().mkpath(QFileInfo(path).absolutePath());
            if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
                return false;
            }
        } else if (errno != EEXIST) {
            return false;
        }
    }
    // A link of the user's own to a folder of theirs (kept with their other settings, say) is
    // their choice and is followed.
    struct stat st = {};
    if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        return false;
    }
    return (st.st_mode & 077) == 0 || ::chmod(name.constData(), 0700) == 0;
#endif
}

QString handOverSocketName()
{
#ifdef Q_OS_WIN
    // A pipe's name, not a path; QLocalServer's user access option opens it to this user alone.
    return QStringLiteral("mirelo-handover-") + qEnvironmentVariable("USERNAME");
#else
    const QString folder = privateRuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/mirelo.socket");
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
