#pragma once

#include "common/appstate.h"
#include "common/statussink.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace mirelo {

class ReplyClock;
class SerialLine;

// The four exchanges with the kit over one serial line. The results are what the callers test:
// patternTable, failFlag (set to 1 on every failure, never cleared here) and the message panel
// of the status sink.
//
// Two ways to run an exchange:
//
// - Started: startFirmwareQuery(), startRead(), startWrite() and startRestoreDefault() return at
//   once; the exchange then runs on the event loop of the protocol's thread, driven by the
//   line's signals and a deadline, and ends with exchangeFinished(). Meanwhile progress() tells
//   how far it has got. Nothing here is shared between instances: one KitProtocol, with its own
//   SerialLine, AppState and StatusSink, per port lets several kits run exchanges at the same
//   time on one event loop.
//
//       KitProtocol kit(line, state, status);
//       connect(&kit, &KitProtocol::exchangeFinished, ...);   // connect first, see below
//       kit.startWrite();
//
//   A start returns false, and does nothing else, while an exchange of this protocol runs.
//   Otherwise it returns true and exchangeStarted() has been emitted. An exchange that fails at
//   once (the port is closed, the command cannot be sent) emits exchangeFinished() before the
//   start returns, so connect to it before starting. isBusy() is false again by the time
//   exchangeFinished() is emitted, so a slot may start the next exchange from there.
//
// - Waited for: readFirmwareVersion(), readPattern(), writePattern() and
//   restoreDefaultPattern() start the exchange and return when it is over, with the same result
//   as failFlag (true: no failure). While they wait the event loop keeps running (the window
//   repaints and shows progress); a routine called from an event handled inside the wait, while
//   the exchange runs, does nothing and returns false.
class KitProtocol : public QObject
{
    Q_OBJECT
public:
    enum class Exchange
    {
        FirmwareQuery,
        ReadPattern,
        WritePattern,
        RestoreDefault,
    };
    Q_ENUM(Exchange)

    // `com`, `state` and `status` must outlive the protocol.
    KitProtocol(SerialLine& com, AppState& state, StatusSink& status, QObject* parent = nullptr);
    ~KitProtocol() override;

    // "V": shows "ﾌｧｰﾑｳｴｱ:" and the kit's 12 characters in the message panel.
    bool startFirmwareQuery();
    // "R": patternTable entries 0 to 255 from the kit.
    bool startRead();
    // "W": patternTable entries 0 to 255 into the kit, each byte acknowledged. Each entry is
    // taken from the table when it is sent.
    bool startWrite();
    // "W" with 256 bytes of 0xFF: the kit's built-in pattern. patternTable is not touched.
    bool startRestoreDefault();
    // Ends a running exchange as a failure with the failure text of its wait, as if its limit
    // had passed. Does nothing when none runs.
    void cancel();

    // The same exchanges, waited for.
    bool readFirmwareVersion();
    bool readPattern();
    bool writePattern();
    bool restoreDefaultPattern();

    bool isBusy() const { return m_busy; }
    // The exchange running, or the one that ran last.
    Exchange exchange() const { return m_exchange; }
    // Whether the last exchange that ended succeeded.
    bool lastSucceeded() const { return m_lastOk; }
    // The failure text of the last exchange that failed ("ﾃﾞｰﾀ書込み失敗" ...); empty before.
    QString lastFailureText() const { return m_lastFailure; }
    // The 12 characters of the last firmware text received, as firmwareText() shows them.
    QString firmwareVersion() const { return m_firmware; }

    // The clock the reply limits are measured with; by default the system's steady clock. Not
    // while an exchange runs. The protocol does not take ownership.
    void setClock(ReplyClock* clock);

    // The text shown for the kit's firmware bytes, one character per byte: 0x20 to 0x7E as
    // ASCII, 0xA1 to 0xDF as the half-width katakana they stand for on the kit's Japanese code
    // page, and every other byte (controls, 0x7F, 0x80 to 0xA0, 0xE0 to 0xFF) as U+FFFD, so
    // that the text keeps its length and nothing from the line can break the status bar.
    static QString firmwareText(const QByteArray& bytes);

    // Reply limits, in milliseconds. A wait fails only once strictly more than this has passed
    // since its last byte was sent.
    static constexpr int firmwareLimitMs = 1000;
    static constexpr int dataLimitMs = 5000;

signals:
    void exchangeStarted(mirelo::KitProtocol::Exchange exchange, int total);
    // Bytes received of 12 or 257, or pattern bytes acknowledged of 256. For a write it comes
    // after the next byte has been sent, so that nothing a slot does stands between an
    // acknowledgement and the next byte.
    void progress(int done, int total);
    void exchangeFinished(mirelo::KitProtocol::Exchange exchange, bool ok);

private:
    bool start(Exchange exchange);
    quint8 byteToSend(int index) const;
    bool runToEnd(bool (KitProtocol::*start)());
    void startWait();
    void armDeadline();
    void checkReply();
    void handleDataArrived();
    void handleDeadline();
    void handleLineLost();
    void finish(bool ok, const QString& failText);

    SerialLine& m_com;
    AppState& m_state;
    StatusSink& m_status;
    ReplyClock* m_clock = nullptr;
    ReplyClock* m_ownClock = nullptr;

    // The exchange under way.
    Exchange m_exchange = Exchange::FirmwareQuery;
    bool m_busy = false;
    // Bumped by every start and end, so that code after a signal can tell whether a slot ended
    // the exchange (or started the next) meanwhile.
    quint32 m_run = 0;
    int m_awaited = 0;
    qint64 m_limitNs = 0;
    const QString* m_failText = nullptr;
    qint64 m_waitStart = 0;
    int m_acknowledged = 0;
    // The last read of the line, kept so that its room is reused.
    QByteArray m_receiveBuffer;

    bool m_lastOk = false;
    QString m_lastFailure;
    QString m_firmware;
};

} // namespace mirelo
