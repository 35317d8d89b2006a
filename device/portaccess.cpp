#include "device/portaccess.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#endif

namespace mirelo {

namespace {

QString userName()
{
#ifdef Q_OS_UNIX
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name) {
        return QString::fromLocal8Bit(entry->pw_name);
    }
#endif
    return qEnvironmentVariable("USER");
}

} // namespace

PortAccess portAccess(const QString& device)
{
    PortAccess access;
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(device);
    if (::access(path.constData(), R_OK | W_OK) == 0) {
        access.mayReadWrite = true;
        return access;
    }
    if (errno != EACCES) {
        return access;
    }
    const QFileInfo info(device);
    access.denied = true;
    access.group = info.group();
    access.groupMayReadWrite =
        info.permission(QFileDevice::ReadGroup) && info.permission(QFileDevice::WriteGroup);
#else
    Q_UNUSED(device);
#endif
    return access;
}

QString openFailureDetails(const QString& device, const QStringList& reasons)
{
    QStringList lines;
    lines << QStringLiteral("デバイス: %1").arg(device);
    const QString devicePrefix = device + QStringLiteral(": ");
    for (QString reason : reasons) {
        // The device is named once, above.
        if (reason.startsWith(devicePrefix)) {
            reason.remove(0, devicePrefix.size());
        }
        lines << QStringLiteral("理由: %1").arg(reason);
    }

    const PortAccess access = portAccess(device);
    if (access.denied) {
        lines << QString();
        if (access.groupMayReadWrite && !access.group.isEmpty()) {
            lines << QStringLiteral("このデバイスを使うには、グループ「%1」に参加してください"
                                    "（例: sudo usermod -aG %1 %2）。")
                         .arg(access.group, userName());
            lines << QStringLiteral("参加した後、一度ログアウトしてから再度ログインすると"
                                    "使えるようになります。");
        } else {
            lines << QStringLiteral(
                "このユーザーには、このデバイスを読み書きする権限がありません。");
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace mirelo
