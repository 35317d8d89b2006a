#include "kitsession.h"

#include <QTimer>

namespace mirelo::cli {

KitSession::KitSession(const KitPort& port, QObject* parent)
    : QObject(parent)
    , m_port(port)
    , m_protocol(m_line)
{
    connect(&m_protocol, &KitProtocol::progress, this, &KitSession::progress);
    connect(&m_protocol, &KitProtocol::exchangeFinished, this, &KitSession::finished);
}

bool KitSession::start(KitExchange exchange, const PatternBytes& bytes)
{
    if (m_protocol.isBusy()) {
        return false;
    }
    if (!m_line.isOpen()) {
        // A port named by its number goes through the editor's mapping; one named by its
        // device opens exactly that device.
        const bool named = m_port.number > 0 ? m_line.setPortNumber(m_port.number)
                                             : m_line.setDevice(m_port.device);
        const QList<LineFailure> failures =
            named ? openKitLine(m_line) : QList<LineFailure>{m_line.lastFailure()};
        if (!failures.isEmpty()) {
            // Told from the event loop like any other end.
            ExchangeOutcome outcome;
            outcome.exchange = exchange;
            outcome.result = ExchangeOutcome::Result::LineError;
            outcome.lineFailure = failures.last();
            QTimer::singleShot(0, this, [this, outcome] { emit finished(outcome); });
            return true;
        }
    }
    // The protocol ends every exchange from the event loop, as the caller expects.
    switch (exchange) {
    case KitExchange::FirmwareQuery:
        return m_protocol.startFirmwareQuery();
    case KitExchange::ReadPattern:
        return m_protocol.startRead();
    case KitExchange::WritePattern:
        return m_protocol.startWrite(bytes);
    case KitExchange::RestoreDefault:
        return m_protocol.startRestoreDefault();
    }
    return false;
}

} // namespace mirelo::cli
