#include "serialline.h"

#include "portaccess.h"

#include <QPointer>

#include <cerrno>

namespace mirelo {

namespace {

// Errors that mean the device is gone or unusable. Qt keeps reporting them, over and over at
// full speed, for as long as the port stays open.
bool isFatal(QSerialPort::SerialPortError code)
{
    return code == QSerialPort::ReadError || code == QSerialPort::ResourceError;
}

// Why an open failed, in the system's words where it has them. Qt reports a port held by another
// program as a permission problem (its lock file, or the device's exclusive mode), so the two are
// told apart by whether we may use the device at all.
LineFailure openFailure(const QString& device, QSerialPort::SerialPortError code,
                        const QString& qtText)
{
    LineFailure failure;
    failure.kind = LineFailure::Kind::OpenRefused;
    failure.device = device;
    failure.error = code;
    failure.systemReason = qtText;
    if (code == QSerialPort::PermissionError) {
        failure.access = portAccess(device);
        if (failure.access.mayReadWrite) {
            failure.busy = true;
            failure.systemReason = qt_error_string(EBUSY);
            failure.portReason = qtText;
        } else if (failure.access.denied) {
            failure.systemReason = qt_error_string(EACCES);
            failure.portReason = qtText;
        }
    }
    return failure;
}

} // namespace

// Counts a signal of the line's while it is delivered. A slot may destroy the line.
class SerialLine::Reporting
{
public:
    explicit Reporting(SerialLine& line)
        : m_line(&line)
    {
        ++line.m_reporting;
    }
    ~Reporting()
    {
        if (m_line) {
            --m_line->m_reporting;
        }
    }
    Reporting(const Reporting&) = delete;
    Reporting& operator=(const Reporting&) = delete;

private:
    QPointer<SerialLine> m_line;
};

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

bool SerialLine::fail(const LineFailure& failure)
{
    m_lastFailure = failure;
    return false;
}

LineFailure SerialLine::failure(LineFailure::Kind kind, QSerialPort::SerialPortError code,
                                const QString& systemReason) const
{
    LineFailure failure;
    failure.kind = kind;
    failure.device = m_port->isOpen() ? m_device : devicePath();
    failure.error = code;
    failure.systemReason = systemReason;
    return failure;
}

bool SerialLine::setPortNumber(int port)
{
    if (port < 1 || port > 255) {
        LineFailure invalid =
            failure(LineFailure::Kind::InvalidPortNumber, QSerialPort::UnknownError);
        invalid.portNumber = port;
        return fail(invalid);
    }
    if (m_port->isOpen()) {
        return fail(failure(LineFailure::Kind::PortNumberWhileOpen, QSerialPort::UnknownError));
    }
    m_portNumber = port;
    return true;
}

bool SerialLine::setDevice(const QString& device)
{
    if (m_port->isOpen()) {
        return fail(failure(LineFailure::Kind::DeviceWhileOpen, QSerialPort::UnknownError));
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
        const LineFailure refused =
            failure(LineFailure::Kind::SettingsRefused, m_port->error(), m_port->errorString());
        m_port->clearError();
        return fail(refused);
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
        const LineFailure refused = openFailure(device, m_port->error(), m_port->errorString());
        m_port->clearError();
        return fail(refused);
    }
    applyRequestToSend();
    // Bytes the system buffered before the open (from an earlier session or a chatty device)
    // survive it; they belong to nobody.
    m_port->clearInput();
    m_port->clearError();
    m_opening = false;
    m_device = device;
    m_lastFailure = LineFailure{};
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
        return fail(failure(LineFailure::Kind::NotOpen, QSerialPort::NotOpenError));
    }
    if (!m_port->write(bytes, size)) {
        return fail(
            failure(LineFailure::Kind::WriteFailed, m_port->error(), m_port->errorString()));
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
    const Reporting reporting(*this);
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
    const Reporting reporting(*this);
    // Qt's own text for a lost device repeats whatever errno held last, which is seldom the
    // cause: the kind says it all.
    m_lastFailure = isFatal(error)
                        ? failure(LineFailure::Kind::DeviceLost, error)
                        : failure(LineFailure::Kind::WriteFailed, error, m_port->errorString());
    if (!isFatal(error)) {
        emit portError(m_lastFailure);
        return;
    }
    // Closed before anyone hears of it, so that no slot runs with the errors still coming; the
    // failure is told first and the close after it, so that whoever waited on the line learns
    // why it is gone.
    const LineFailure lost = m_lastFailure;
    m_port->close();
    m_port->clearError();
    emit portError(lost);
    emit portOpenChanged(false);
}

QList<LineFailure> openKitLine(SerialLine& line)
{
    QList<LineFailure> errors;
    const auto step = [&](bool ok) {
        if (!ok) {
            errors << line.lastFailure();
        }
    };
    step(line.setLineSettings(LineSettings{}));
    step(line.discardInput());
    step(line.setOpen(true));
    return errors;
}

} // namespace mirelo
