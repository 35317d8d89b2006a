/*
 * Puts a line failure into translated words at two levels: a bare reason, and that reason with
 * Qt's error name and, for a refused open, what is known of who holds or may use the device. The
 * detailed text is built around the short one, so a reworded reason shows in both. Neither
 * function keeps state; the failure passed in decides the text.
 */
#include "linefailuretexts.h"

#include <QCoreApplication>

namespace mirelo {

QString lineFailureReason(const LineFailure& failure)
{
    using Kind = LineFailure::Kind;
    // Without a default label, a compiler that checks enum switches can report a kind added later.
    switch (failure.kind) {
    case Kind::None:
        break;
    case Kind::InvalidPortNumber:
        return QCoreApplication::translate("mirelo::LineFailureTexts", "invalid port number %1")
            .arg(failure.portNumber);
    case Kind::PortNumberWhileOpen:
        return QCoreApplication::translate("mirelo::LineFailureTexts",
                                           "the port number cannot change while the port is open");
    case Kind::DeviceWhileOpen:
        return QCoreApplication::translate("mirelo::LineFailureTexts",
                                           "the device cannot change while the port is open");
    // The system's own words, passed on as they stand; empty when it gave none.
    case Kind::OpenRefused:
    case Kind::WriteFailed:
        return failure.systemReason;
    case Kind::SettingsRefused:
        return QCoreApplication::translate("mirelo::LineFailureTexts",
                                           "cannot apply the line settings: %1")
            .arg(failure.systemReason);
    case Kind::NotOpen:
        return QCoreApplication::translate("mirelo::LineFailureTexts", "the port is not open");
    case Kind::DeviceLost:
        return QCoreApplication::translate("mirelo::LineFailureTexts",
                                           "the device went away or stopped working");
    case Kind::Closed:
        return QCoreApplication::translate("mirelo::LineFailureTexts", "the port was closed");
    }
    return {};
}

QString lineFailureDetails(const LineFailure& failure)
{
    using Kind = LineFailure::Kind;
    const QString reason = lineFailureReason(failure);
    const QString error = failure.errorName();
    switch (failure.kind) {
    case Kind::OpenRefused:
        // Qt's words join in only where they differ from the system's, so none appear twice:
        // "Device busy" with "Permission denied" gives "Device busy (PermissionError; Permission
        // denied; another program is using the port)".
        if (failure.busy) {
            return failure.portReason != failure.systemReason
                       ? QCoreApplication::translate(
                             "mirelo::LineFailureTexts",
                             "%1 (%2; %3; another program is using the port)")
                             .arg(reason, error, failure.portReason)
                       : QCoreApplication::translate("mirelo::LineFailureTexts",
                                                     "%1 (%2; another program is using the port)")
                             .arg(reason, error);
        }
        // The group is named only if access was denied and a group is known; otherwise the plain
        // form below serves.
        if (failure.access.denied && !failure.access.group.isEmpty()) {
            return QCoreApplication::translate("mirelo::LineFailureTexts",
                                               "%1 (%2; the device is open to the group \"%3\")")
                .arg(reason, error, failure.access.group);
        }
        // Both values go into one arg() call, so a "%2" inside the system's text is not taken for
        // a placeholder.
        return QCoreApplication::translate("mirelo::LineFailureTexts", "%1 (%2)")
            .arg(reason, error);
    case Kind::WriteFailed:
        return failure.error == QSerialPort::WriteError
                   ? QCoreApplication::translate("mirelo::LineFailureTexts", "%1 (%2)")
                         .arg(reason, error)
                   : reason;
    case Kind::DeviceLost:
        return QCoreApplication::translate("mirelo::LineFailureTexts", "%1 (%2)")
            .arg(reason, error);
    // No error name is added here; for None the text stays empty.
    default:
        return reason;
    }
}

} // namespace mirelo
