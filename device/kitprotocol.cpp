#include "device/kitprotocol.h"

#include "device/com.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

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

// Marks one exchange from its start to its end, whichever way the routine leaves.
class KitProtocol::Session
{
public:
    Session(KitProtocol& protocol, Exchange exchange, int total)
        : m_protocol(protocol)
        , m_exchange(exchange)
    {
        m_protocol.m_busy = true;
        m_protocol.m_receiveBuffer.clear();
        emit m_protocol.exchangeStarted(exchange, total);
    }
    ~Session()
    {
        m_protocol.m_busy = false;
        emit m_protocol.exchangeFinished(m_exchange, m_ok);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool succeed()
    {
        m_ok = true;
        return true;
    }

private:
    KitProtocol& m_protocol;
    Exchange m_exchange;
    bool m_ok = false;
};

KitProtocol::KitProtocol(Com& com, AppState& state, StatusSink& status, QObject* parent)
    : QObject(parent)
    , m_com(com)
    , m_state(state)
    , m_status(status)
{}

KitProtocol::~KitProtocol() = default;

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

bool KitProtocol::failWith(const QString& text)
{
    m_state.FailFlag = 1;
    m_status.SetStatusText(messagePanel, text);
    return false;
}

bool KitProtocol::openingSteps(char command)
{
    m_com.setInBufferCount(0);
    return m_com.Output(QByteArray(1, command));
}

// Waits for `count` bytes, running the event loop, and takes everything that has arrived into
// the receive buffer. Wakes on arriving bytes, on a port failure and on the deadline; between
// those it sleeps in the event loop. A port that fails or closes ends the wait as a failure at
// once, since no reply can come any more.
bool KitProtocol::waitForReply(int count, int limitMs, bool showProgress)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 limitNs = qint64(limitMs) * 1000000;

    auto reportProgress = [&] {
        if (showProgress) {
            emit progress(qMin(m_com.InBufferCount(), count), count);
        }
    };
    auto take = [&] {
        m_receiveBuffer = m_com.Input();
        return true;
    };

    if (m_com.InBufferCount() >= count) {
        reportProgress();
        return take();
    }
    if (!m_com.PortOpen()) {
        return false;
    }

    QEventLoop loop;
    bool complete = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);

    connect(&m_com, &Com::dataArrived, &loop, [&] {
        reportProgress();
        if (m_com.InBufferCount() >= count) {
            complete = true;
            loop.quit();
        }
    });
    connect(&m_com, &Com::portError, &loop, [&] { loop.quit(); });
    connect(&m_com, &Com::portOpenChanged, &loop, [&](bool open) {
        if (!open) {
            loop.quit();
        }
    });
    // Only strictly more than the limit fails: a timer that fires at the limit, or a hair
    // before it, sets itself again for the rest.
    auto armDeadline = [&] {
        const qint64 leftNs = limitNs - clock.nsecsElapsed();
        if (leftNs < 0) {
            loop.quit();
            return;
        }
        deadline.start(static_cast<int>(leftNs / 1000000) + 1);
    };
    connect(&deadline, &QTimer::timeout, &loop, [&] {
        if (m_com.InBufferCount() >= count) {
            complete = true;
            loop.quit();
            return;
        }
        armDeadline();
    });
    armDeadline();
    // Returns also when the application quits from inside the wait; that is no reply either.
    loop.exec();
    return complete && take();
}

bool KitProtocol::ReadFirmwareVersion()
{
    if (m_busy) {
        return false;
    }
    Session session(*this, Exchange::FirmwareVersion, firmwareLength);
    if (!openingSteps('V') || !waitForReply(firmwareLength, firmwareLimitMs, true)) {
        return failWith(firmwareFailed);
    }
    m_status.SetStatusText(messagePanel,
                           firmwarePrefix + firmwareText(m_receiveBuffer.left(firmwareLength)));
    return session.succeed();
}

bool KitProtocol::ReadDeviceData()
{
    if (m_busy) {
        return false;
    }
    Session session(*this, Exchange::ReadData, readReplyLength);
    if (!openingSteps('R') || !waitForReply(readReplyLength, dataLimitMs, true)) {
        return failWith(readFailed);
    }
    const bool terminated =
        static_cast<quint8>(m_receiveBuffer.at(patternByteCount)) == readTerminator;
    // The bytes are taken even without the terminator, so the user sees what came.
    std::copy_n(m_receiveBuffer.cbegin(), patternByteCount, m_state.PatternTable.begin());
    if (!terminated) {
        return failWith(readUnterminated);
    }
    return session.succeed();
}

bool KitProtocol::WriteDeviceData()
{
    return writeBytes(Exchange::WriteData, true);
}

bool KitProtocol::ResetDeviceData()
{
    return writeBytes(Exchange::ResetData, false);
}

bool KitProtocol::writeBytes(Exchange exchange, bool fromTable)
{
    if (m_busy) {
        return false;
    }
    Session session(*this, exchange, patternByteCount);
    if (!openingSteps('W')) {
        return failWith(writeFailed);
    }
    for (int i = 0; i < patternByteCount; ++i) {
        const quint8 byte =
            fromTable ? m_state.PatternTable[static_cast<std::size_t>(i)] : resetByte;
        if (!m_com.Output(QByteArray(1, static_cast<char>(byte))) ||
            !waitForReply(1, dataLimitMs, false)) {
            return failWith(writeFailed);
        }
        // Anything after the first byte of the reply is ignored; the next wait counts only
        // what arrives after this read.
        if (static_cast<quint8>(m_receiveBuffer.at(0)) != acknowledgement) {
            return failWith(writeUnacknowledged);
        }
        emit progress(i + 1, patternByteCount);
    }
    return session.succeed();
}

} // namespace mirelo
