#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirelo::test {

// Puts something in the place of the file `path` that no program may read as one: "fifo", a
// named pipe (an open for reading would wait for ever for a writer); "folder", a folder with
// something in it; "huge", a sparse file of 2 GB. Whether that worked.
inline bool plantNoFile(const QString& path, const QString& kind)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("fifo")) {
        return ::mkfifo(name.constData(), 0600) == 0;
    }
    if (kind == QLatin1String("folder")) {
        return QDir().mkpath(path + QStringLiteral("/inside"));
    }
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0) {
        return false;
    }
    const bool sized = ::ftruncate(fd, off_t(2) * 1024 * 1024 * 1024) == 0;
    ::close(fd);
    return sized;
}

} // namespace mirelo::test
