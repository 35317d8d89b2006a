#include "rememberedfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace mirelo {

namespace {

QString settingsKey(const char* key)
{
    return QStringLiteral("Settings/") + QLatin1String(key);
}

} // namespace

QString rememberedFileName(const char* key)
{
    // A value of another type (a list, say, written by hand) reads as no name at all.
    const QVariant value = QSettings().value(settingsKey(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

void rememberFileName(const char* key, const QString& fileName)
{
    QSettings().setValue(settingsKey(key), fileName);
}

QString dialogFolderFor(const QString& rememberedName)
{
    // A relative name would be taken from the current folder, which is the program's own.
    const QFileInfo remembered(rememberedName);
    if (!rememberedName.isEmpty() && remembered.isAbsolute()) {
        if (remembered.isDir()) {
            return remembered.absoluteFilePath();
        }
        const QFileInfo folder(remembered.absolutePath());
        if (folder.isDir()) {
            return folder.absoluteFilePath();
        }
    }
    return QDir::homePath();
}

} // namespace mirelo
