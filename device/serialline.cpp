#include "serialline.h"

#include "portaccess.h"

#include <QMetaEnum>

#include <cerrno>

namespace mirelo {

namespace {

QString errorName(QSerialPort::SerialPortError code)
{
    return QString::fromLatin1(
        QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(code));
}

// Errors that mean the device is gone or unusable. Qt keeps reporting them, over and over at
// full speed, for as long as the port stays open.
bool isFatal(QSerialPort::SerialPortError code)
{
    return code == QSerialPort::ReadError || code == QSerialPort::ResourceError;
}

// Why an open failed, in the system's words where it has them. Qt reports a port held by another
// program as a permission problem (its lock file, or the device's exclusive mode), so the two are
// told apart by whether we may use the device at all.
QString openFailureText(const QString& device, QSerialPort::SerialPortError code,
                        const QString& qtText)
{
    QString reason = qtText;
    QString note;
    if (code == QSerialPort::PermissionError) {
        const PortAccess access = portAccess(device);
        if (access.mayReadWrite) {
            reason = qt_error_string(EBUSY);
            if (qtText != reason) {
                note = QStringLiteral("; ") + qtText;
            }
            note += QStringLiteral("; another program is using the port");
        } else if (access.denied) {
            reason = qt_error_string(EACCES);
            if (!access.group.isEmpty()) {
                note = QStringLiteral("; the device is open to the group \"%1\"").arg(access.group);
            }
        }
    }
    return QStringLiteral("%1: %2 (%3%4)").arg(device, reason, errorName(code), note);
}

} // namespace

SerialLine::SerialLine(QObject* parent)
    : SerialLine(std::make_unique<SerialPortBackend>(), parent)
{}

SerialLine::SerialLine(std::unique_ptr<LineBackend> backend, QObject* parent)
    : QObject(parent)
    , m_port(std::move(backend))
{
    connect(m_port.get(), &LineBackend::errorOccurred, this, &SerialLine::handleError);
    connect(m_port.get(), &LineBackend::readyRead, this, &SerialLine::handleReadyRead);
}

SerialLine::~SerialLine()
{
    // Silently: nobody listens any more.
    m_port->disconnect(this);
    m_port->close();
}

bool SerialLine::fail(QSerialPort::SerialPortError code, const QString& text)
{
    m_lastErrorCode = code;
    m_lastError = text;
    return false;
}

bool SerialLine::setPortNumber(int port)
{
    if (port < 1 || port > 255) {
        return fail(QSerialPort::UnknownError, QStringLiteral("invalid port number %1").arg(port));
    }
    if (m_port->isOpen()) {
        return fail(QSerialPort::UnknownError,
                    QStringLiteral("the port number cannot change while the port is open"));
    }
    m_portNumber = port;
    return true;
}

bool SerialLine::setDevice(const QString& device)
{
    if (m_port->isOpen()) {
        return fail(QSerialPort::UnknownError,
                    QStringLiteral("the device cannot change while the port is open"));
    }
    m_namedDevice = device;
    return true;
}

bool SerialLine::setLineSettings(const LineSettings& settings)
{
    m_settings = settings;
    if (!m_port->isOpen()) {
        return true;
    }
    applyRequestToSend();
    return applySettings();
}

void SerialLine::applyRequestToSend()
{
    // With hardware flow control the port drives RTS itself.
    if (m_settings.flowControl != QSerialPort::HardwareControl) {
        m_port->setRequestToSend(m_settings.requestToSend);
    }
}

bool SerialLine::applySettings()
{
    if (!m_port->apply(m_settings)) {
        const QSerialPort::SerialPortError code = m_port->error();
        const QString text = QStringLiteral("%1: cannot apply the line settings: %2")
                                 .arg(m_device, m_port->errorString());
        m_port->clearError();
        return fail(code, text);
    }
    return true;
}

bool SerialLine::isOpen() const
{
    return m_port->isOpen();
}

bool SerialLine::setOpen(bool open)
{
    if (open == m_port->isOpen()) {
        return true;
    }
    if (!open) {
        closePort();
        return true;
    }

    const QString device = devicePath();
    // Errors reported while opening are the open's result, not a failure of an open port.
    m_opening = true;
    const bool opened = m_port->open(device, m_settings);
    if (!opened) {
        m_opening = false;
        const QSerialPort::SerialPortError code = m_port->error();
        const QString text = openFailureText(device, code, m_port->errorString());
        m_port->clearError();
        return fail(code, text);
    }
    applyRequestToSend();
    // Bytes the system buffered before the open (from an earlier session or a chatty device)
    // survive it; they belong to nobody.
    m_port->clearInput();
    m_port->clearError();
    m_opening = false;
    m_device = device;
    m_lastError.clear();
    m_lastErrorCode = QSerialPort::NoError;
    emit portOpenChanged(true);
    return true;
}

void SerialLine::closePort()
{
    if (!m_port->isOpen()) {
        return;
    }
    m_port->close();
    m_port->clearError();
    emit portOpenChanged(false);
}

int SerialLine::bytesWaiting() const
{
    return m_port->isOpen() ? static_cast<int>(m_port->bytesAvailable()) : 0;
}

bool SerialLine::discardInput()
{
    if (m_port->isOpen()) {
        m_port->clearInput();
    }
    return true;
}

bool SerialLine::send(const QByteArray& bytes)
{
    return send(bytes.constData(), bytes.size());
}

bool SerialLine::send(const char* bytes, qsizetype size)
{
    if (!m_port->isOpen()) {
        return fail(QSerialPort::NotOpenError, QStringLiteral("the port is not open"));
    }
    if (!m_port->write(bytes, size)) {
        const QSerialPort::SerialPortError code = m_port->error();
        const QString text = QStringLiteral("%1: %2").arg(m_device, m_port->errorString());
        return fail(code, text);
    }
    return true;
}

QByteArray SerialLine::takeInput()
{
    QByteArray bytes;
    takeInput(bytes);
    return bytes;
}

qsizetype SerialLine::takeInput(QByteArray& into)
{
    if (!m_port->isOpen()) {
        into.resize(0);
        return 0;
    }
    const qint64 wanted = m_port->bytesAvailable();
    into.resize(static_cast<qsizetype>(wanted));
    const qint64 n = wanted > 0 ? m_port->read(into.data(), wanted) : 0;
    into.resize(static_cast<qsizetype>(qMax<qint64>(n, 0)));
    return into.size();
}

void SerialLine::handleReadyRead()
{
    emit dataArrived();
}

void SerialLine::handleError(QSerialPort::SerialPortError error)
{
    // NoError follows every successful setter; the others are either the result of an open in
    // progress or refusals (RTS on a pseudo-terminal) that leave the line working.
    if (error == QSerialPort::NoError || m_opening || !m_port->isOpen()) {
        return;
    }
    if (!isFatal(error) && error != QSerialPort::WriteError) {
        return;
    }
    // Qt's own text for these repeats whatever errno held last, which is seldom the cause.
    const QString text =
        error == QSerialPort::WriteError
            ? QStringLiteral("%1: %2 (%3)").arg(m_device, m_port->errorString(), errorName(error))
            : QStringLiteral("%1: the device went away or stopped working (%2)")
                  .arg(m_device, errorName(error));
    m_lastErrorCode = error;
    m_lastError = text;
    if (!isFatal(error)) {
        emit portError(text);
        return;
    }
    // Closed before anyone hears of it, so that no slot runs with the errors still coming; the
    // failure is told first and the close after it, so that whoever waited on the line learns
    // why it is gone.
    m_port->close();
    m_port->clearError();
    emit portError(text);
    emit portOpenChanged(false);
}

QStringList openKitLine(SerialLine& line)
{
    QStringList errors;
    const auto step = [&](bool ok) {
        if (!ok) {
            errors << line.lastError();
        }
    };
    step(line.setLineSettings(LineSettings{}));
    step(line.discardInput());
    step(line.setOpen(true));
    return errors;
}

} // namespace mirelo
