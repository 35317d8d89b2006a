#pragma once

#include "commandline.h"

#include <QByteArray>

#include <optional>

namespace mirelo::cli {

class Output;

// The file's pattern, or none after the failure has been reported. A damaged ".eep" is a
// failure too, unless `lenient`: then it is read as the editor reads it, with a warning.
std::optional<PatternBytes> readPatternOrReport(const PatternFileName& file, bool lenient,
                                                Output& out);

// The pattern as a table: a line per step, the step number and then mode and time of each LED.
QByteArray patternTableText(const PatternBytes& pattern);

// `show FILE` and `convert IN OUT`; each returns the exit status.
int showPattern(const PatternFileName& file, bool lenient, Output& out);
int convertPattern(const PatternFileName& in, const PatternFileName& to, bool lenient, Output& out);

} // namespace mirelo::cli
