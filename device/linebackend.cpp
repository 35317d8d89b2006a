#include "linebackend.h"

#include <cerrno>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <unistd.h>
#endif

namespace mirelo {

LineBackend::~LineBackend() = default;

SerialPortBackend::SerialPortBackend(QObject* parent)
    : LineBackend(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &LineBackend::readyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if ((error == QSerialPort::ResourceError || error == QSerialPort::ReadError) &&
            deviceStillThere()) {
            // The system announced input that was discarded before the port came to read it;
            // the read then finds nothing, which Qt counts as a lost device (a resource error,
            // or on a terminal that returns nothing rather than "try again", a read error) and
            // may stop reading. A device that streams meets this whenever an exchange discards
            // its input. The device is there: read on.
            m_port.clearError();
            m_port.setReadBufferSize(inputLimit);
            return;
        }
        emit errorOccurred(error);
    });
}

bool SerialPortBackend::deviceStillThere() const
{
#ifdef Q_OS_UNIX
    pollfd device{static_cast<int>(m_port.handle()), POLLIN, 0};
    return m_port.isOpen() && ::poll(&device, 1, 0) >= 0 &&
           (device.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
#else
    return false;
#endif
}

SerialPortBackend::~SerialPortBackend()
{
    // Silently: nobody listens any more.
    m_port.disconnect(this);
    m_port.close();
}

bool SerialPortBackend::open(const QString& device, const LineSettings& settings)
{
    clearError();
    m_port.setPortName(device);
    m_port.setBaudRate(settings.baud);
    m_port.setParity(settings.parity);
    m_port.setDataBits(settings.dataBits);
    m_port.setStopBits(settings.stopBits);
    m_port.setFlowControl(settings.flowControl);
    // A full buffer switches the port's read notifier off until the input is read or
    // discarded: the system holds the rest back.
    m_port.setReadBufferSize(inputLimit);
    return m_port.open(QIODevice::ReadWrite);
}

void SerialPortBackend::close()
{
    m_port.close();
}

bool SerialPortBackend::apply(const LineSettings& settings)
{
    return m_port.setBaudRate(settings.baud) && m_port.setParity(settings.parity) &&
           m_port.setDataBits(settings.dataBits) && m_port.setStopBits(settings.stopBits) &&
           m_port.setFlowControl(settings.flowControl);
}

void SerialPortBackend::setRequestToSend(bool enable)
{
    // A pseudo-terminal has no modem lines and says so ("Inappropriate ioctl for device"); the
    // line works all the same, so the refusal is not passed on.
    m_port.setRequestToSend(enable);
    m_port.clearError();
}

qint64 SerialPortBackend::read(char* data, qint64 maxSize)
{
    const qint64 n = m_port.read(data, maxSize);
    // A read that the buffer alone satisfies leaves a notifier switched off by a full buffer
    // off; setting the size again switches it back on.
    m_port.setReadBufferSize(inputLimit);
    return n;
}

void SerialPortBackend::clearInput()
{
    m_port.clear(QSerialPort::Input);
    m_port.setReadBufferSize(inputLimit);
}

bool SerialPortBackend::write(const char* data, qint64 size)
{
    qint64 sent = 0;
#ifdef Q_OS_UNIX
    // Straight to the device when nothing waits before these bytes. Going through the port's
    // own buffer switches a write notifier on and off again for every byte, two extra turns of
    // the event loop per byte of a write exchange that show on a paced line. What the device
    // does not take at once goes the buffered way below, behind what was sent.
    if (m_port.bytesToWrite() == 0) {
        while (sent < size) {
            const ssize_t n = ::write(static_cast<int>(m_port.handle()), data + sent,
                                      static_cast<size_t>(size - sent));
            if (n > 0) {
                sent += n;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                m_error = QSerialPort::WriteError;
                m_errorString = qt_error_string(errno);
                return false;
            } else {
                break;
            }
        }
    }
#endif
    if (sent < size) {
        const qint64 rest = size - sent;
        if (m_port.write(data + sent, rest) != rest) {
            m_error = m_port.error();
            m_errorString = m_port.errorString();
            return false;
        }
        // Hand the bytes to the system now rather than on the next turn of the event loop, so
        // that a reply's wait starts when the byte has really left.
        m_port.flush();
    }
    return true;
}

QSerialPort::SerialPortError SerialPortBackend::error() const
{
    return m_error != QSerialPort::NoError ? m_error : m_port.error();
}

QString SerialPortBackend::errorString() const
{
    return m_error != QSerialPort::NoError ? m_errorString : m_port.errorString();
}

void SerialPortBackend::clearError()
{
    m_error = QSerialPort::NoError;
    m_errorString.clear();
    m_port.clearError();
}

} // namespace mirelo
