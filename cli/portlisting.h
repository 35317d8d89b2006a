#pragma once

#include "portmapping.h"

namespace mirelo::cli {

class Output;

// `ports`: COM1 to COM4 with the device the editor would open for each and whether it is there,
// then the serial devices the system lists. Returns the exit status.
int listPorts(const PortMapping& mapping, Output& out);

} // namespace mirelo::cli
