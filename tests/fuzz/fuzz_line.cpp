// The bytes from the line: the four exchanges through the real SerialLine and KitProtocol, over
// a line made of the fuzzer's input. It decides what arrives (arbitrary bytes in arbitrary
// chunks, a kit's proper reply now and then so that the long exchanges get far), when it
// arrives (before an exchange starts, during its waits, after it ended), how much time passes,
// and when the port fails, closes or refuses a write. Time is the target's own, so that a wait
// of five seconds costs nothing.
//
// After every exchange: it has ended, exactly once, with the outcome the line's replies call for;
// only a read brings pattern bytes, and those the kit sent; what went out is what the exchange
// sends; the panel text of the outcome holds no control character; and nothing that arrives
// after the end changes anything. The event loop's turns are the input's too: the opening steps
// of an exchange wait in it, and bytes, time and failures may come before they run.
#include "pattern.h"
#include "kitprotocol.h"
#include "linebackend.h"
#include "timerclock.h"
#include "serialline.h"
// Header-only: the hand-driven clock of the tests, with nothing of their support library.
#include "../support/handtimerclock.h"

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
    // The replies as the program took them, for the outcome they call for.
    int reads = 0;
    int readsNotAcknowledging = 0;
    QByteArray lastRead;
    // When the last byte went out, by the protocol's clock.
    const TimerClock* clock = nullptr;
    qint64 lastWriteNs = 0;

    bool open(const QString&, const LineSettings&) override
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
    bool apply(const LineSettings&) override { return true; }
    void setRequestToSend(bool) override {}
    qint64 bytesAvailable() const override { return m_input.size(); }
    qint64 read(char* data, qint64 maxSize) override
    {
        const qint64 n = qMin<qint64>(maxSize, m_input.size());
        // Every read of a reply takes all that waits.
        check(n == m_input.size());
        std::memcpy(data, m_input.constData(), static_cast<std::size_t>(n));
        ++reads;
        if (n == 0 || data[0] != 'w') {
            ++readsNotAcknowledging;
        }
        lastRead.resize(static_cast<qsizetype>(n));
        std::memcpy(lastRead.data(), data, static_cast<std::size_t>(n));
        if (n == m_input.size()) {
            m_input.resize(0);
        } else {
            m_input.remove(0, n);
        }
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
        lastWriteNs = clock->nanoseconds();
        return true;
    }
    QSerialPort::SerialPortError error() const override { return m_error; }
    QString errorString() const override { return QStringLiteral("fuzzed failure"); }
    void clearError() override { m_error = QSerialPort::NoError; }

    // The device sends `bytes`; what fits is read in and announced.
    void arrive(const QByteArray& bytes)
    {
        if (!m_open || bytes.isEmpty()) {
            return;
        }
        if (m_held.isEmpty() && m_input.size() + bytes.size() <= inputLimit) {
            m_input.append(bytes);
            emit readyRead();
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

// The text the status bar should show for firmware bytes, worked out here on its own.
QString shownText(const QByteArray& bytes)
{
    QString text;
    for (const char c : bytes) {
        const auto b = static_cast<quint8>(c);
        if (b >= 0x20 && b <= 0x7E) {
            text += QLatin1Char(static_cast<char>(b));
        } else if (b >= 0xA1 && b <= 0xDF) {
            text += QChar(char16_t(0xFF61 + (b - 0xA1)));
        } else {
            text += QChar(0xFFFD);
        }
    }
    return text;
}

// The ways `exchange` can fail: a firmware query has no terminator and no acknowledgement to
// get wrong, a read no acknowledgement, a write no terminator.
bool canFailSo(KitExchange exchange, ExchangeOutcome::Result result)
{
    using Result = ExchangeOutcome::Result;
    switch (result) {
    case Result::Succeeded:
        return false;
    case Result::NoReply:
    case Result::LineError:
    case Result::Cancelled:
        return true;
    case Result::WrongTerminator:
        return exchange == KitExchange::ReadPattern;
    case Result::WrongAcknowledgement:
        return exchange == KitExchange::WritePattern || exchange == KitExchange::RestoreDefault;
    }
    return false;
}

// What a good kit answers to the wait under way.
const QByteArray& properReply(KitExchange exchange)
{
    static const QByteArray firmware = QByteArrayLiteral("KITSIM V1.00");
    static const QByteArray read = QByteArray(patternByteCount, '\x5a') + '@';
    static const QByteArray acknowledgement = QByteArrayLiteral("w");
    switch (exchange) {
    case KitExchange::FirmwareQuery:
        return firmware;
    case KitExchange::ReadPattern:
        return read;
    case KitExchange::WritePattern:
    case KitExchange::RestoreDefault:
        break;
    }
    return acknowledgement;
}

// Some bytes from the input, arbitrary or a proper reply.
const QByteArray& someBytes(FuzzedDataProvider& input, KitExchange exchange)
{
    static QByteArray bytes;
    if (input.ConsumeBool()) {
        const int times = input.ConsumeIntegralInRange(1, 3);
        if (times == 1) {
            return properReply(exchange);
        }
        bytes = properReply(exchange).repeated(times);
        return bytes;
    }
    const std::size_t size =
        qMin<std::size_t>(input.ConsumeIntegralInRange(0, 600), input.remaining_bytes());
    bytes.resize(static_cast<qsizetype>(size));
    input.ConsumeData(bytes.data(), size);
    return bytes;
}

// The line, the adapter and the protocol, made once: every input ends with no exchange running
// and the port closed, and each exchange starts from its opening steps, so nothing an input
// did reaches the next. Making them anew for every input would cost more than running it.
struct Run
{
    PatternBytes pattern{};
    FuzzLine* line = nullptr;
    std::unique_ptr<SerialLine> com;
    test::HandTimerClock clock;
    std::unique_ptr<KitProtocol> protocol;
    int finished = 0;
    ExchangeOutcome last;

    Run()
    {
        auto backend = std::make_unique<FuzzLine>();
        line = backend.get();
        com = std::make_unique<SerialLine>(std::move(backend));
        protocol = std::make_unique<KitProtocol>(*com);
        protocol->setClock(&clock);
        line->clock = &clock;
        QObject::connect(protocol.get(), &KitProtocol::exchangeFinished,
                         [this](const ExchangeOutcome& outcome) {
                             ++finished;
                             last = outcome;
                         });
        for (int i = 0; i < patternByteCount; ++i) {
            pattern[static_cast<std::size_t>(i)] = static_cast<quint8>(i * 7 + 1);
        }
    }

    // A turn of the event loop: the opening steps of a started exchange run.
    void turn() { QCoreApplication::sendPostedEvents(protocol.get(), 0); }
};

void oneExchange(Run& run, FuzzedDataProvider& input)
{
    KitProtocol& protocol = *run.protocol;
    const auto exchange = static_cast<KitExchange>(input.ConsumeIntegralInRange(0, 3));
    const int finishedBefore = run.finished;
    run.line->sent.resize(0);
    run.line->reads = 0;
    run.line->readsNotAcknowledging = 0;

    // Before the start: whatever waits is no reply.
    if (input.ConsumeBool()) {
        run.line->arrive(someBytes(input, exchange));
    }
    bool started = false;
    switch (exchange) {
    case KitExchange::FirmwareQuery:
        started = protocol.startFirmwareQuery();
        break;
    case KitExchange::ReadPattern:
        started = protocol.startRead();
        break;
    case KitExchange::WritePattern:
        started = protocol.startWrite(run.pattern);
        break;
    case KitExchange::RestoreDefault:
        started = protocol.startRestoreDefault();
        break;
    }
    check(started);
    check(run.finished == finishedBefore);
    // Mostly the opening steps run at once, as an idle loop runs them.
    if (input.ConsumeIntegralInRange(0, 3) != 0) {
        run.turn();
    }
    const qint64 limitNs =
        qint64(exchange == KitExchange::FirmwareQuery ? KitProtocol::firmwareLimitMs
                                                                : KitProtocol::dataLimitMs) *
        1000000;
    // Whether something other than the kit's silence could have ended the exchange.
    bool endedOtherwise = !run.com->isOpen() || run.line->failWriteAfter >= 0;

    // During the waits.
    // A bounded number of events, each of which may be a burst: every state of an exchange is a
    // few events away, and a long input costs no more than a short one.
    for (int events = 0; events < 64 && protocol.isBusy() && input.remaining_bytes() > 0;
         ++events) {
        switch (input.ConsumeIntegralInRange(0, 10)) {
        case 0:
        case 1:
        case 2:
        case 3:
            run.line->arrive(someBytes(input, exchange));
            break;
        case 4: {
            // Many proper acknowledgements, one chunk each, to get deep into a write.
            const int n = input.ConsumeIntegralInRange(1, 300);
            const QByteArray& reply = properReply(exchange);
            for (int i = 0; i < n && protocol.isBusy(); ++i) {
                run.line->arrive(reply);
            }
            break;
        }
        case 5:
        case 6:
            run.clock.advance(input.ConsumeIntegralInRange<qint64>(0, 6000000000));
            // A wait never outlives its limit by more than the timer's millisecond; before the
            // opening steps nothing has gone out and nothing is waited for.
            check(!protocol.isBusy() || run.line->sent.isEmpty() ||
                  run.clock.nanoseconds() - run.line->lastWriteNs <= limitNs + 1000000);
            break;
        case 7: {
            endedOtherwise = true;
            static constexpr QSerialPort::SerialPortError errors[] = {
                QSerialPort::ReadError, QSerialPort::ResourceError, QSerialPort::WriteError,
                QSerialPort::TimeoutError, QSerialPort::NoError};
            run.line->fail(errors[input.ConsumeIntegralInRange(0, 4)]);
            break;
        }
        case 8:
            endedOtherwise = true;
            if (input.ConsumeBool()) {
                run.com->setOpen(false);
            } else {
                run.line->failWriteAfter = input.ConsumeIntegralInRange(0, 300);
            }
            break;
        case 9:
            endedOtherwise = true;
            if (input.ConsumeIntegralInRange(0, 7) == 0) {
                protocol.cancel();
            }
            break;
        case 10:
            run.turn();
            break;
        }
    }
    // Out of input: the loop turns, and the limits end whatever still waits, within one wait's
    // limit each.
    run.turn();
    for (int i = 0; i < 3 && protocol.isBusy(); ++i) {
        run.clock.advance(qint64(KitProtocol::dataLimitMs + 1) * 1000000);
    }
    check(!protocol.isBusy());
    check(run.finished == finishedBefore + 1);
    const ExchangeOutcome& outcome = run.last;
    const bool ok = outcome.succeeded();
    check(outcome.exchange == exchange);
    if (!ok) {
        check(canFailSo(exchange, outcome.result));
    } else if (exchange == KitExchange::FirmwareQuery) {
        // What the status bar shows of it: twelve characters, none that could break it.
        const QString text = KitProtocol::firmwareText(outcome.firmware);
        check(text.size() == 12);
        for (const QChar c : text) {
            check(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format);
        }
    }
    check((outcome.result == ExchangeOutcome::Result::LineError) == outcome.lineFailure.failed());
    if (exchange != KitExchange::ReadPattern) {
        check(!outcome.hasPattern());
    }

    // A time-out only once strictly more than the limit has passed since the last byte went out.
    if (outcome.result == ExchangeOutcome::Result::NoReply && !endedOtherwise) {
        check(!run.line->sent.isEmpty());
        check(run.clock.nanoseconds() - run.line->lastWriteNs > limitNs);
    }

    // The outcome the replies call for, worked out from what the program read.
    const FuzzLine& line = *run.line;
    const QByteArray& reply = line.lastRead;
    switch (exchange) {
    case KitExchange::FirmwareQuery:
        check(line.reads <= 1);
        check(ok == (line.reads == 1));
        if (line.reads == 1) {
            check(reply.size() >= 12);
            check(KitProtocol::firmwareText(outcome.firmware) == shownText(reply.left(12)));
        }
        break;
    case KitExchange::ReadPattern:
        check(line.reads <= 1);
        check(outcome.hasPattern() == (line.reads == 1));
        if (line.reads == 1) {
            check(reply.size() >= patternByteCount + 1);
            // Whole-pattern comparisons by memcmp: a loop here would be fuzzed as well, and
            // slowly.
            check(std::memcmp(outcome.pattern.data(), reply.constData(), patternByteCount) == 0);
            const bool terminated = reply.at(patternByteCount) == '@';
            check(ok == terminated);
            check(terminated || outcome.result == ExchangeOutcome::Result::WrongTerminator);
        } else {
            check(!ok && outcome.result != ExchangeOutcome::Result::WrongTerminator);
        }
        break;
    case KitExchange::WritePattern:
    case KitExchange::RestoreDefault:
        // Each read is the answer to the byte before it; the first wrong one ends the write.
        check(line.readsNotAcknowledging <= 1);
        check(line.reads <= patternByteCount);
        if (line.readsNotAcknowledging == 1) {
            check(outcome.result == ExchangeOutcome::Result::WrongAcknowledgement);
            check(line.lastRead.isEmpty() || line.lastRead.front() != 'w');
            check(line.sent.size() == 1 + line.reads);
        } else {
            check(ok == (line.reads == patternByteCount));
            check(outcome.result != ExchangeOutcome::Result::WrongAcknowledgement);
            check(line.sent.size() <= 2 + line.reads);
        }
        check(outcome.done == line.reads - line.readsNotAcknowledging);
        break;
    }

    // What went out: the letter, and for a write the table's bytes (or 0xFF) in order, no more
    // than one byte beyond those acknowledged.
    const QByteArray& sent = run.line->sent;
    if (!sent.isEmpty()) {
        const char letter = exchange == KitExchange::FirmwareQuery ? 'V'
                            : exchange == KitExchange::ReadPattern ? 'R'
                                                                             : 'W';
        check(sent.front() == letter);
        if (letter != 'W') {
            check(sent.size() == 1);
        } else {
            static const QByteArray resets(patternByteCount, '\xff');
            const void* expected = exchange == KitExchange::WritePattern
                                       ? static_cast<const void*>(run.pattern.data())
                                       : resets.constData();
            check(sent.size() <= 1 + patternByteCount);
            check(std::memcmp(sent.constData() + 1, expected,
                              static_cast<std::size_t>(sent.size() - 1)) == 0);
            if (ok) {
                check(sent.size() == 1 + patternByteCount);
            }
        }
    }

    // After the end: nothing that arrives or passes changes anything.
    if (input.ConsumeBool()) {
        const qsizetype sentAfter = sent.size();
        run.line->arrive(someBytes(input, exchange));
        run.turn();
        run.clock.advance(qint64(KitProtocol::dataLimitMs + 1) * 1000000);
        check(run.finished == finishedBefore + 1);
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
    static Run run;
    FuzzedDataProvider input(data, size);
    run.line->failOpen = input.ConsumeIntegralInRange(0, 15) == 0;
    run.line->failWriteAfter = -1;
    run.com->setOpen(true);

    // One exchange, and maybe a second on what the first left behind (a failure, a closed port).
    for (int n = 0; n < 2 && input.remaining_bytes() > 0; ++n) {
        oneExchange(run, input);
        // The port may be opened again between exchanges, as the port dialog does.
        if (!run.com->isOpen() && input.ConsumeBool()) {
            run.line->failOpen = false;
            run.line->failWriteAfter = -1;
            run.com->setOpen(true);
        }
    }
    check(!run.protocol->isBusy());
    run.com->setOpen(false);
    return 0;
}
