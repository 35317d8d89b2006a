#include "recentfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace mirelo {

namespace {

QString settingsKey()
{
    return QStringLiteral("Settings/") + QLatin1String(recentFilesKey);
}

// One spelling a file: the same name with "//" or "/./" in it is the same entry.
QString entryFor(const QString& fileName)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(fileName).absoluteFilePath()));
}

void store(const QStringList& names)
{
    QSettings settings;
    if (names.isEmpty()) {
        settings.remove(settingsKey());
    } else {
        settings.setValue(settingsKey(), names);
    }
}

} // namespace

QStringList recentFiles()
{
    // A single name reads as a text, a list as a list; anything else (a number, a map written
    // by hand) as no list.
    const QVariant value = QSettings().value(settingsKey());
    QStringList stored;
    if (value.typeId() == QMetaType::QStringList) {
        stored = value.toStringList();
    } else if (value.typeId() == QMetaType::QString) {
        stored = QStringList{value.toString()};
    } else if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant& each : value.toList()) {
            if (each.typeId() == QMetaType::QString) {
                stored << each.toString();
            }
        }
    }
    QStringList names;
    for (const QString& name : stored) {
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
    names.removeAll(entry);
    names.prepend(entry);
    store(names.mid(0, recentFileLimit));
}

void removeRecentFile(const QString& fileName)
{
    QStringList names = recentFiles();
    if (names.removeAll(entryFor(fileName)) > 0) {
        store(names);
    }
}

void clearRecentFiles()
{
    store({});
}

} // namespace mirelo
