#pragma once

#include "patternformats.h"

#include <QString>

namespace mirelo::cli {

// Why a file could not be read or written, for a shell user: the file's name first.
QString readFailureText(const QString& name, PatternFormat format, const PatternFileRead& read);
QString saveFailureText(const QString& name, const FileSaveResult& saved);

QString formatName(PatternFormat format);

} // namespace mirelo::cli
