#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>

namespace mirelo {

// How the line is set up. What a default one holds is the kit's line: 19200 baud, no parity,
// 8 data bits, 1 stop bit, no flow control, RTS asserted.
struct LineSettings
{
    qint32 baud = 19200;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;
    // Asserted while the port is open, unless hardware flow control drives the line itself.
    bool requestToSend = true;

    bool operator==(const LineSettings&) const = default;
};

// The port under SerialLine: bytes in and out of one device and what went wrong. The program
// runs it over a QSerialPort (SerialPortBackend); a fuzz target or a test can put a line of its
// own making underneath the real SerialLine and KitProtocol.
//
// Input is bounded: at most inputLimit bytes wait in the program at any time. Once that many
// wait the backend stops reading, so a device that talks without being asked is held back by
// the system (its buffers fill and the line's flow control applies) instead of being read and
// thrown away at full speed; reading or discarding the input lets more in.
class LineBackend : public QObject
{
    Q_OBJECT
public:
    // Far above the 257 bytes of the longest reply.
    static constexpr qint64 inputLimit = 512;

    using QObject::QObject;
    ~LineBackend() override;

    // Opens `device` with `settings` (all but the RTS line, which setRequestToSend() asserts);
    // on failure error() and errorString() say why.
    virtual bool open(const QString& device, const LineSettings& settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Applies new settings to the open port, RTS aside.
    virtual bool apply(const LineSettings& settings) = 0;
    // A refusal (a device without modem lines) is not reported.
    virtual void setRequestToSend(bool enable) = 0;

    virtual qint64 bytesAvailable() const = 0;
    // Up to `maxSize` waiting bytes into `data`; the number taken.
    virtual qint64 read(char* data, qint64 maxSize) = 0;
    // Drops the waiting bytes, those the system holds included.
    virtual void clearInput() = 0;
    // Sends all `size` bytes or fails with error() and errorString() set.
    virtual bool write(const char* data, qint64 size) = 0;

    virtual QSerialPort::SerialPortError error() const = 0;
    virtual QString errorString() const = 0;
    virtual void clearError() = 0;

signals:
    void readyRead();
    void errorOccurred(QSerialPort::SerialPortError error);
};

// The real port.
class SerialPortBackend : public LineBackend
{
    Q_OBJECT
public:
    explicit SerialPortBackend(QObject* parent = nullptr);
    ~SerialPortBackend() override;

    bool open(const QString& device, const LineSettings& settings) override;
    void close() override;
    bool isOpen() const override { return m_port.isOpen(); }
    bool apply(const LineSettings& settings) override;
    void setRequestToSend(bool enable) override;
    qint64 bytesAvailable() const override { return m_port.bytesAvailable(); }
    qint64 read(char* data, qint64 maxSize) override;
    void clearInput() override;
    bool write(const char* data, qint64 size) override;
    QSerialPort::SerialPortError error() const override;
    QString errorString() const override;
    void clearError() override;

private:
    // The open device has not hung up or failed.
    bool deviceStillThere() const;

    QSerialPort m_port;
    // A failure of a write that went straight to the device, past the port.
    QSerialPort::SerialPortError m_error = QSerialPort::NoError;
    QString m_errorString;
};

} // namespace mirelo
