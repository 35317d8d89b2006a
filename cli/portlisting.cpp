#include "portlisting.h"

#include "exitstatus.h"
#include "output.h"
#include "serialadapters.h"
#include "serialline.h"

#include <QJsonObject>
#include <QSerialPortInfo>

namespace mirelo::cli {

namespace {

// Qt gives an empty string for a detail it does not know; null tells a JSON reader the same.
QJsonValue textOrNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// Four lower-case hexadecimal digits, padded with zeros: 0x4A1 becomes "04a1".
QString hex4(quint16 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

} // namespace

int listPorts(const PortMapping& mapping, Output& out)
{
    const QList<QSerialPortInfo> listed = QSerialPortInfo::availablePorts();
    QByteArray table;
    for (int n = 1; n <= 4; ++n) {
        const QString name = QStringLiteral("COM%1").arg(n);
        const QString device = mapping.devicePath(n);
        const bool present = devicePresent(device);
        if (out.json()) {
            out.result({}, {{QStringLiteral("port"), name},
                            {QStringLiteral("device"), device},
                            {QStringLiteral("present"), present}});
        } else {
            table += QStringLiteral("%1  %2  %3\n")
                         .arg(name, device,
                              present ? QStringLiteral("present") : QStringLiteral("not present"))
                         .toUtf8();
        }
    }
    if (!out.json()) {
        table += listed.isEmpty() ? "\nSerial devices the system lists: none\n"
                                  : "\nSerial devices the system lists:\n";
    }
    for (const QSerialPortInfo& info : listed) {
        const bool usb = info.hasVendorIdentifier() && info.hasProductIdentifier();
        if (out.json()) {
            out.result({}, {{QStringLiteral("device"), info.systemLocation()},
                            {QStringLiteral("description"), textOrNull(info.description())},
                            {QStringLiteral("manufacturer"), textOrNull(info.manufacturer())},
                            {QStringLiteral("serialNumber"), textOrNull(info.serialNumber())},
                            {QStringLiteral("vendorId"),
                             usb ? QJsonValue(hex4(info.vendorIdentifier())) : QJsonValue()},
                            {QStringLiteral("productId"),
                             usb ? QJsonValue(hex4(info.productIdentifier())) : QJsonValue()}});
            continue;
        }
        QStringList details;
        for (const QString& detail : {info.description(), info.manufacturer()}) {
            if (!detail.isEmpty()) {
                details.append(printableDeviceText(detail));
            }
        }
        if (!info.serialNumber().isEmpty()) {
            details.append(
                QStringLiteral("serial number %1").arg(printableDeviceText(info.serialNumber())));
        }
        if (usb) {
            details.append(QStringLiteral("USB %1:%2")
                               .arg(hex4(info.vendorIdentifier()), hex4(info.productIdentifier())));
        }
        table +=
            QStringLiteral("  %1%2\n")
                .arg(printableDeviceText(info.systemLocation()),
                     details.isEmpty() ? QString()
                                       : QStringLiteral("  ") + details.join(QStringLiteral(", ")))
                .toUtf8();
    }
    if (!out.json()) {
        out.data(table);
    }
    return exitSuccess;
}

} // namespace mirelo::cli
