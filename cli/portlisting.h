#pragma once

namespace mirelo::cli {

class Output;

// `ports`: COM1 to COM4 with the device the editor would open for each and whether it is there,
// then the serial devices the system lists. Returns the exit status.
int listPorts(Output& out);

} // namespace mirelo::cli
