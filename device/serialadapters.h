#pragma once

#include "portmapping.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace mirelo {

// A serial adapter as the system describes it.
struct SerialAdapter
{
    // What a SerialLine opens: a path such as /dev/ttyUSB0 (on Windows "COM3").
    QString device;
    QString description;
    QString manufacturer;
    QString serialNumber;
    bool hasUsbIds = false;
    quint16 vendorId = 0;
    quint16 productId = 0;
};

// The adapters a kit may be on besides the devices behind COM1 to COM4: the serial devices the
// system lists that are USB serial adapters (with a vendor and a product id), never the
// machine's built-in ports. When the environment variable MIRELO_PROBE_DEVICES is set, the
// devices it names (separated by commas; empty for none) stand in place of the system's list,
// described as far as the system knows them: a user keeps the search to the devices of the
// kits, and a test to its own pseudo-terminals, which the system never lists.
QList<SerialAdapter> listSerialAdapters();

// The devices MIRELO_PROBE_DEVICES names, in its order, when it is set (empty for none).
std::optional<QStringList> probeDevicesFromEnvironment();

// Where the adapters come from: listSerialAdapters() in the program, a list of a test's own.
using SerialAdapterLister = std::function<QList<SerialAdapter>()>;

// The device behind port number `n` as a user can know it: the path the port stands for now,
// whether the device is there, and what the system says about the adapter, if anything.
struct PortDevice
{
    int portNumber = 0;
    QString device;
    bool present = false;
    // Empty but for `device` when the system knows nothing of it.
    SerialAdapter adapter;
};

PortDevice portDevice(const PortMapping& mapping, int n, const QList<SerialAdapter>& adapters);

// Whether the device is there to be opened. The system's list never holds pseudo-terminals, so
// on Linux a device is present when its file is (a link that leads nowhere is not).
bool devicePresent(const QString& device);

// The same device under two names (a COM number's link and the adapter's own path) is one.
bool sameDevice(const QString& a, const QString& b);

// The text of a USB device's own description made safe to show: no control or format
// characters, and at most 80 characters.
QString printableDeviceText(const QString& text);

// "0403:6001", or empty when the system knows no USB ids.
QString usbIdText(const SerialAdapter& adapter);

} // namespace mirelo
