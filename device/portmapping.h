#pragma once

#include <QString>

namespace mirelo {

// Which device a COM number stands for is a setting of this machine (SerialLine::
// devicePathForPort): the environment variable MIRELO_COMn, else the key COMn of the settings'
// [Ports] section, else /dev/ttyUSB(n-1). A kit found on a device no COM number stands for is
// given one here.

// Whether a COM number can be made to stand for another device. On Windows the COM numbers are
// the system's own names of the ports.
bool portsCanBeMapped();

// From now until the program ends, COMn stands for `device`, whatever the environment or the
// settings said: the program's own MIRELO_COMn, which outranks the settings.
void mapPortForThisRun(int n, const QString& device);

// Writes COMn=`device` into the [Ports] section of the per-user settings, so that later runs
// find the kit there too; the rest of the settings are kept as they are. False when the settings
// could not be written.
bool rememberPortMapping(int n, const QString& device);

} // namespace mirelo
