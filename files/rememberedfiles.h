#pragma once

#include <QString>

namespace mirelo {

// The folder a file dialog opens in for a remembered name. The name comes from the settings
// store, which outlives the files it names and can be edited by hand, so it is taken only as a
// hint: its folder when that folder still exists (or the name itself when it names a folder),
// otherwise the user's home folder.
QString dialogFolderFor(const QString& rememberedName);

} // namespace mirelo
