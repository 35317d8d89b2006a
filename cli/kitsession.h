#pragma once

#include "kitport.h"
#include "patternformats.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace mirelo::cli {

// The kit behind one port, as mirelo-cli talks to it: one exchange at a time, started and then
// left to the event loop. Each session has its own serial line to its own device, so that the
// sessions of several ports run side by side on one event loop, none waiting for another.
//
// This is the one seam between the command-line program and the kit protocol: the commands are
// built from these three exchanges (write is a write and then a read, verify a read and a
// comparison), and the protocol only has to provide them.
class KitSession : public QObject
{
    Q_OBJECT
public:
    enum class Exchange
    {
        // "V": the kit's firmware text.
        FirmwareText,
        // "R": the kit's 256 bytes.
        ReadPattern,
        // "W": 256 bytes into the kit, each acknowledged.
        WritePattern,
    };
    Q_ENUM(Exchange)

    using QObject::QObject;

    // Starts one exchange and returns at once, without emitting anything; progress() follows any
    // number of times and then finished() exactly once, from the event loop. The port opens for
    // the first exchange and stays open until the session is destroyed; the next exchange may be
    // started from a slot connected to finished(). `bytes` is what WritePattern writes.
    virtual void start(Exchange exchange, const PatternBytes& bytes = {}) = 0;

    // After a FirmwareText exchange that finished well: the kit's text, safe to print.
    virtual QString firmwareText() const = 0;
    // After a ReadPattern exchange that finished well: the kit's bytes.
    virtual PatternBytes pattern() const = 0;
    // After an exchange: the text the editor's message panel would show for its end (for a
    // failure, the exchange's own failure text); empty when no exchange ran.
    virtual QString panelText() const = 0;

signals:
    // Bytes received or acknowledged of the exchange's total.
    void progress(int done, int total);
    // `failText` says, for a shell user, what went wrong: the step and the reason (the port is
    // named by the caller).
    void finished(bool ok, const QString& failText);
};

using KitSessionFactory = std::function<std::unique_ptr<KitSession>(const KitPort& port)>;

// Why `device` did not open, for a shell user: the system's reason as SerialLine words it
// (`lineError`), and what to do when the user lacks the rights to the device.
QString cannotOpenText(const QString& device, const QString& lineError);

// The session mirelo-cli uses for a port: the editor's serial line and kit protocol.
std::unique_ptr<KitSession> createKitSession(const KitPort& port);

} // namespace mirelo::cli
