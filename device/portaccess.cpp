/*
 * Asks the system whether the user may read and write a device, and looks up the owning group only
 * after a refusal.
 */
#include "portaccess.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace mirelo {

PortAccess portAccess(const QString& device)
{
    PortAccess access;
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(device);
    if (::access(path.constData(), R_OK | W_OK) == 0) {
        access.mayReadWrite = true;
        return access;
    }
    // Other errors, such as ENOENT for an unplugged adapter, leave both flags false: neither
    // allowed nor denied.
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

} // namespace mirelo
