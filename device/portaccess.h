#pragma once

#include <QString>

namespace mirelo {

// Whether this user may read and write a serial device, and who may. A port the system refuses
// to open is most often one the user has no rights to: on Linux the devices belong to a group
// (often "dialout") that the user has to join.
struct PortAccess
{
    bool mayReadWrite = false;      // this user may read and write the device
    bool denied = false;            // the system says this user may not read and write it
    QString group;                  // the group that owns the device
    bool groupMayReadWrite = false; // the members of that group may read and write it
};

// Neither allowed nor denied where the system has no such rights (Windows), or when the device
// cannot be looked at (it is not there).
PortAccess portAccess(const QString& device);

} // namespace mirelo
