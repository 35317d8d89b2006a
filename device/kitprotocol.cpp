#include "device/kitprotocol.h"

#include "device/serialline.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>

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

KitProtocol::KitProtocol(SerialLine& com, AppState& state, StatusSink& status, QObject* parent)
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
    m_state.failFlag = 1;
    m_status.setStatusText(messagePanel, text);
    return false;
}

bool KitProtocol::openingSteps(char command)
{
    m_com.discardInput();
    return m_com.send(QByteArray(1, command));
}

// Runs the reply waits of one exchange in a single event loop, which sleeps until bytes arrive,
// the port fails or the deadline passes; nothing polls. Each completed reply goes to `onReply`,
// which either ends the exchange or names the next byte to send, whose wait then starts. A port
// that fails or closes ends the exchange at once with the wait's failure text: no reply can come
// any more, and it must not pass for one.
bool KitProtocol::runReplyWaits(int count, int limitMs, const QString& failText, bool showProgress,
                                const ReplyHandler& onReply)
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QElapsedTimer clock;
    const qint64 limitNs = qint64(limitMs) * 1000000;
    bool over = false;
    bool ok = false;

    auto finish = [&](bool success, const QString& text) {
        if (over) {
            return;
        }
        over = true;
        ok = success;
        deadline.stop();
        if (!success) {
            failWith(text);
        }
        loop.quit();
    };
    // Only strictly more than the limit fails: a timer that fires at the limit, or a hair
    // before it, sets itself again for the rest.
    auto armDeadline = [&] {
        const qint64 leftNs = limitNs - clock.nsecsElapsed();
        if (leftNs < 0) {
            finish(false, failText);
            return;
        }
        deadline.start(static_cast<int>(leftNs / 1000000) + 1);
    };
    // The wait starts right after the last byte was sent. A deadline still set for an earlier
    // wait of the exchange comes sooner than this one's and finds the new start when it fires,
    // so it is left running rather than set again for every byte.
    auto startWait = [&] {
        clock.start();
        if (!deadline.isActive()) {
            armDeadline();
        }
    };
    std::function<void()> checkReply = [&] {
        if (over || m_com.bytesWaiting() < count) {
            return;
        }
        m_receiveBuffer = m_com.takeInput();
        const Step step = onReply(m_receiveBuffer);
        if (step.kind == Step::Kind::Send) {
            if (!m_com.send(QByteArray(1, static_cast<char>(step.byte)))) {
                finish(false, failText);
                return;
            }
            startWait();
            return;
        }
        finish(step.kind == Step::Kind::Done, step.failText);
    };

    connect(&m_com, &SerialLine::dataArrived, &loop, [&] {
        if (showProgress) {
            emit progress(qMin(m_com.bytesWaiting(), count), count);
        }
        checkReply();
    });
    connect(&m_com, &SerialLine::portError, &loop, [&] { finish(false, failText); });
    connect(&m_com, &SerialLine::portOpenChanged, &loop, [&](bool open) {
        if (!open) {
            finish(false, failText);
        }
    });
    connect(&deadline, &QTimer::timeout, &loop, [&] {
        checkReply();
        if (!over && !deadline.isActive()) {
            armDeadline();
        }
    });

    startWait();
    if (!m_com.isOpen()) {
        finish(false, failText);
    }
    checkReply();
    if (!over) {
        loop.exec();
    }
    // The loop also ends when the application quits from inside the wait; that is no reply.
    if (!over) {
        finish(false, failText);
    }
    return ok;
}

bool KitProtocol::readFirmwareVersion()
{
    if (m_busy) {
        return false;
    }
    Session session(*this, Exchange::FirmwareQuery, firmwareLength);
    if (!openingSteps('V')) {
        return failWith(firmwareFailed);
    }
    const bool ok = runReplyWaits(firmwareLength, firmwareLimitMs, firmwareFailed, true,
                                  [](const QByteArray&) { return Step::done(); });
    if (!ok) {
        return false;
    }
    m_status.setStatusText(messagePanel,
                           firmwarePrefix + firmwareText(m_receiveBuffer.left(firmwareLength)));
    return session.succeed();
}

bool KitProtocol::readPattern()
{
    if (m_busy) {
        return false;
    }
    Session session(*this, Exchange::ReadPattern, readReplyLength);
    if (!openingSteps('R')) {
        return failWith(readFailed);
    }
    const bool ok = runReplyWaits(
        readReplyLength, dataLimitMs, readFailed, true, [this](const QByteArray& reply) {
            // The bytes are taken even without the terminator, so
            // the user sees what came.
            std::copy_n(reply.cbegin(), patternByteCount, m_state.patternTable.begin());
            if (static_cast<quint8>(reply.at(patternByteCount)) != readTerminator) {
                return Step::fail(readUnterminated);
            }
            return Step::done();
        });
    return ok && session.succeed();
}

bool KitProtocol::writePattern()
{
    return writeBytes(Exchange::WritePattern, true);
}

bool KitProtocol::restoreDefaultPattern()
{
    return writeBytes(Exchange::RestoreDefault, false);
}

bool KitProtocol::writeBytes(Exchange exchange, bool fromTable)
{
    if (m_busy) {
        return false;
    }
    Session session(*this, exchange, patternByteCount);
    // Each byte is taken from the table when it is sent, as the kit gets it.
    auto byteAt = [&](int i) {
        return fromTable ? m_state.patternTable[static_cast<std::size_t>(i)] : resetByte;
    };
    if (!openingSteps('W') || !m_com.send(QByteArray(1, static_cast<char>(byteAt(0))))) {
        return failWith(writeFailed);
    }
    int index = 0;
    const bool ok = runReplyWaits(1, dataLimitMs, writeFailed, false, [&](const QByteArray& reply) {
        // Anything after the first byte of the reply is ignored; the next wait counts only
        // what arrives after this read.
        if (static_cast<quint8>(reply.at(0)) != acknowledgement) {
            return Step::fail(writeUnacknowledged);
        }
        emit progress(++index, patternByteCount);
        return index == patternByteCount ? Step::done() : Step::send(byteAt(index));
    });
    return ok && session.succeed();
}

} // namespace mirelo
