#include "portmapping.h"

#include <QSettings>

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

bool rememberPortMapping(int n, const QString& device)
{
    if (!portsCanBeMapped() || n < 1 || n > 4 || device.isEmpty()) {
        return false;
    }
    QSettings settings;
    settings.beginGroup(QStringLiteral("Ports"));
    settings.setValue(QStringLiteral("COM%1").arg(n), device);
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace mirelo
