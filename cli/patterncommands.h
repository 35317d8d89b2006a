#pragma once

#include "commandline.h"

#include <QByteArray>

#include <optional>

namespace mirelo::cli {

class Output;

// The file's pattern, or none after the failure has been reported.
std::optional<PatternBytes> readPatternOrReport(const PatternFileName& file, Output& out);

// The pattern as a table: a line per step, the step number and then mode and time of each LED.
QByteArray patternTableText(const PatternBytes& pattern);

// `show FILE` and `convert IN OUT`; each returns the exit status.
int showPattern(const PatternFileName& file, Output& out);
int convertPattern(const PatternFileName& in, const PatternFileName& to, Output& out);

} // namespace mirelo::cli
