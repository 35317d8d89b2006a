#pragma once

#include <QString>

namespace mirelo {

// The named LED modes 0 to 5; 6 and 7 can occur in data but have no name.
inline constexpr int namedModeCount = 6;

// The entry of a mode list ("0 - all off" ...) and the legend's caption ("0 : 消灯モード" ...)
// of a named mode; an empty text for any other number.
QString ledModeListText(int mode);
QString ledModeLegendText(int mode);

} // namespace mirelo
