#pragma once

#include "common/appstate.h"
#include "common/statussink.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace mirelo {

class SerialLine;

// The four exchanges with the kit. Each routine is one complete exchange and returns when it is
// over; while it waits for the kit the event loop keeps running (the window repaints and shows
// progress). The results are what the callers test: patternTable, failFlag (set to 1 on every
// failure, never cleared here) and the message panel. The bool returned says the same as
// failFlag, for convenience.
//
// Only one exchange runs at a time: a routine called while another is waiting (from an event
// handled inside the wait) does nothing and returns false.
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

    KitProtocol(SerialLine& com, AppState& state, StatusSink& status, QObject* parent = nullptr);
    ~KitProtocol() override;

    // "V": shows "ﾌｧｰﾑｳｴｱ:" and the kit's 12 characters in the message panel.
    bool readFirmwareVersion();
    // "R": patternTable entries 0 to 255 from the kit.
    bool readPattern();
    // "W": patternTable entries 0 to 255 into the kit, each byte acknowledged.
    bool writePattern();
    // "W" with 256 bytes of 0xFF: the kit's built-in pattern. patternTable is not touched.
    bool restoreDefaultPattern();

    bool isBusy() const { return m_busy; }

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
    // Bytes received of 12 or 257, or pattern bytes acknowledged of 256.
    void progress(int done, int total);
    void exchangeFinished(mirelo::KitProtocol::Exchange exchange, bool ok);

private:
    class Session;
    // What follows a complete reply: the end of the exchange, a failure, or the next byte.
    struct Step
    {
        enum class Kind
        {
            Done,
            Failed,
            Send,
        };
        Kind kind = Kind::Done;
        QString failText;
        quint8 byte = 0;

        static Step done() { return {}; }
        static Step fail(const QString& text) { return {Kind::Failed, text, 0}; }
        static Step send(quint8 byte) { return {Kind::Send, {}, byte}; }
    };
    using ReplyHandler = std::function<Step(const QByteArray& reply)>;

    bool writeBytes(Exchange exchange, bool fromTable);
    bool openingSteps(char command);
    bool runReplyWaits(int count, int limitMs, const QString& failText, bool showProgress,
                       const ReplyHandler& onReply);
    bool failWith(const QString& text);

    SerialLine& m_com;
    AppState& m_state;
    StatusSink& m_status;
    bool m_busy = false;
    QByteArray m_receiveBuffer;
};

} // namespace mirelo
