#pragma once

#include "exchangeoutcome.h"
#include "linefailure.h"

#include <QString>

namespace mirelo::cli {

// mirelo-cli's words for what happened on a line and in an exchange with a kit, for a shell
// user. The port is named by the caller.

// What failed on the line and why, with the kind of failure Qt reported in brackets: "Permission
// denied (PermissionError; the device is open to the group "dialout")".
QString lineFailureText(const LineFailure& failure);

// Why a port did not open, and what to do when the user lacks the rights to the device.
QString cannotOpenText(const LineFailure& failure);

// What went wrong in an exchange that failed: the step, how far it got and why; for a port that
// did not open, cannotOpenText().
QString exchangeFailureText(const ExchangeOutcome& outcome);

// The text the editor's message panel shows as the exchange ends (for a failure, the
// exchange's own failure text), in the editor's own language; empty when no exchange ran (the
// port did not open), and after a read or write that succeeded.
QString messagePanelText(const ExchangeOutcome& outcome);

// A reply limit of the kit's protocol: "1 s".
QString limitText(int milliseconds);

} // namespace mirelo::cli
