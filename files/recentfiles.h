#pragma once

#include <QString>
#include <QStringList>

namespace mirelo {

// The files last opened or saved, newest first, for the File menu's "最近使ったファイル(&R)";
// kept in the per-user settings store as one list under "RECENT_FILES" in the section
// "Settings". The store can be edited by hand and outlives the files it names, so what is read
// from it is taken only as far as it is a list of absolute names: at most recentFileLimit, no
// name twice, anything else left out.
inline constexpr int recentFileLimit = 8;

QStringList recentFiles();
// `fileName` to the front of the list (from wherever it stood), the oldest dropped beyond the
// limit. A relative name is taken from the current folder, as Open and Save do.
void addRecentFile(const QString& fileName);
void removeRecentFile(const QString& fileName);
void clearRecentFiles();

} // namespace mirelo
