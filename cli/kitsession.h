#pragma once

#include "exchangeoutcome.h"
#include "kitport.h"
#include "kitprotocol.h"
#include "serialline.h"

#include <QObject>

namespace mirelo::cli {

// The kit behind one port, as mirelo-cli talks to it: one exchange at a time, started and then
// left to the event loop. Each session has its own serial line to its own device, opened the
// way the port dialog opens it, so that the sessions of several ports run side by side on one
// event loop, none waiting for another.
class KitSession : public QObject
{
    Q_OBJECT
public:
    explicit KitSession(const KitPort& port, QObject* parent = nullptr);

    // Starts `exchange` (`bytes` are what a write writes) and returns at once, without emitting
    // anything; progress() follows any number of times and then finished() exactly once, from
    // the event loop. The port opens for the first exchange and stays open until the session
    // is destroyed; the next exchange may be started from a slot connected to finished().
    // False, doing nothing, while an exchange runs.
    bool start(KitExchange exchange, const PatternBytes& bytes = {});

signals:
    // Bytes received or acknowledged of the exchange's total.
    void progress(int done, int total);
    // How the exchange ended. A port that did not open ends it as a line error whose failure
    // came before the open (LineFailure::beforeOpen()): nothing was sent.
    void finished(const mirelo::ExchangeOutcome& outcome);

private:
    KitPort m_port;
    SerialLine m_line;
    KitProtocol m_protocol;
};

} // namespace mirelo::cli
