#pragma once

#include <QString>

namespace mirelo {

// Moves whatever stands at `path` (a damaged file, a huge one, a folder, a pipe) out of the way,
// to "<stem>-damaged-<date>-<time><suffix>" beside it ("-2", "-3" ... added when that is taken),
// so that it is neither trusted nor met again, and nothing of it is lost. Moved, never copied or
// opened. The new name; empty when it could not be moved.
QString setAsideDamaged(const QString& path, const QString& stem, const QString& suffix);

// Anything under the name, a link that leads nowhere included.
bool standsThere(const QString& path);

} // namespace mirelo
