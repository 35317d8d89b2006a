/*
 * Resolves COM numbers to device paths on each call, caching nothing, so a variable set by
 * mapPortForThisRun() takes effect at once in PortMapping objects that already exist.
 */
#include "portmapping.h"


namespace mirelo {

namespace {

QByteArray variableName(int n)
{
    return "MIRELO_COM" + QByteArray::number(n);
}

} // namespace

bool portsCanBeMapped()
{
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
}

void mapPortForThisRun(int n, const QString& device)
{
    if (!portsCanBeMapped() || n < 1 || n > 4 || device.isEmpty()) {
        return;
    }
    qputenv(variableName(n).constData(), device.toLocal8Bit());
}

QString PortMapping::devicePath(int n) const
{
    const QString name = QStringLiteral("COM%1").arg(n);
#ifdef Q_OS_WIN
    return name;
#else
    if (const QString fromEnv = qEnvironmentVariable(variableName(n).constData());
        !fromEnv.isEmpty()) {
        return fromEnv;
    }
    if (const QString remembered = m_remembered.value(n); !remembered.isEmpty()) {
        return remembered;
    }
    // COM numbers count from 1 and ttyUSB nodes from 0, so COM1 falls back to /dev/ttyUSB0.
    return QStringLiteral("/dev/ttyUSB%1").arg(n - 1);
#endif
}

} // namespace mirelo
