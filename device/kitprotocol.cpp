#include "kitprotocol.h"

#include "timerclock.h"
#include "serialline.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace mirelo {

namespace {

constexpr quint8 readTerminator = 0x40;  // "@"
constexpr quint8 acknowledgement = 0x77; // "w"

// The opening steps of an exchange, posted to the protocol itself.
QEvent::Type openingEvent()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace

KitProtocol::KitProtocol(SerialLine& line, QObject* parent)
    : QObject(parent)
    , m_line(line)
{
    m_ownClock = new SystemTimerClock(this);
    setClock(m_ownClock);
    m_receiveBuffer.reserve(LineBackend::inputLimit);
    connect(&m_line, &SerialLine::dataArrived, this, &KitProtocol::handleDataArrived);
    connect(&m_line, &SerialLine::portError, this, &KitProtocol::handleLineLost);
    connect(&m_line, &SerialLine::portOpenChanged, this, [this](bool open) {
        if (!open) {
            LineFailure closed;
            closed.kind = LineFailure::Kind::Closed;
            closed.device = m_line.devicePath();
            handleLineLost(closed);
        }
    });
}

KitProtocol::~KitProtocol() = default;

void KitProtocol::setClock(TimerClock* clock)
{
    if (isBusy() || clock == m_clock) {
        return;
    }
    if (m_clock) {
        disconnect(m_clock, nullptr, this, nullptr);
    }
    m_clock = clock ? clock : m_ownClock;
    connect(m_clock, &TimerClock::timeout, this, &KitProtocol::handleDeadline);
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
    return start(KitExchange::FirmwareQuery);
}

bool KitProtocol::startRead()
{
    return start(KitExchange::ReadPattern);
}

bool KitProtocol::startWrite(const PatternBytes& pattern)
{
    if (isBusy()) {
        return false;
    }
    m_toSend = pattern;
    return start(KitExchange::WritePattern);
}

bool KitProtocol::startRestoreDefault()
{
    if (isBusy()) {
        return false;
    }
    m_toSend = filledPattern(kitDefaultPatternByte);
    return start(KitExchange::RestoreDefault);
}

void KitProtocol::cancel()
{
    finish(ExchangeOutcome::Result::Cancelled);
}

bool KitProtocol::start(KitExchange exchange)
{
    if (isBusy()) {
        return false;
    }
    m_phase = Phase::Opening;
    m_outcome = ExchangeOutcome{};
    m_outcome.exchange = exchange;
    m_receiveBuffer.resize(0);
    const bool writing =
        exchange == KitExchange::WritePattern || exchange == KitExchange::RestoreDefault;
    // A write waits for the acknowledgement of each byte, the others for their whole reply.
    m_awaited = writing ? 1 : progressTotal(exchange);
    m_limitNs = qint64(replyLimitMs(exchange)) * 1000000;
    // Low priority: behind the repaints already asked for, which Qt posts at that priority too.
    QCoreApplication::postEvent(this, new QEvent(openingEvent()), Qt::LowEventPriority);
    emit exchangeStarted(exchange, progressTotal(exchange));
    return true;
}

bool KitProtocol::event(QEvent* event)
{
    if (event->type() == openingEvent()) {
        open();
        return true;
    }
    return QObject::event(event);
}

// The opening steps: discard what waits, send the command letter (for a write the first pattern
// byte at once: the letter itself is not answered), then the first reply wait.
void KitProtocol::open()
{
    if (m_phase != Phase::Opening) {
        return;
    }
    m_phase = Phase::Waiting;
    m_line.discardInput();
    char command = 'W';
    if (m_outcome.exchange == KitExchange::FirmwareQuery) {
        command = 'V';
    } else if (m_outcome.exchange == KitExchange::ReadPattern) {
        command = 'R';
    }
    if (!sendByte(static_cast<quint8>(command)) || (m_awaited == 1 && !sendByte(m_toSend[0]))) {
        finish(ExchangeOutcome::Result::LineError, m_loss);
        return;
    }
    startWait();
    // A line of a test's own may have its reply there already.
    checkReply();
}

// A port that fails or closes while the byte goes out says so from inside the send; the
// exchange then ends once the send is over, not from inside it.
bool KitProtocol::sendByte(quint8 byte)
{
    m_sending = true;
    m_lostWhileSending = false;
    const char c = static_cast<char>(byte);
    const bool sent = m_line.send(&c, 1);
    m_sending = false;
    if (m_lostWhileSending) {
        return false;
    }
    if (!sent) {
        m_loss = m_line.lastFailure();
        return false;
    }
    return true;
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
        if (m_awaited > 1) {
            m_outcome.done = std::min(m_line.bytesWaiting(), m_awaited);
        }
        finish(ExchangeOutcome::Result::NoReply);
        return;
    }
    m_clock->start(static_cast<int>(leftNs / 1000000) + 1);
}

void KitProtocol::handleDeadline()
{
    if (m_phase != Phase::Waiting) {
        return;
    }
    checkReply();
    if (m_phase == Phase::Waiting && !m_clock->isActive()) {
        armDeadline();
    }
}

void KitProtocol::handleDataArrived()
{
    if (m_phase != Phase::Waiting) {
        return;
    }
    if (m_awaited > 1) {
        const int waiting = m_line.bytesWaiting();
        if (waiting < m_awaited) {
            m_outcome.done = waiting;
            emit progress(waiting, m_awaited);
            return;
        }
    }
    checkReply();
}

void KitProtocol::handleLineLost(const LineFailure& failure)
{
    if (m_sending) {
        m_lostWhileSending = true;
        m_loss = failure;
        return;
    }
    // No reply can come any more, and it must not pass for one.
    finish(ExchangeOutcome::Result::LineError, failure);
}

// Once enough bytes wait, everything that has arrived is the reply: it ends the exchange, or,
// for a write, the next byte goes out and its wait begins.
void KitProtocol::checkReply()
{
    if (m_line.bytesWaiting() < m_awaited) {
        return;
    }
    m_line.takeInput(m_receiveBuffer);
    if (m_receiveBuffer.size() < m_awaited) {
        // The read fell short of what was waiting: no reply to accept.
        finish(ExchangeOutcome::Result::NoReply);
        return;
    }
    const auto* reply = reinterpret_cast<const quint8*>(m_receiveBuffer.constData());
    switch (m_outcome.exchange) {
    case KitExchange::FirmwareQuery:
        m_outcome.done = firmwareLength;
        m_outcome.firmware = m_receiveBuffer.left(firmwareLength);
        finish(ExchangeOutcome::Result::Succeeded);
        return;
    case KitExchange::ReadPattern:
        // The bytes are kept even without the terminator, so the user sees what came.
        m_outcome.done = readReplyLength;
        std::copy_n(reply, patternByteCount, m_outcome.pattern.begin());
        finish(reply[patternByteCount] == readTerminator
                   ? ExchangeOutcome::Result::Succeeded
                   : ExchangeOutcome::Result::WrongTerminator);
        return;
    case KitExchange::WritePattern:
    case KitExchange::RestoreDefault:
        break;
    }
    // Anything after the first byte of the reply is ignored; the next wait counts only what
    // arrives after this read.
    if (reply[0] != acknowledgement) {
        finish(ExchangeOutcome::Result::WrongAcknowledgement);
        return;
    }
    const int done = ++m_outcome.done;
    if (done == patternByteCount) {
        finish(ExchangeOutcome::Result::Succeeded);
        return;
    }
    if (!sendByte(m_toSend[static_cast<std::size_t>(done)])) {
        finish(ExchangeOutcome::Result::LineError, m_loss);
        return;
    }
    startWait();
    emit progress(done, patternByteCount);
}

void KitProtocol::finish(ExchangeOutcome::Result result, const LineFailure& lineFailure)
{
    if (m_phase == Phase::Idle) {
        return;
    }
    if (m_phase == Phase::Opening) {
        QCoreApplication::removePostedEvents(this, openingEvent());
    }
    m_clock->stop();
    m_phase = Phase::Idle;
    m_outcome.result = result;
    m_outcome.lineFailure = lineFailure;
    // A copy: a slot may start the next exchange, which starts a new outcome.
    const ExchangeOutcome outcome = m_outcome;
    emit exchangeFinished(outcome);
}

} // namespace mirelo
