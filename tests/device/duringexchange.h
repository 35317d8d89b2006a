#pragma once

#include "kitprotocol.h"
#include "serialline.h"

#include <QObject>

#include <functional>

namespace mirelo::test {

// Runs `poke` from the event loop while an exchange waits for the kit, as a user's click would
// arrive: as the exchange starts and each time bytes come in, a poke is queued, and it runs in
// the exchange's own wait, before the next reply can be handled (posted events go before the
// port's in every pass of the loop). The triggers are events, not a timer, so however slow the
// machine, every poke but the one after the last reply comes while the exchange is under way;
// runs() counts those. A poke that comes after the exchange has ended does nothing.
class DuringExchange : public QObject
{
public:
    DuringExchange(SerialLine& com, KitProtocol& protocol, std::function<void()> poke)
        : m_protocol(protocol)
        , m_poke(std::move(poke))
    {
        connect(&protocol, &KitProtocol::exchangeStarted, this, &DuringExchange::queuePoke);
        connect(&com, &SerialLine::dataArrived, this, &DuringExchange::queuePoke);
    }

    int runs() const { return m_runs; }

private:
    void queuePoke()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_protocol.isBusy()) {
                    ++m_runs;
                    m_poke();
                }
            },
            Qt::QueuedConnection);
    }

    const KitProtocol& m_protocol;
    std::function<void()> m_poke;
    int m_runs = 0;
};

} // namespace mirelo::test
