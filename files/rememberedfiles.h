#pragma once

#include <QString>

namespace mirelo {

// The two file names the program remembers between runs, in the per-user settings store
// (native format, organisation and application "Mirelo", section "Settings"). Each holds the
// whole name of the file last opened or saved, folder included.
inline constexpr char openDirKey[] = "OPEN_DIR";
inline constexpr char saveDirKey[] = "SAVE_DIR";

// The remembered name under `key`; empty when there is none.
QString rememberedFileName(const char* key);
void rememberFileName(const char* key, const QString& fileName);

// The folder a file dialog opens in for a remembered name. The name comes from the settings
// store, which outlives the files it names and can be edited by hand, so it is taken only as a
// hint: its folder when that folder still exists (or the name itself when it names a folder),
// otherwise the user's home folder.
QString dialogFolderFor(const QString& rememberedName);

} // namespace mirelo
