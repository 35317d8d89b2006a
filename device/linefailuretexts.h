#pragma once

#include "linefailure.h"

#include <QString>

namespace mirelo {

// The window's words for what went wrong on a serial line: the port dialog's details and its
// search for kits, and the device commands' result boxes. What the system says is passed on in
// its own words.

// What failed and why, with the kind of failure Qt reported and, for an open that was refused,
// what the system's answer means, in brackets after it: for a details pane, which names the
// device itself ("Permission denied (PermissionError; the device is open to the group ...)").
QString lineFailureDetails(const LineFailure& failure);

// The same without the brackets, for a line that names the device itself.
QString lineFailureReason(const LineFailure& failure);

} // namespace mirelo
