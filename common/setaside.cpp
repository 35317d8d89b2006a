/*
 * Renames an unusable entry within its own folder, asking standsThere() about each candidate name
 * until one is free.
 */
#include "setaside.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace mirelo {

bool standsThere(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, hence the second test.
    return info.exists() || info.isSymLink();
}

QString setAsideDamaged(const QString& path, const QString& stem, const QString& suffix)
{
    const QFileInfo info(path);
    QDir folder = info.dir();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n <= 100; ++n) {
        const QString name = n == 1 ? QStringLiteral("%1-damaged-%2%3").arg(stem, stamp, suffix)
                                    : QStringLiteral("%1-damaged-%2-%3%4")
                                          .arg(stem, stamp, QString::number(n), suffix);
        if (standsThere(folder.filePath(name))) {
            continue;
        }
        // Only the first free name is tried; a failed rename ends the search with an empty result.
        return folder.rename(info.fileName(), name) ? folder.filePath(name) : QString();
    }
    return {};
}

} // namespace mirelo
