/*
 * Each change to the list is a read, an edit and a write back to the settings. Both adding and
 * removing start from the filtered list, so the next store also clears out entries that reading
 * had skipped.
 */
#include "recentfiles.h"

#include <QDir>
#include <QFileInfo>
#include "settings.h"

namespace mirelo {

namespace {

// One spelling a file: the same name with "//" or "/./" in it is the same entry.
QString entryFor(const QString& fileName)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(fileName).absoluteFilePath()));
}

void store(const QStringList& names)
{
    Settings().setRecentFiles(names);
}

} // namespace

QStringList recentFiles()
{
    QStringList names;
    for (const QString& name : Settings().recentFiles()) {
        if (names.size() == recentFileLimit) {
            break;
        }
        if (name.isEmpty() || !QDir::isAbsolutePath(name) || name.contains(QChar(0))) {
            continue;
        }
        const QString entry = entryFor(name);
        if (!names.contains(entry)) {
            names << entry;
        }
    }
    return names;
}

void addRecentFile(const QString& fileName)
{
    if (fileName.isEmpty()) {
        return;
    }
    const QString entry = entryFor(fileName);
    QStringList names = recentFiles();
    // Taking the name out first keeps it single: with A, B, C stored, adding C gives C, A, B.
    names.removeAll(entry);
    names.prepend(entry);
    store(names.mid(0, recentFileLimit));
}

void removeRecentFile(const QString& fileName)
{
    QStringList names = recentFiles();
    // The settings are written only if the name was in the list.
    if (names.removeAll(entryFor(fileName)) > 0) {
        store(names);
    }
}

void clearRecentFiles()
{
    store({});
}

} // namespace mirelo
