#pragma once

#include "pattern.h"

#include <QString>

namespace mirelo {

// The entry of a mode list ("0 - all off" ...) and the legend's caption ("0 : 消灯モード" ...)
// of a named mode; an empty text for any other number.
QString ledModeListText(int mode);
QString ledModeLegendText(int mode);

} // namespace mirelo
