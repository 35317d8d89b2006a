#pragma once

#include "kitprotocol.h"

#include <QEventLoop>
#include <QObject>

#include <optional>

namespace mirelo::test {

// Starts an exchange with `start` (a call of one of the protocol's starts) and runs the event
// loop until the exchange has ended; its outcome. A start the protocol refuses ends nothing and
// gives no outcome.
template<typename Start>
std::optional<ExchangeOutcome> finishExchange(KitProtocol& protocol, Start start)
{
    std::optional<ExchangeOutcome> outcome;
    QEventLoop loop;
    const QMetaObject::Connection connection = QObject::connect(
        &protocol, &KitProtocol::exchangeFinished, &loop, [&](const ExchangeOutcome& ended) {
            outcome = ended;
            loop.quit();
        });
    if (start() && !outcome) {
        loop.exec();
    }
    QObject::disconnect(connection);
    return outcome;
}

inline std::optional<ExchangeOutcome> queryFirmware(KitProtocol& protocol)
{
    return finishExchange(protocol, [&] { return protocol.startFirmwareQuery(); });
}

inline std::optional<ExchangeOutcome> readPattern(KitProtocol& protocol)
{
    return finishExchange(protocol, [&] { return protocol.startRead(); });
}

inline std::optional<ExchangeOutcome> writePattern(KitProtocol& protocol,
                                                   const PatternBytes& pattern)
{
    return finishExchange(protocol, [&] { return protocol.startWrite(pattern); });
}

inline std::optional<ExchangeOutcome> restoreDefault(KitProtocol& protocol)
{
    return finishExchange(protocol, [&] { return protocol.startRestoreDefault(); });
}

} // namespace mirelo::test
