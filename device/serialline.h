#pragma once

#include "linebackend.h"
#include "linefailure.h"
#include "portmapping.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <memory>

namespace mirelo {

// The serial line to the kit: the port number (or a device named directly), the line settings,
// open and close, and bytes in and out, which is all the kit protocol and the port dialog need.
// Every setting can be written while the port is closed and is applied when it opens. Setters
// that can fail return false and leave what went wrong in lastFailure(); they never throw.
//
// While the port is open, bytes arrive into the receive buffer whether or not anyone is waiting
// for them, up to LineBackend::inputLimit (well over the 257 bytes of the longest reply); beyond
// that the line is held back until the input is taken or discarded, so a device that talks
// without being asked costs neither memory nor time.
class SerialLine : public QObject
{
    Q_OBJECT
public:
    // Over the real serial port.
    explicit SerialLine(QObject* parent = nullptr);
    // Over another line (a test's or a fuzz target's), which the line then owns.
    explicit SerialLine(std::unique_ptr<LineBackend> backend, QObject* parent = nullptr);
    ~SerialLine() override;

    // Which device each port number stands for; until one is given, the environment's and the
    // defaults alone.
    const PortMapping& portMapping() const { return m_portMapping; }
    void setPortMapping(const PortMapping& mapping) { m_portMapping = mapping; }

    int portNumber() const { return m_portNumber; }
    // 1 to 255; only while the port is closed.
    bool setPortNumber(int port);
    // The device the line opens: the one named by setDevice(), else the one portNumber() stands
    // for now.
    QString devicePath() const
    {
        return m_namedDevice.isEmpty() ? m_portMapping.devicePath(m_portNumber) : m_namedDevice;
    }
    // Names the device itself, in place of the port number's mapping (a command line naming
    // /dev/ttyACM0, say); an empty name goes back to the mapping. Only while the port is closed.
    bool setDevice(const QString& device);

    const LineSettings& lineSettings() const { return m_settings; }
    // Applied at once when the port is open.
    bool setLineSettings(const LineSettings& settings);

    bool isOpen() const;
    // true opens portNumber()'s device with the settings above and clears whatever input the system
    // kept from before; false closes it. Opening an open port or closing a closed one succeeds
    // and changes nothing. On failure lastFailure() names the device, the kind of failure, the
    // system's reason and, for a permission problem, who may use the device.
    bool setOpen(bool open);

    // The number of received bytes waiting.
    int bytesWaiting() const;
    // Discards the waiting bytes, those the system holds included. Does nothing, without error,
    // on a closed port; always true.
    bool discardInput();

    // Sends the bytes unchanged, nothing added. False when the port is closed or the write fails.
    bool send(const QByteArray& bytes);
    bool send(char byte) { return send(&byte, 1); }
    bool send(const char* bytes, qsizetype size);
    // Every byte waiting, in arrival order; they leave the receive buffer.
    QByteArray takeInput();
    // The same into `into`, which is resized to what was taken and keeps its capacity, so that
    // taking a reply allocates nothing once `into` has room for it.
    qsizetype takeInput(QByteArray& into);

    // The last failure of a setter, an open or the open port.
    const LineFailure& lastFailure() const { return m_lastFailure; }

    // Whether one of the line's signals is being delivered from the port's notifications: a
    // slot that runs a modal loop now would have the port's frames below it, and the port
    // would not be heard from again until the loop ended.
    bool isReporting() const { return m_reporting > 0; }

signals:
    void dataArrived();
    // The open port failed (the device went away, a read or write error). After a read or
    // resource error the port is already closed when this is emitted, and portOpenChanged(false)
    // follows it.
    void portError(const mirelo::LineFailure& failure);
    void portOpenChanged(bool open);

private:
    class Reporting;
    void handleError(QSerialPort::SerialPortError error);
    void handleReadyRead();
    bool applySettings();
    void applyRequestToSend();
    bool fail(const LineFailure& failure);
    // A failure of `kind` on the device in use (the one open, else the one an open would use).
    LineFailure failure(LineFailure::Kind kind, QSerialPort::SerialPortError code,
                        const QString& systemReason = {}) const;
    void closePort();

    std::unique_ptr<LineBackend> m_port;
    int m_portNumber = 1;
    QString m_namedDevice;
    PortMapping m_portMapping;
    LineSettings m_settings;
    bool m_opening = false;
    QString m_device; // the device the port was opened on
    LineFailure m_lastFailure;
    // Signals of the line being delivered, one inside another.
    int m_reporting = 0;
};

// Opens the line, on the port or the device it names, the way the kit is talked to: the kit's
// line settings, whatever input the system kept discarded, then the open. The port dialog and
// mirelo-cli both open it so. Every step is tried even after one failed; the failures of the
// steps that failed, none when the line is open.
QList<LineFailure> openKitLine(SerialLine& line);

} // namespace mirelo
