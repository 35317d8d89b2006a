#pragma once

#include "shell/appstate.h"

namespace mirelo {

class StatusSink;

// Slots 0 to 511 to 0x1F (mode 0, time 1); slot 512 is left alone.
void ClearPatternTable(PatternTableBytes& table, StatusSink& status);

} // namespace mirelo
