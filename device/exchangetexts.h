#pragma once

#include "exchangeoutcome.h"

#include <QString>

namespace mirelo {

// The editor's message panel text for an exchange as it ended: "ﾌｧｰﾑｳｴｱ:" and the kit's text
// after a firmware query that succeeded, the exchange's own failure text after a failure of any
// kind, and nothing after the other exchanges that succeeded. The main window shows it (a read,
// write or restore command then puts its own summary in its place); mirelo-cli passes it on in
// its --json results, so both say the same.
QString messagePanelText(const ExchangeOutcome& outcome);

} // namespace mirelo
