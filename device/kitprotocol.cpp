#include "device/kitprotocol.h"

#include "device/replyclock.h"
#include "device/serialline.h"

#include <QEventLoop>

#include <algorithm>

namespace mirelo {

namespace {

constexpr int firmwareLength = 12;
constexpr int readReplyLength = patternByteCount + 1;
constexpr quint8 readTerminator = 0x40;  // "@"
constexpr quint8 acknowledgement = 0x77; // "w"
constexpr quint8 resetByte = 0xFF;

const QString firmwarePrefix = QStringLiteral(u"ﾌｧｰﾑｳｴｱ:");
const QString firmwareFailed = QStringLiteral(u"ﾊﾞｰｼﾞｮﾝ読出し失敗");
const QString readFailed = QStringLiteral(u"ﾃﾞｰﾀ読出し失敗");
const QString readUnterminated = QStringLiteral(u"ﾃﾞｰﾀ読出し失敗(ﾀｰﾐﾈｰｼｮﾝなし)");
const QString writeFailed = QStringLiteral(u"ﾃﾞｰﾀ書込み失敗");
const QString writeUnacknowledged = QStringLiteral(u"ﾃﾞｰﾀ書込み失敗(ﾀｰﾐﾈｰｼｮﾝなし)");

} // namespace

KitProtocol::KitProtocol(SerialLine& com, AppState& state, StatusSink& status, QObject* parent)
    : QObject(parent)
    , m_com(com)
    , m_state(state)
    , m_status(status)
{
    m_ownClock = new SteadyReplyClock(this);
    setClock(m_ownClock);
    m_receiveBuffer.reserve(LineBackend::inputLimit);
    connect(&m_com, &SerialLine::dataArrived, this, &KitProtocol::handleDataArrived);
    connect(&m_com, &SerialLine::portError, this, &KitProtocol::handleLineLost);
    connect(&m_com, &SerialLine::portOpenChanged, this, [this](bool open) {
        if (!open) {
            handleLineLost();
        }
    });
}

KitProtocol::~KitProtocol() = default;

void KitProtocol::setClock(ReplyClock* clock)
{
    if (m_busy || clock == m_clock) {
        return;
    }
    if (m_clock) {
        disconnect(m_clock, nullptr, this, nullptr);
    }
    m_clock = clock ? clock : m_ownClock;
    connect(m_clock, &ReplyClock::timeout, this, &KitProtocol::handleDeadline);
}

QString KitProtocol::firmwareText(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<quint8>(c);
        if (b >= 0x20 && b <= 0x7E) {
            text += QChar(b);
        } else if (b >= 0xA1 && b <= 0xDF) {
            text += QChar(char16_t(0xFF61 + (b - 0xA1)));
        } else {
            text += QChar(QChar::ReplacementCharacter);
        }
    }
    return text;
}

bool KitProtocol::startFirmwareQuery()
{
    return start(Exchange::FirmwareQuery);
}

bool KitProtocol::startRead()
{
    return start(Exchange::ReadPattern);
}

bool KitProtocol::startWrite()
{
    return start(Exchange::WritePattern);
}

bool KitProtocol::startRestoreDefault()
{
    return start(Exchange::RestoreDefault);
}

void KitProtocol::cancel()
{
    if (m_busy) {
        finish(false, *m_failText);
    }
}

// The opening steps (discard what waits, send the command letter; for a write the first
// pattern byte at once), then the first reply wait.
bool KitProtocol::start(Exchange exchange)
{
    if (m_busy) {
        return false;
    }
    m_busy = true;
    const quint32 run = ++m_run;
    m_exchange = exchange;
    m_acknowledged = 0;
    m_receiveBuffer.resize(0);
    char command = 'W';
    int total = patternByteCount;
    int limitMs = dataLimitMs;
    switch (exchange) {
    case Exchange::FirmwareQuery:
        command = 'V';
        total = m_awaited = firmwareLength;
        limitMs = firmwareLimitMs;
        m_failText = &firmwareFailed;
        break;
    case Exchange::ReadPattern:
        command = 'R';
        total = m_awaited = readReplyLength;
        m_failText = &readFailed;
        break;
    case Exchange::WritePattern:
    case Exchange::RestoreDefault:
        m_awaited = 1;
        m_failText = &writeFailed;
        break;
    }
    m_limitNs = qint64(limitMs) * 1000000;

    emit exchangeStarted(exchange, total);
    if (run != m_run) {
        return true;
    }
    m_com.discardInput();
    bool sent = m_com.send(command);
    if (sent && m_awaited == 1) {
        sent = m_com.send(static_cast<char>(byteToSend(0)));
    }
    // A port error reported from inside a send has ended the exchange already.
    if (run != m_run) {
        return true;
    }
    if (!sent) {
        finish(false, *m_failText);
        return true;
    }
    startWait();
    if (run == m_run) {
        checkReply();
    }
    return true;
}

quint8 KitProtocol::byteToSend(int index) const
{
    return m_exchange == Exchange::WritePattern
               ? m_state.patternTable[static_cast<std::size_t>(index)]
               : resetByte;
}

// A wait starts right after the last byte was sent. A deadline still set for an earlier wait of
// the exchange comes sooner than this one's and finds the new start when it fires, so it is left
// running rather than set again for every byte.
void KitProtocol::startWait()
{
    m_waitStart = m_clock->nanoseconds();
    if (!m_clock->isActive()) {
        armDeadline();
    }
}

// Only strictly more than the limit fails: a timer that fires at the limit, or a hair before
// it, sets itself again for the rest.
void KitProtocol::armDeadline()
{
    const qint64 leftNs = m_limitNs - (m_clock->nanoseconds() - m_waitStart);
    if (leftNs < 0) {
        finish(false, *m_failText);
        return;
    }
    m_clock->start(static_cast<int>(leftNs / 1000000) + 1);
}

void KitProtocol::handleDeadline()
{
    if (!m_busy) {
        return;
    }
    const quint32 run = m_run;
    checkReply();
    if (run == m_run && !m_clock->isActive()) {
        armDeadline();
    }
}

void KitProtocol::handleDataArrived()
{
    if (!m_busy) {
        return;
    }
    if (m_exchange == Exchange::FirmwareQuery || m_exchange == Exchange::ReadPattern) {
        const quint32 run = m_run;
        emit progress(qMin(m_com.bytesWaiting(), m_awaited), m_awaited);
        if (run != m_run) {
            return;
        }
    }
    checkReply();
}

// A port that fails or closes ends the exchange at once with the wait's failure text: no reply
// can come any more, and it must not pass for one.
void KitProtocol::handleLineLost()
{
    if (m_busy) {
        finish(false, *m_failText);
    }
}

// Once enough bytes wait, everything that has arrived is the reply: it ends the exchange, or,
// for a write, the next byte goes out and its wait begins.
void KitProtocol::checkReply()
{
    if (m_com.bytesWaiting() < m_awaited) {
        return;
    }
    m_com.takeInput(m_receiveBuffer);
    if (m_receiveBuffer.size() < m_awaited) {
        // The line was set to hand out less than a reply at a time; nothing to accept.
        finish(false, *m_failText);
        return;
    }
    const auto* reply = reinterpret_cast<const quint8*>(m_receiveBuffer.constData());
    switch (m_exchange) {
    case Exchange::FirmwareQuery:
        m_firmware = firmwareText(m_receiveBuffer.left(firmwareLength));
        m_status.setStatusText(messagePanel, firmwarePrefix + m_firmware);
        finish(true, {});
        return;
    case Exchange::ReadPattern:
        // The bytes are taken even without the terminator, so the user sees what came.
        std::copy_n(reply, patternByteCount, m_state.patternTable.begin());
        finish(reply[patternByteCount] == readTerminator, readUnterminated);
        return;
    case Exchange::WritePattern:
    case Exchange::RestoreDefault:
        break;
    }
    // Anything after the first byte of the reply is ignored; the next wait counts only what
    // arrives after this read.
    if (reply[0] != acknowledgement) {
        finish(false, writeUnacknowledged);
        return;
    }
    const quint32 run = m_run;
    const int done = ++m_acknowledged;
    if (done == patternByteCount) {
        emit progress(done, patternByteCount);
        if (run == m_run) {
            finish(true, {});
        }
        return;
    }
    const bool sent = m_com.send(static_cast<char>(byteToSend(done)));
    if (run != m_run) {
        return;
    }
    if (!sent) {
        finish(false, writeFailed);
        return;
    }
    startWait();
    if (run == m_run) {
        emit progress(done, patternByteCount);
    }
}

void KitProtocol::finish(bool ok, const QString& failText)
{
    if (!m_busy) {
        return;
    }
    m_clock->stop();
    m_lastOk = ok;
    if (!ok) {
        m_lastFailure = failText;
        m_state.failFlag = 1;
        m_status.setStatusText(messagePanel, failText);
    }
    m_busy = false;
    ++m_run;
    emit exchangeFinished(m_exchange, ok);
}

bool KitProtocol::readFirmwareVersion()
{
    return runToEnd(&KitProtocol::startFirmwareQuery);
}

bool KitProtocol::readPattern()
{
    return runToEnd(&KitProtocol::startRead);
}

bool KitProtocol::writePattern()
{
    return runToEnd(&KitProtocol::startWrite);
}

bool KitProtocol::restoreDefaultPattern()
{
    return runToEnd(&KitProtocol::startRestoreDefault);
}

// One event loop for the whole exchange, which sleeps until bytes arrive, the port fails or the
// deadline passes; nothing polls.
bool KitProtocol::runToEnd(bool (KitProtocol::*startExchange)())
{
    if (m_busy) {
        return false;
    }
    QEventLoop loop;
    bool ended = false;
    const QMetaObject::Connection connection =
        connect(this, &KitProtocol::exchangeFinished, &loop, [&] {
            ended = true;
            loop.quit();
        });
    (this->*startExchange)();
    if (!ended) {
        loop.exec();
    }
    disconnect(connection);
    // The loop also ends when the application quits from inside the wait; that is no reply.
    if (!ended) {
        cancel();
    }
    return m_lastOk;
}

} // namespace mirelo
