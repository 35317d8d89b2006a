#pragma once

#include <QString>

namespace mirelo::cli {

// A port as the user named it on the command line.
struct KitPort
{
    // "COM1" to "COM4", or the device's path (a relative one made whole).
    QString name;
    // The device behind it: the editor's mapping for COMn, the name itself otherwise.
    QString device;
    // 1 to 4 for COMn (Windows: any COMn); 0 for a device named by its path.
    int number = 0;

    // "COM1 (/dev/ttyUSB0)", or the device alone when it was named directly.
    QString label() const
    {
        return name == device ? device : QStringLiteral("%1 (%2)").arg(name, device);
    }
};

} // namespace mirelo::cli
