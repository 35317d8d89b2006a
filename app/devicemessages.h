#pragma once

#include "exchangeoutcome.h"

#include <QString>

namespace mirelo {

// The editor's message panel text for an exchange as it ended: "ﾌｧｰﾑｳｴｱ:" and the kit's text
// after a firmware query that succeeded, the exchange's own failure text after a failure of any
// kind, and nothing after the other exchanges that succeeded. The main window shows it (a read,
// write or restore command then puts its own summary in its place).
QString messagePanelText(const ExchangeOutcome& outcome);

// The result box of a read, write or restore whose exchange failed: the command's failure
// message, then where the exchange stopped (the step and LED of the pattern byte it stopped at,
// or a read's end mark) and why, and after a write or restore that the kit now holds a pattern
// written only in part.
QString failedExchangeMessage(const ExchangeOutcome& outcome);

} // namespace mirelo
