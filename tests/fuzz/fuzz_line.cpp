// The bytes from the line: the four exchanges through the real SerialLine and KitProtocol, over
// a line made of the fuzzer's input. It decides what arrives (arbitrary bytes in arbitrary
// chunks, a kit's proper reply now and then so that the long exchanges get far), when it
// arrives (before an exchange starts, during its waits, after it ended), how much time passes,
// and when the port fails, closes or refuses a write. Time is the target's own, so that a wait
// of five seconds costs nothing.
//
// After every exchange: it has ended, exactly once, with success or with one of its failure
// texts; failFlag is 0 or 1; the pattern table changed only by a read; what went out is what the
// exchange sends; the status text holds no control character; and nothing that arrives after
// the end changes anything.
#include "common/appstate.h"
#include "common/statussink.h"
#include "device/kitprotocol.h"
#include "device/linebackend.h"
#include "device/replyclock.h"
#include "device/serialline.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <memory>

using namespace mirelo;

namespace {

void check(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

// The line: what the device has sent waits in `m_held` until the program's input has room
// for it, as the system holds back a device the program does not read.
class FuzzLine : public LineBackend
{
public:
    bool failOpen = false;
    int failWriteAfter = -1; // writes that still succeed; -1: all of them
    QByteArray sent;

    bool open(const QString&, const LineParameters&) override
    {
        if (failOpen) {
            m_error = QSerialPort::DeviceNotFoundError;
            return false;
        }
        m_open = true;
        return true;
    }
    void close() override
    {
        m_open = false;
        m_input.clear();
        m_held.clear();
    }
    bool isOpen() const override { return m_open; }
    bool apply(const LineParameters&) override { return true; }
    void setRequestToSend(bool) override {}
    qint64 bytesAvailable() const override { return m_input.size(); }
    qint64 read(char* data, qint64 maxSize) override
    {
        const qint64 n = qMin<qint64>(maxSize, m_input.size());
        std::memcpy(data, m_input.constData(), static_cast<std::size_t>(n));
        m_input.remove(0, n);
        return n;
    }
    void clearInput() override
    {
        m_input.clear();
        m_held.clear();
    }
    bool write(const char* data, qint64 size) override
    {
        if (failWriteAfter == 0) {
            m_error = QSerialPort::WriteError;
            return false;
        }
        if (failWriteAfter > 0) {
            --failWriteAfter;
        }
        sent.append(data, size);
        return true;
    }
    QSerialPort::SerialPortError error() const override { return m_error; }
    QString errorString() const override { return QStringLiteral("fuzzed failure"); }
    void clearError() override { m_error = QSerialPort::NoError; }

    // The device sends `bytes`; what fits is read in and announced.
    void arrive(const QByteArray& bytes)
    {
        if (!m_open) {
            return;
        }
        m_held.append(bytes);
        const qint64 room = inputLimit - m_input.size();
        if (room <= 0 || m_held.isEmpty()) {
            return;
        }
        const qint64 n = qMin<qint64>(room, m_held.size());
        m_input.append(m_held.constData(), n);
        m_held.remove(0, n);
        emit readyRead();
    }
    void fail(QSerialPort::SerialPortError error)
    {
        m_error = error;
        emit errorOccurred(error);
    }

private:
    bool m_open = false;
    QSerialPort::SerialPortError m_error = QSerialPort::NoError;
    QByteArray m_input;
    QByteArray m_held;
};

class FuzzClock : public ReplyClock
{
public:
    qint64 nanoseconds() const override { return m_now; }
    void start(int ms) override
    {
        m_due = m_now + qint64(ms) * 1000000;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    void advance(qint64 ns)
    {
        m_now += ns;
        if (m_active && m_now >= m_due) {
            m_active = false;
            emit timeout();
        }
    }

private:
    qint64 m_now = 1000000000;
    qint64 m_due = 0;
    bool m_active = false;
};

class CheckedStatus : public StatusSink
{
public:
    QString text;
    int writes = 0;
    void setStatusText(int panel, const QString& value) override
    {
        check(panel == messagePanel);
        for (const QChar c : value) {
            check(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format);
        }
        text = value;
        ++writes;
    }
};

const QString firmwareFailed = QStringLiteral(u"ﾊﾞｰｼﾞｮﾝ読出し失敗");
const QString readFailed = QStringLiteral(u"ﾃﾞｰﾀ読出し失敗");
const QString readUnterminated = QStringLiteral(u"ﾃﾞｰﾀ読出し失敗(ﾀｰﾐﾈｰｼｮﾝなし)");
const QString writeFailed = QStringLiteral(u"ﾃﾞｰﾀ書込み失敗");
const QString writeUnacknowledged = QStringLiteral(u"ﾃﾞｰﾀ書込み失敗(ﾀｰﾐﾈｰｼｮﾝなし)");

bool isFailureText(KitProtocol::Exchange exchange, const QString& text)
{
    switch (exchange) {
    case KitProtocol::Exchange::FirmwareQuery:
        return text == firmwareFailed;
    case KitProtocol::Exchange::ReadPattern:
        return text == readFailed || text == readUnterminated;
    case KitProtocol::Exchange::WritePattern:
    case KitProtocol::Exchange::RestoreDefault:
        return text == writeFailed || text == writeUnacknowledged;
    }
    return false;
}

// What a good kit answers to the wait under way.
QByteArray properReply(KitProtocol::Exchange exchange)
{
    switch (exchange) {
    case KitProtocol::Exchange::FirmwareQuery:
        return QByteArrayLiteral("KITSIM V1.00");
    case KitProtocol::Exchange::ReadPattern:
        return QByteArray(patternByteCount, '\x5a') + '@';
    case KitProtocol::Exchange::WritePattern:
    case KitProtocol::Exchange::RestoreDefault:
        return QByteArrayLiteral("w");
    }
    return {};
}

// Some bytes from the input, arbitrary or a proper reply.
QByteArray someBytes(FuzzedDataProvider& input, KitProtocol::Exchange exchange)
{
    if (input.ConsumeBool()) {
        QByteArray reply = properReply(exchange);
        return reply.repeated(input.ConsumeIntegralInRange(1, 3));
    }
    const std::string bytes = input.ConsumeRandomLengthString(600);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

struct Run
{
    AppState state;
    CheckedStatus status;
    FuzzLine* line = nullptr;
    std::unique_ptr<SerialLine> com;
    FuzzClock clock;
    std::unique_ptr<KitProtocol> protocol;
    int finished = 0;
    bool lastOk = false;
};

void oneExchange(Run& run, FuzzedDataProvider& input)
{
    KitProtocol& protocol = *run.protocol;
    const auto exchange = static_cast<KitProtocol::Exchange>(input.ConsumeIntegralInRange(0, 3));
    const PatternTableBytes tableBefore = run.state.patternTable;
    const int finishedBefore = run.finished;
    run.status.text.clear();
    run.line->sent.clear();

    // Before the start: whatever waits is no reply.
    if (input.ConsumeBool()) {
        run.line->arrive(someBytes(input, exchange));
    }
    run.state.failFlag = 0;
    bool started = false;
    switch (exchange) {
    case KitProtocol::Exchange::FirmwareQuery:
        started = protocol.startFirmwareQuery();
        break;
    case KitProtocol::Exchange::ReadPattern:
        started = protocol.startRead();
        break;
    case KitProtocol::Exchange::WritePattern:
        started = protocol.startWrite();
        break;
    case KitProtocol::Exchange::RestoreDefault:
        started = protocol.startRestoreDefault();
        break;
    }
    check(started);

    // During the waits.
    while (protocol.isBusy() && input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 9)) {
        case 0:
        case 1:
        case 2:
        case 3:
            run.line->arrive(someBytes(input, exchange));
            break;
        case 4: {
            // Many proper acknowledgements, one chunk each, to get deep into a write.
            const int n = input.ConsumeIntegralInRange(1, 300);
            const QByteArray reply = properReply(exchange);
            for (int i = 0; i < n && protocol.isBusy(); ++i) {
                run.line->arrive(reply);
            }
            break;
        }
        case 5:
        case 6:
            run.clock.advance(input.ConsumeIntegralInRange<qint64>(0, 6000000000));
            break;
        case 7: {
            static constexpr QSerialPort::SerialPortError errors[] = {
                QSerialPort::ReadError, QSerialPort::ResourceError, QSerialPort::WriteError,
                QSerialPort::TimeoutError, QSerialPort::NoError};
            run.line->fail(errors[input.ConsumeIntegralInRange(0, 4)]);
            break;
        }
        case 8:
            if (input.ConsumeBool()) {
                run.com->setOpen(false);
            } else {
                run.line->failWriteAfter = input.ConsumeIntegralInRange(0, 300);
            }
            break;
        case 9:
            if (input.ConsumeIntegralInRange(0, 7) == 0) {
                protocol.cancel();
            }
            break;
        }
    }
    // Out of input: the limits end whatever still waits, within one wait's limit each.
    for (int i = 0; i < 3 && protocol.isBusy(); ++i) {
        run.clock.advance(qint64(KitProtocol::dataLimitMs + 1) * 1000000);
    }
    check(!protocol.isBusy());
    check(run.finished == finishedBefore + 1);
    check(run.state.failFlag == 0 || run.state.failFlag == 1);
    check(run.lastOk == (run.state.failFlag == 0));
    check(run.lastOk == protocol.lastSucceeded());
    if (!run.lastOk) {
        check(isFailureText(exchange, run.status.text));
    } else if (exchange == KitProtocol::Exchange::FirmwareQuery) {
        check(run.status.text.startsWith(QStringLiteral(u"ﾌｧｰﾑｳｴｱ:")));
        check(run.status.text.size() == 8 + 12);
    } else {
        check(run.status.text.isEmpty());
    }
    if (exchange != KitProtocol::Exchange::ReadPattern) {
        check(run.state.patternTable == tableBefore);
    }
    // The spare slots are never the kit's.
    for (std::size_t i = patternByteCount; i < run.state.patternTable.size(); ++i) {
        check(run.state.patternTable[i] == tableBefore[i]);
    }

    // What went out: the letter, and for a write the table's bytes (or 0xFF) in order, no more
    // than one byte beyond those acknowledged.
    const QByteArray& sent = run.line->sent;
    if (!sent.isEmpty()) {
        const char letter = exchange == KitProtocol::Exchange::FirmwareQuery ? 'V'
                            : exchange == KitProtocol::Exchange::ReadPattern ? 'R'
                                                                             : 'W';
        check(sent.at(0) == letter);
        if (letter != 'W') {
            check(sent.size() == 1);
        } else {
            check(sent.size() <= 1 + patternByteCount);
            for (qsizetype i = 1; i < sent.size(); ++i) {
                const quint8 expected = exchange == KitProtocol::Exchange::WritePattern
                                            ? tableBefore[static_cast<std::size_t>(i - 1)]
                                            : 0xFF;
                check(static_cast<quint8>(sent.at(i)) == expected);
            }
            if (run.lastOk) {
                check(sent.size() == 1 + patternByteCount);
            }
        }
    }

    // After the end: nothing that arrives or passes changes anything.
    if (input.ConsumeBool()) {
        const PatternTableBytes tableAfter = run.state.patternTable;
        const int writes = run.status.writes;
        const qsizetype sentAfter = sent.size();
        run.line->arrive(someBytes(input, exchange));
        run.clock.advance(qint64(KitProtocol::dataLimitMs + 1) * 1000000);
        check(run.finished == finishedBefore + 1);
        check(run.state.patternTable == tableAfter);
        check(run.status.writes == writes);
        check(run.line->sent.size() == sentAfter);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    // The device path comes from here rather than from the settings on every open.
    qputenv("MIRELO_COM1", "/dev/fuzzed-line");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    Run run;
    for (int i = 0; i < patternByteCount; ++i) {
        run.state.patternTable[static_cast<std::size_t>(i)] = static_cast<quint8>(i * 7 + 1);
    }
    run.state.patternTable[patternByteCount] = 0x33;
    auto line = std::make_unique<FuzzLine>();
    run.line = line.get();
    run.line->failOpen = input.ConsumeIntegralInRange(0, 15) == 0;
    run.com = std::make_unique<SerialLine>(std::move(line));
    run.com->setLineSettings(QStringLiteral("19200,n,8,1"));
    run.com->setInputMode(SerialLine::InputBinary);
    run.com->setRtsEnabled(true);
    run.com->setOpen(true);
    run.protocol = std::make_unique<KitProtocol>(*run.com, run.state, run.status);
    run.protocol->setClock(&run.clock);
    QObject::connect(run.protocol.get(), &KitProtocol::exchangeFinished,
                     [&run](KitProtocol::Exchange, bool ok) {
                         ++run.finished;
                         run.lastOk = ok;
                     });

    for (int n = 0; n < 4 && input.remaining_bytes() > 0; ++n) {
        oneExchange(run, input);
        // The port may be opened again between exchanges, as the port dialog does.
        if (!run.com->isOpen() && input.ConsumeBool()) {
            run.line->failWriteAfter = -1;
            run.com->setOpen(true);
        }
    }
    return 0;
}
