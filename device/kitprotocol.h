#pragma once

#include "pattern.h"
#include "exchangeoutcome.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace mirelo {

class TimerClock;
class SerialLine;

// The exchanges with the kit over one serial line, each started and then left to the event
// loop of the protocol's thread: it is driven by the line's signals and a deadline, tells how
// far it has got with progress() and ends with exchangeFinished(), whose outcome says how it
// went and carries what the kit sent. Nothing is shared between instances: one KitProtocol, with
// its own SerialLine, per port lets several kits run exchanges at the same time on one event
// loop.
//
//     KitProtocol kit(line);
//     connect(&kit, &KitProtocol::exchangeFinished, ...);
//     kit.startWrite(pattern);
//
// A start returns false, and does nothing else, while an exchange of this protocol runs.
// Otherwise it returns true once exchangeStarted() has been emitted; the opening steps (the
// stale input discarded, the command letter and for a write the first byte sent) follow from the
// event loop, behind whatever waits there already, so what a caller does to show that the line
// is busy (a window's repaint) comes before the first byte rather than between it and the kit's
// reply. Every signal comes from the event loop or from a start, never from inside another call
// of the protocol, and is the last thing the protocol does there; so a slot may cancel the
// exchange or, from exchangeFinished(), start the next one.
class KitProtocol : public QObject
{
    Q_OBJECT
public:
    // `line` must outlive the protocol.
    explicit KitProtocol(SerialLine& line, QObject* parent = nullptr);
    ~KitProtocol() override;

    // "V": the outcome's `firmware` holds the kit's 12 bytes.
    bool startFirmwareQuery();
    // "R": the outcome's `pattern` holds the kit's 256 bytes.
    bool startRead();
    // "W": the 256 bytes into the kit, each acknowledged.
    bool startWrite(const PatternBytes& pattern);
    // "W" with every byte kitDefaultPatternByte: the kit's own pattern.
    bool startRestoreDefault();
    // Ends a running exchange with the result Cancelled. Does nothing when none runs.
    void cancel();

    bool isBusy() const { return m_phase != Phase::Idle; }
    // The exchange running, or the one that ran last.
    KitExchange exchange() const { return m_outcome.exchange; }

    // The clock the reply limits are measured with; by default the system's steady clock. Not
    // while an exchange runs. The protocol does not take ownership.
    void setClock(TimerClock* clock);

    // The text shown for the kit's firmware bytes, one character per byte: 0x20 to 0x7E as
    // ASCII, 0xA1 to 0xDF as the half-width katakana they stand for on the kit's Japanese code
    // page, and every other byte (controls, 0x7F, 0x80 to 0xA0, 0xE0 to 0xFF) as U+FFFD, so
    // that the text keeps its length and nothing from the line can break a status bar or a
    // terminal.
    static QString firmwareText(const QByteArray& bytes);

    // Reply limits, in milliseconds. A wait fails only once strictly more than this has passed
    // since its last byte was sent.
    static constexpr int firmwareLimitMs = 1000;
    static constexpr int dataLimitMs = 5000;
    static constexpr int replyLimitMs(KitExchange exchange)
    {
        return exchange == KitExchange::FirmwareQuery ? firmwareLimitMs : dataLimitMs;
    }
    // The replies: the firmware text, and a read's pattern bytes with the terminator.
    static constexpr int firmwareLength = 12;
    static constexpr int readReplyLength = patternByteCount + 1;
    // What progress() counts to for an exchange: reply bytes, or pattern bytes acknowledged.
    static constexpr int progressTotal(KitExchange exchange)
    {
        return exchange == KitExchange::FirmwareQuery ? firmwareLength
               : exchange == KitExchange::ReadPattern ? readReplyLength
                                                      : patternByteCount;
    }

signals:
    void exchangeStarted(mirelo::KitExchange exchange, int total);
    // Bytes received of 12 or 257 while the reply is not whole, or pattern bytes acknowledged
    // of 256 while bytes remain to be sent. For a write it comes after the next byte has been
    // sent, so that nothing a slot does stands between an acknowledgement and the next byte.
    void progress(int done, int total);
    void exchangeFinished(const mirelo::ExchangeOutcome& outcome);

protected:
    bool event(QEvent* event) override;

private:
    enum class Phase
    {
        Idle,
        // Started; the opening steps wait in the event loop.
        Opening,
        // Sent; waiting for a reply.
        Waiting,
    };

    bool start(KitExchange exchange);
    void open();
    bool sendByte(quint8 byte);
    void startWait();
    void armDeadline();
    void checkReply();
    void handleDataArrived();
    void handleDeadline();
    void handleLineLost(const LineFailure& failure);
    void finish(ExchangeOutcome::Result result, const LineFailure& lineFailure = {});

    SerialLine& m_line;
    TimerClock* m_clock = nullptr;
    TimerClock* m_ownClock = nullptr;

    Phase m_phase = Phase::Idle;
    // The exchange under way, filled in as it goes; or the last one.
    ExchangeOutcome m_outcome;
    // What a write sends.
    PatternBytes m_toSend{};
    int m_awaited = 0;
    qint64 m_limitNs = 0;
    qint64 m_waitStart = 0;
    // A send is under way; a loss of the line reported from inside it is kept for after it.
    bool m_sending = false;
    bool m_lostWhileSending = false;
    LineFailure m_loss;
    // The last read of the line, kept so that its room is reused.
    QByteArray m_receiveBuffer;
};

} // namespace mirelo
