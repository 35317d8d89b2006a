#include "kitsession.h"

#include "exchangetexts.h"
#include "kitprotocol.h"
#include "portaccess.h"
#include "serialline.h"

#include <QTimer>

#include <optional>

namespace mirelo::cli {

namespace {

// The reason of a SerialLine error without the device, which the caller names.
QString withoutDevice(QString text, const QString& device)
{
    const QString prefix = device + QStringLiteral(": ");
    if (text.startsWith(prefix)) {
        text.remove(0, prefix.size());
    }
    return text;
}

// The editor's serial line and kit protocol for one port. Each session has its own of both, so
// the exchanges of several sessions run side by side on the one event loop.
class ProtocolKitSession : public KitSession
{
public:
    explicit ProtocolKitSession(const KitPort& port)
        : m_port(port)
        , m_protocol(m_line)
    {
        connect(&m_protocol, &KitProtocol::progress, this, &KitSession::progress);
        connect(&m_protocol, &KitProtocol::exchangeFinished, this,
                [this](const ExchangeOutcome& outcome) {
                    m_outcome = outcome;
                    emit finished(outcome.succeeded(), failureText(outcome));
                });
    }

    void start(Exchange exchange, const PatternBytes& bytes) override
    {
        m_outcome.reset();
        QString failure;
        if (!open(failure)) {
            finishLater(failure);
            return;
        }
        // The protocol ends every exchange from the event loop, as the caller expects.
        bool started = false;
        switch (exchange) {
        case Exchange::FirmwareText:
            started = m_protocol.startFirmwareQuery();
            break;
        case Exchange::ReadPattern:
            started = m_protocol.startRead();
            break;
        case Exchange::WritePattern:
            started = m_protocol.startWrite(bytes);
            break;
        }
        if (!started) {
            finishLater(QStringLiteral("an exchange with this kit is already running"));
        }
    }

    QString firmwareText() const override
    {
        return m_outcome ? KitProtocol::firmwareText(m_outcome->firmware) : QString();
    }
    PatternBytes pattern() const override { return m_outcome ? m_outcome->pattern : PatternBytes{}; }
    QString panelText() const override
    {
        return m_outcome ? messagePanelText(*m_outcome) : QString();
    }

private:
    // The port dialog's configuration and open.
    bool open(QString& failure)
    {
        if (m_line.isOpen()) {
            return true;
        }
        // A port named by its number goes through the editor's mapping; one named by its device
        // opens exactly that device.
        const bool named = m_port.number > 0 ? m_line.setPortNumber(m_port.number)
                                             : m_line.setDevice(m_port.device);
        if (!named) {
            failure = QStringLiteral("cannot open: no such port");
            return false;
        }
        if (openKitLine(m_line).isEmpty()) {
            return true;
        }
        failure = cannotOpenText(m_port.device, m_line.lastError());
        return false;
    }

    // A failure before any exchange began: told from the event loop like any other end.
    void finishLater(const QString& failure)
    {
        QTimer::singleShot(0, this, [this, failure] { emit finished(false, failure); });
    }

    // What went wrong, for a shell user: the step, how far it got and why.
    QString failureText(const ExchangeOutcome& outcome) const
    {
        using Result = ExchangeOutcome::Result;
        const QString lineError = withoutDevice(outcome.lineError, m_line.devicePath());
        switch (outcome.result) {
        case Result::Succeeded:
            return {};
        case Result::LineError:
        case Result::Cancelled:
        case Result::NoReply:
        case Result::WrongTerminator:
        case Result::WrongAcknowledgement:
            break;
        }
        const QString why = outcome.result == Result::Cancelled ? QStringLiteral("cancelled")
                                                                 : lineError;
        switch (outcome.exchange) {
        case KitExchange::FirmwareQuery:
            if (outcome.result == Result::NoReply) {
                return QStringLiteral("no firmware text: %1 of %2 bytes within 1 s")
                    .arg(outcome.done)
                    .arg(KitProtocol::firmwareLength);
            }
            return QStringLiteral("firmware text: %1").arg(why);
        case KitExchange::ReadPattern:
            if (outcome.result == Result::WrongTerminator) {
                return QStringLiteral("read: the reply did not end with \"@\"");
            }
            if (outcome.result == Result::NoReply) {
                return QStringLiteral("read: %1 of %2 bytes within 5 s")
                    .arg(outcome.done)
                    .arg(KitProtocol::readReplyLength);
            }
            return QStringLiteral("read: %1").arg(why);
        case KitExchange::WritePattern:
        case KitExchange::RestoreDefault:
            break;
        }
        const QString where =
            QStringLiteral("write, byte %1 of %2").arg(outcome.done + 1).arg(patternByteCount);
        if (outcome.result == Result::WrongAcknowledgement) {
            return QStringLiteral("%1: acknowledged with something other than \"w\"").arg(where);
        }
        if (outcome.result == Result::NoReply) {
            return QStringLiteral("%1: no acknowledgement within 5 s").arg(where);
        }
        return QStringLiteral("%1: %2").arg(where, why);
    }

    KitPort m_port;
    SerialLine m_line;
    KitProtocol m_protocol;
    // The last exchange's end; none before one ran, or when the port did not open.
    std::optional<ExchangeOutcome> m_outcome;
};

} // namespace

QString cannotOpenText(const QString& device, const QString& lineError)
{
    QString text = QStringLiteral("cannot open: %1").arg(withoutDevice(lineError, device));
    const PortAccess access = portAccess(device);
    if (access.denied) {
        text += access.groupMayReadWrite && !access.group.isEmpty()
                    ? QStringLiteral("; join the group \"%1\" to use it (then log in again)")
                          .arg(access.group)
                    : QStringLiteral("; this user may not read and write the device");
    }
    return text;
}

std::unique_ptr<KitSession> createKitSession(const KitPort& port)
{
    return std::make_unique<ProtocolKitSession>(port);
}

} // namespace mirelo::cli
