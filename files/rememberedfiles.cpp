#include "rememberedfiles.h"

#include <QDir>
#include <QFileInfo>

namespace mirelo {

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
