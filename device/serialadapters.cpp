/*
 * Lists the serial adapters Qt reports and matches them to the devices behind COM numbers. Qt's
 * port records become SerialAdapter values, from the USB ports or from the devices an environment
 * variable names. portDevice() then joins such a list with a PortMapping, comparing names through
 * sameDevice(). Two helpers turn adapter data into display text.
 */
#include "serialadapters.h"

#include "serialline.h"

#include <QFileInfo>
#include <QSerialPortInfo>

namespace mirelo {

namespace {

SerialAdapter adapterOf(const QSerialPortInfo& info)
{
    SerialAdapter adapter;
#ifdef Q_OS_WIN
    adapter.device = info.portName();
#else
    adapter.device = info.systemLocation();
#endif
    adapter.description = info.description();
    adapter.manufacturer = info.manufacturer();
    adapter.serialNumber = info.serialNumber();
    adapter.hasUsbIds = info.hasVendorIdentifier() && info.hasProductIdentifier();
    if (adapter.hasUsbIds) {
        adapter.vendorId = info.vendorIdentifier();
        adapter.productId = info.productIdentifier();
    }
    return adapter;
}

// Resolves symbolic links, so a /dev/serial/by-id link equals the node it points to.
// canonicalFilePath() is empty for a path that does not exist; the name then stands for itself.
QString identity(const QString& device)
{
    const QString canonical = QFileInfo(device).canonicalFilePath();
    return canonical.isEmpty() ? device : canonical;
}

} // namespace

// An unset variable gives nullopt, but one holding only commas or blanks gives an empty list,
// which makes listSerialAdapters() return no adapters instead of the USB ones.
std::optional<QStringList> probeDevicesFromEnvironment()
{
    if (!qEnvironmentVariableIsSet("MIRELO_PROBE_DEVICES")) {
        return std::nullopt;
    }
    QStringList devices;
    const QStringList named =
        qEnvironmentVariable("MIRELO_PROBE_DEVICES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& entry : named) {
        if (const QString device = entry.trimmed(); !device.isEmpty()) {
            devices << device;
        }
    }
    return devices;
}

QList<SerialAdapter> listSerialAdapters()
{
    const QList<QSerialPortInfo> listed = QSerialPortInfo::availablePorts();
    QList<SerialAdapter> adapters;
    if (const std::optional<QStringList> named = probeDevicesFromEnvironment()) {
        for (const QString& device : *named) {
            // A named device that Qt does not list is still returned, with its name alone.
            SerialAdapter adapter{device, {}, {}, {}, false, 0, 0};
            for (const QSerialPortInfo& info : listed) {
                if (sameDevice(adapterOf(info).device, device)) {
                    adapter = adapterOf(info);
                    // Keeps the spelling from the variable, which may be a link to the listed
                    // node.
                    adapter.device = device;
                    break;
                }
            }
            adapters.append(adapter);
        }
        return adapters;
    }
    for (const QSerialPortInfo& info : listed) {
        SerialAdapter adapter = adapterOf(info);
        // Ports without both USB ids, such as built-in ones, appear only when the variable names
        // them.
        if (adapter.hasUsbIds) {
            adapters.append(adapter);
        }
    }
    return adapters;
}

bool devicePresent(const QString& device)
{
#ifdef Q_OS_WIN
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (info.portName().compare(device, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
#else
    return QFileInfo::exists(device);
#endif
}

bool sameDevice(const QString& a, const QString& b)
{
#ifdef Q_OS_WIN
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b || identity(a) == identity(b);
#endif
}

PortDevice portDevice(const PortMapping& mapping, int n, const QList<SerialAdapter>& adapters)
{
    PortDevice port;
    port.portNumber = n;
    port.device = mapping.devicePath(n);
    port.present = devicePresent(port.device);
    port.adapter.device = port.device;
    if (port.present) {
        for (const SerialAdapter& adapter : adapters) {
            if (sameDevice(adapter.device, port.device)) {
                port.adapter = adapter;
                port.adapter.device = port.device;
                break;
            }
        }
    }
    return port;
}

// Cuts the text to 80 UTF-16 units and replaces control and format characters, so a line break
// becomes "?".
QString printableDeviceText(const QString& text)
{
    constexpr qsizetype longest = 80;
    QString safe = text.left(longest);
    for (QChar& c : safe) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            c = u'?';
        }
    }
    return safe;
}

QString usbIdText(const SerialAdapter& adapter)
{
    if (!adapter.hasUsbIds) {
        return {};
    }
    // Each id is padded to four hex digits: 0x403 and 0x6001 give "0403:6001".
    return QStringLiteral("%1:%2")
        .arg(adapter.vendorId, 4, 16, QLatin1Char('0'))
        .arg(adapter.productId, 4, 16, QLatin1Char('0'));
}

} // namespace mirelo
