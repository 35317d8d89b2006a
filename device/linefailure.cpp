/*
 * Looks up a port error's name in Qt's meta-object data, empty for an unknown value.
 */
#include "linefailure.h"

#include <QMetaEnum>

namespace mirelo {

QString LineFailure::errorName() const
{
    return QString::fromLatin1(
        QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(error));
}

} // namespace mirelo
