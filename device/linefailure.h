#pragma once

#include "portaccess.h"

#include <QMetaType>
#include <QSerialPort>
#include <QString>

namespace mirelo {

// What went wrong on a serial line, as facts: which step failed, on which device, what the
// system said and, for an open that was refused, who may use the device. Each front end puts it
// in its own words.
struct LineFailure
{
    enum class Kind
    {
        None,
        // setPortNumber() was given a number outside 1 to 255 (`portNumber`).
        InvalidPortNumber,
        // The port number or the device was to change while the port is open.
        PortNumberWhileOpen,
        DeviceWhileOpen,
        // The system would not open `device`.
        OpenRefused,
        // The open port took the line settings badly.
        SettingsRefused,
        // Bytes were to go out while the port is closed.
        NotOpen,
        // Bytes could not be written to the open port.
        WriteFailed,
        // The device went away or stopped working (the adapter pulled out, the kit gone); the
        // port has been closed.
        DeviceLost,
        // The port was closed while an exchange waited on it.
        Closed,
    };

    Kind kind = Kind::None;
    QString device;
    // The kind of failure Qt reported.
    QSerialPort::SerialPortError error = QSerialPort::NoError;
    // The system's own reason ("No such file or directory"), where it gave one. For an open that
    // Qt refused as a permission problem, the system's word for what it was: the device busy
    // (`busy`) or access denied (`access.denied`).
    QString systemReason;
    // OpenRefused: Qt's own words, when systemReason is the system's word in their place.
    QString portReason;
    // InvalidPortNumber: the number asked for.
    int portNumber = 0;
    // OpenRefused as a permission problem although this user may read and write the device:
    // another program holds it (its lock file, or the device's exclusive mode).
    bool busy = false;
    // OpenRefused as a permission problem: who may use the device.
    PortAccess access;

    bool failed() const { return kind != Kind::None; }
    // The failure came before the port was open: the line never got as far as an exchange.
    bool beforeOpen() const
    {
        return kind == Kind::InvalidPortNumber || kind == Kind::PortNumberWhileOpen ||
               kind == Kind::DeviceWhileOpen || kind == Kind::OpenRefused;
    }
    // Qt's name for `error` ("PermissionError"), as the details of a failure give it.
    QString errorName() const;
};

} // namespace mirelo

Q_DECLARE_METATYPE(mirelo::LineFailure)
