#include "cli/kitsession.h"

#include "common/appstate.h"
#include "common/statussink.h"
#include "device/kitprotocol.h"
#include "device/portaccess.h"
#include "device/serialline.h"

#include <QFile>
#include <QTimer>

#include <algorithm>

namespace mirelo::cli {

namespace {

constexpr int firmwareLength = 12;
constexpr int readReplyLength = patternByteCount + 1;

// The protocol's own failure texts, as it leaves them on the message panel.
const QString readUnterminated = QStringLiteral(u"ﾃﾞｰﾀ読出し失敗(ﾀｰﾐﾈｰｼｮﾝなし)");
const QString writeUnacknowledged = QStringLiteral(u"ﾃﾞｰﾀ書込み失敗(ﾀｰﾐﾈｰｼｮﾝなし)");

class PanelText : public StatusSink
{
public:
    void setStatusText(int panel, const QString& text) override
    {
        if (panel == messagePanel) {
            m_text = text;
        }
    }
    QString text() const { return m_text; }
    void clear() { m_text.clear(); }

private:
    QString m_text;
};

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
        , m_protocol(m_line, m_state, m_panel)
    {
        connect(&m_protocol, &KitProtocol::progress, this, [this](int done, int total) {
            m_done = done;
            emit progress(done, total);
        });
        connect(&m_protocol, &KitProtocol::exchangeFinished, this,
                [this](KitProtocol::Exchange, bool ok) { exchangeFinished(ok); });
        connect(&m_line, &SerialLine::portError, this,
                [this](const QString& text) { m_lineError = withoutDevice(text, m_port.device); });
    }

    void start(Exchange exchange, const PatternBytes& bytes) override
    {
        m_exchange = exchange;
        m_panel.clear();
        m_lineError.clear();
        m_done = 0;
        QString failure;
        if (!open(failure)) {
            finishLater(false, failure);
            return;
        }
        m_state.failFlag = 0;
        // An exchange that fails at once ends inside its start; its end is passed on from the
        // event loop all the same, as the caller expects.
        m_starting = true;
        bool started = false;
        switch (exchange) {
        case Exchange::FirmwareText:
            started = m_protocol.startFirmwareQuery();
            break;
        case Exchange::ReadPattern:
            started = m_protocol.startRead();
            break;
        case Exchange::WritePattern:
            std::copy(bytes.begin(), bytes.end(), m_state.patternTable.begin());
            started = m_protocol.startWrite();
            break;
        }
        m_starting = false;
        if (!started) {
            finishLater(false, QStringLiteral("an exchange with this kit is already running"));
        } else if (m_endedAtOnce) {
            m_endedAtOnce = false;
            finishLater(m_endedOk, failureText(m_endedOk));
        }
    }

    QString firmwareText() const override { return m_protocol.firmwareVersion(); }
    PatternBytes pattern() const override { return m_pattern; }
    QString panelText() const override { return m_panel.text(); }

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
        m_line.setLineSettings(QStringLiteral("19200,n,8,1"));
        m_line.setInputMode(SerialLine::InputBinary);
        m_line.setHandshaking(SerialLine::NoHandshake);
        m_line.setInputLength(0);
        m_line.setRtsEnabled(true);
        m_line.setReceiveThreshold(1);
        m_line.discardInput();
        if (m_line.setOpen(true)) {
            return true;
        }
        failure =
            QStringLiteral("cannot open: %1").arg(withoutDevice(m_line.lastError(), m_port.device));
        const PortAccess access = portAccess(m_port.device);
        if (access.denied) {
            failure += access.groupMayReadWrite && !access.group.isEmpty()
                           ? QStringLiteral("; join the group \"%1\" to use it (then log in again)")
                                 .arg(access.group)
                           : QStringLiteral("; this user may not read and write the device");
        }
        return false;
    }

    void exchangeFinished(bool ok)
    {
        if (ok && m_exchange == Exchange::ReadPattern) {
            std::copy_n(m_state.patternTable.begin(), patternByteCount, m_pattern.begin());
        }
        if (m_starting) {
            m_endedAtOnce = true;
            m_endedOk = ok;
            return;
        }
        emit finished(ok, failureText(ok));
    }

    void finishLater(bool ok, const QString& failure)
    {
        QTimer::singleShot(0, this, [this, ok, failure] { emit finished(ok, failure); });
    }

    // What went wrong, for a shell user: the protocol's own failure text tells the kind, the
    // progress how far the exchange got, the line why it was lost.
    QString failureText(bool ok) const
    {
        if (ok) {
            return {};
        }
        const QString panel = m_protocol.lastFailureText();
        switch (m_exchange) {
        case Exchange::FirmwareText:
            return m_lineError.isEmpty()
                       ? QStringLiteral("no firmware text: %1 of %2 bytes within 1 s")
                             .arg(m_done)
                             .arg(firmwareLength)
                       : QStringLiteral("firmware text: %1").arg(m_lineError);
        case Exchange::ReadPattern:
            if (!m_lineError.isEmpty()) {
                return QStringLiteral("read: %1").arg(m_lineError);
            }
            if (panel == readUnterminated) {
                return QStringLiteral("read: the reply did not end with \"@\"");
            }
            return QStringLiteral("read: %1 of %2 bytes within 5 s")
                .arg(m_done)
                .arg(readReplyLength);
        case Exchange::WritePattern:
            break;
        }
        const QString where =
            QStringLiteral("write, byte %1 of %2").arg(m_done + 1).arg(patternByteCount);
        if (!m_lineError.isEmpty()) {
            return QStringLiteral("%1: %2").arg(where, m_lineError);
        }
        if (panel == writeUnacknowledged) {
            return QStringLiteral("%1: acknowledged with something other than \"w\"").arg(where);
        }
        return QStringLiteral("%1: no acknowledgement within 5 s").arg(where);
    }

    KitPort m_port;
    SerialLine m_line;
    AppState m_state;
    PanelText m_panel;
    KitProtocol m_protocol;
    Exchange m_exchange = Exchange::FirmwareText;
    PatternBytes m_pattern{};
    QString m_lineError;
    int m_done = 0;
    bool m_starting = false;
    bool m_endedAtOnce = false;
    bool m_endedOk = false;
};

} // namespace

std::unique_ptr<KitSession> createKitSession(const KitPort& port)
{
    return std::make_unique<ProtocolKitSession>(port);
}

} // namespace mirelo::cli
