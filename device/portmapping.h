#pragma once

#include <QMap>
#include <QString>

namespace mirelo {

// Which device a COM number stands for is a setting of this machine: on Windows the COM number
// is the system's own name of the port; elsewhere the environment variable MIRELO_COMn, else the
// device the settings remember for COMn (given by the front end, which reads the settings),
// else /dev/ttyUSB(n-1). A kit found on a device no COM number stands for is given one here.
class PortMapping
{
public:
    // Nothing remembered: the environment and the defaults alone.
    PortMapping() = default;
    // `remembered`: COM number to device, as the settings' section "Ports" holds them.
    explicit PortMapping(QMap<int, QString> remembered)
        : m_remembered(std::move(remembered))
    {
    }

    // The device behind port number n.
    QString devicePath(int n) const;

private:
    QMap<int, QString> m_remembered;
};

// Whether a COM number can be made to stand for another device. On Windows the COM numbers are
// the system's own names of the ports.
bool portsCanBeMapped();

// From now until the program ends, COMn stands for `device`, whatever the environment or the
// settings said: the program's own MIRELO_COMn, which every mapping reads first.
void mapPortForThisRun(int n, const QString& device);

} // namespace mirelo
