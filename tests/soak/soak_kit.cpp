// A long run: exchanges in a row between the real serial line and kit protocol and the virtual
// kit, each with a fault drawn at random, checked one by one, then the process's resident
// memory, file descriptors, objects and timers compared with what they were near the start.
//
//   soak_kit [COUNT [SEED]]      (default 1000 exchanges, a seed from the clock)
//
// It starts with every exchange under every fault it can meet, once each in a random order,
// then draws. The kit runs unpaced and takes each exchange's fault over its control input, so one
// kit serves every exchange until a hang-up fault ends it; a new kit then comes up under the same
// name (a link) with the same EEPROM file, and the port is opened again, as a user would after
// plugging the kit back in. The faults that make the protocol wait out its limits (silence,
// a short reply) are drawn rarely and mostly for the firmware query, whose limit is the 1 s
// one: those waits are the real ones and make up most of the run time.

#include "pattern.h"
#include "kitprotocol.h"
#include "serialline.h"
#include "exchangewait.h"
#include "kitsimprocess.h"
#include "linefailuredescription.h"
#include "testmain.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>
#include <unordered_set>

// Exported by QtCore for debugging tools; see watchObjects().
extern Q_DECL_IMPORT quintptr qtHookData[];

using namespace mirelo;

namespace {

enum class Exchange
{
    Firmware,
    Read,
    Write,
    Restore,
};

enum class Fault
{
    None,
    Silence,
    ShortReply,
    LongReply,
    WrongTerminator,
    WrongAck,
    DoubleAck,
    Hangup,
};

const char* exchangeName(Exchange e)
{
    switch (e) {
    case Exchange::Firmware:
        return "firmware";
    case Exchange::Read:
        return "read";
    case Exchange::Write:
        return "write";
    case Exchange::Restore:
        return "restore";
    }
    return "?";
}

const char* faultName(Fault f)
{
    switch (f) {
    case Fault::None:
        return "none";
    case Fault::Silence:
        return "silence";
    case Fault::ShortReply:
        return "short reply";
    case Fault::LongReply:
        return "long reply";
    case Fault::WrongTerminator:
        return "wrong terminator";
    case Fault::WrongAck:
        return "wrong ack";
    case Fault::DoubleAck:
        return "double ack";
    case Fault::Hangup:
        return "hang-up";
    }
    return "?";
}

// One exchange as drawn: what it is, its fault, the byte the fault strikes at (where it has
// one) and the kit's options for it.
struct Plan
{
    Exchange exchange = Exchange::Firmware;
    Fault fault = Fault::None;
    int at = -1;
    QStringList options;
};

struct Weighted
{
    Fault fault;
    int weight;
};

// The faults each exchange can meet, with how often each is drawn. Silence and a short reply
// wait out a limit (1 s for the firmware query, 5 s for the others), so they come rarely, and
// the 5 s ones rarest.
std::vector<Weighted> faultsFor(Exchange e)
{
    switch (e) {
    case Exchange::Firmware:
        return {{Fault::None, 30},
                {Fault::LongReply, 25},
                {Fault::Hangup, 25},
                {Fault::Silence, 2},
                {Fault::ShortReply, 2}};
    case Exchange::Read:
        return {{Fault::None, 100},  {Fault::LongReply, 80}, {Fault::WrongTerminator, 80},
                {Fault::Hangup, 80}, {Fault::Silence, 1},    {Fault::ShortReply, 1}};
    case Exchange::Write:
    case Exchange::Restore:
        break;
    }
    return {{Fault::None, 100},
            {Fault::WrongAck, 80},
            {Fault::DoubleAck, 80},
            {Fault::Hangup, 80},
            {Fault::Silence, 1}};
}

// Every exchange with every fault it can meet, once each, in a random order: the run starts
// with these, so that even the rarest pair is in every run.
std::vector<std::pair<Exchange, Fault>> everyPair(QRandomGenerator& random)
{
    std::vector<std::pair<Exchange, Fault>> pairs;
    for (const Exchange e :
         {Exchange::Firmware, Exchange::Read, Exchange::Write, Exchange::Restore}) {
        for (const Weighted& w : faultsFor(e)) {
            pairs.emplace_back(e, w.fault);
        }
    }
    for (std::size_t i = pairs.size(); i > 1; --i) {
        std::swap(pairs[i - 1], pairs[random.bounded(quint32(i))]);
    }
    return pairs;
}

// The kit's options for a fault, with the byte it strikes at drawn where it has one.
Plan planFor(Exchange exchange, Fault fault, QRandomGenerator& random)
{
    Plan p;
    p.exchange = exchange;
    p.fault = fault;
    const bool writing = p.exchange == Exchange::Write || p.exchange == Exchange::Restore;
    const int replyLength = p.exchange == Exchange::Firmware ? 12 : 257;
    auto at = [&](int n) {
        p.at = n;
        return QString::number(n);
    };
    switch (p.fault) {
    case Fault::None:
        break;
    case Fault::Silence:
        // A kit that says nothing at all, or a write that stops being acknowledged at a byte.
        if (writing && random.bounded(2) == 0) {
            p.options = {QStringLiteral("--silent-at"), at(int(random.bounded(256)))};
        } else {
            p.options = {QStringLiteral("--silent")};
        }
        break;
    case Fault::ShortReply:
        p.options = {p.exchange == Exchange::Firmware ? QStringLiteral("--short-firmware")
                                                      : QStringLiteral("--short-read")};
        break;
    case Fault::LongReply:
        p.options = {p.exchange == Exchange::Firmware ? QStringLiteral("--long-firmware")
                                                      : QStringLiteral("--long-read")};
        break;
    case Fault::WrongTerminator:
        p.options = {QStringLiteral("--wrong-terminator")};
        break;
    case Fault::WrongAck:
        p.options = {QStringLiteral("--wrong-ack"), at(int(random.bounded(256)))};
        break;
    case Fault::DoubleAck:
        p.options = {QStringLiteral("--double-ack"), at(int(random.bounded(256)))};
        break;
    case Fault::Hangup:
        p.options = {QStringLiteral("--hangup-at"),
                     at(int(random.bounded(writing ? 256 : replyLength)))};
        break;
    }
    return p;
}

// An exchange drawn evenly, then its fault by weight.
Plan draw(QRandomGenerator& random)
{
    const Exchange exchange = Exchange(random.bounded(4));
    const std::vector<Weighted> faults = faultsFor(exchange);
    int total = 0;
    for (const Weighted& w : faults) {
        total += w.weight;
    }
    int pick = int(random.bounded(total));
    for (const Weighted& w : faults) {
        if (pick < w.weight) {
            return planFor(exchange, w.fault, random);
        }
        pick -= w.weight;
    }
    return planFor(exchange, Fault::None, random);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files | QDir::Dirs)
                   .size());
}

// Qt's hook table (declared at the top): it calls a function for every QObject made and
// destroyed, which lets the soak count them all, and their timers, not only those it reaches.
enum
{
    hookAddObject = 3,
    hookRemoveObject = 4,
};
using ObjectHook = void (*)(QObject*);

std::unordered_set<QObject*>& liveObjects()
{
    static std::unordered_set<QObject*> objects;
    return objects;
}
ObjectHook previousAdd = nullptr;
ObjectHook previousRemove = nullptr;

void objectAdded(QObject* o)
{
    liveObjects().insert(o);
    if (previousAdd) {
        previousAdd(o);
    }
}

void objectRemoved(QObject* o)
{
    liveObjects().erase(o);
    if (previousRemove) {
        previousRemove(o);
    }
}

void watchObjects()
{
    previousAdd = reinterpret_cast<ObjectHook>(qtHookData[hookAddObject]);
    previousRemove = reinterpret_cast<ObjectHook>(qtHookData[hookRemoveObject]);
    qtHookData[hookAddObject] = reinterpret_cast<quintptr>(&objectAdded);
    qtHookData[hookRemoveObject] = reinterpret_cast<quintptr>(&objectRemoved);
}

// Every QObject alive and the timers registered for them.
struct ObjectCount
{
    int objects = 0;
    int timers = 0;
};

ObjectCount countObjects()
{
    ObjectCount c;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (QObject* o : liveObjects()) {
        ++c.objects;
        c.timers += int(dispatcher->registeredTimers(o).size());
    }
    return c;
}

class Soak
{
public:
    Soak(int count, quint32 seed)
        : m_count(count)
        , m_seed(seed)
        , m_random(seed)
    {
        m_link = m_dir.filePath(QStringLiteral("ttyKIT"));
        m_eeprom = m_dir.filePath(QStringLiteral("kit.bin"));
        m_firstPairs = everyPair(m_random);
    }

    int run()
    {
        if (!m_dir.isValid()) {
            return fail("no temporary folder");
        }
        qputenv("MIRELO_COM1", m_link.toLocal8Bit());
        // The kit starts with its default pattern, kept in a file that outlives each kit.
        if (!startKit() || !openPort()) {
            return 1;
        }
        if (!readBack(m_known)) {
            return fail("the first read failed");
        }

        QElapsedTimer clock;
        clock.start();
        qint64 rssStart = residentBytes();
        qint64 rssWarm = -1;
        int fdWarm = -1;
        ObjectCount objectsWarm;
        const int warmUp = std::min(100, m_count / 10);
        for (int i = 0; i < m_count; ++i) {
            if (i == warmUp) {
                rssWarm = residentBytes();
                fdWarm = openDescriptors();
                objectsWarm = countObjects();
            }
            const Plan plan = std::size_t(i) < m_firstPairs.size()
                                  ? planFor(m_firstPairs[std::size_t(i)].first,
                                            m_firstPairs[std::size_t(i)].second, m_random)
                                  : draw(m_random);
            if (!runOne(i, plan)) {
                std::printf("seed %u: exchange %d failed its check; rerun with the same seed\n",
                            m_seed, i);
                return 1;
            }
            if ((i + 1) % 100 == 0) {
                std::printf("%5d exchanges, %6.1f s, resident %.1f MB, %d kits\n", i + 1,
                            double(clock.elapsed()) / 1000.0, double(residentBytes()) / 1048576.0,
                            m_kitsStarted);
                std::fflush(stdout);
            }
        }
        const double seconds = double(clock.elapsed()) / 1000.0;
        // Everything goes back as it was at the warm-up: the port open on a kit.
        if (!m_com.isOpen() && !openPort()) {
            return 1;
        }
        const qint64 rssEnd = residentBytes();
        const int fdEnd = openDescriptors();
        const ObjectCount objectsEnd = countObjects();

        std::printf("\n%-18s %-9s %6s %6s %9s\n", "fault", "exchange", "count", "failed",
                    "mean ms");
        for (const auto& [key, figures] : m_figures) {
            std::printf("%-18s %-9s %6d %6d %9.1f\n", faultName(key.second),
                        exchangeName(key.first), figures.count, figures.failed,
                        figures.ms / std::max(1, figures.count));
        }
        const double grownWarm = double(rssEnd - rssWarm) / 1048576.0;
        const double grownStart = double(rssEnd - rssStart) / 1048576.0;
        std::printf("\nseed %u: %d exchanges in %.1f s (%.1f s of it waiting out limits), "
                    "%d kits\n",
                    m_seed, m_count, seconds, m_limitWaitMs / 1000.0, m_kitsStarted);
        std::printf("resident memory: %.2f MB after the first exchange, %.2f MB after %d, "
                    "%.2f MB at the end: %+.2f MB since exchange %d (%+.2f MB in all)\n",
                    double(rssStart) / 1048576.0, double(rssWarm) / 1048576.0, warmUp,
                    double(rssEnd) / 1048576.0, grownWarm, warmUp, grownStart);
        std::printf("file descriptors: %d then %d; objects %d then %d; timers %d then %d\n", fdWarm,
                    fdEnd, objectsWarm.objects, objectsEnd.objects, objectsWarm.timers,
                    objectsEnd.timers);
        bool ok = true;
        if (grownStart >= 2.0 && underAddressSanitizer) {
            // Its quarantine keeps freed memory resident; LeakSanitizer checks at exit instead.
            std::printf("resident memory not checked: AddressSanitizer holds freed blocks\n");
        } else if (grownStart >= 2.0) {
            std::printf("FAIL: resident memory grew by 2 MB or more\n");
            ok = false;
        }
        if (fdEnd != fdWarm) {
            std::printf("FAIL: file descriptors leaked\n");
            ok = false;
        }
        if (objectsEnd.objects != objectsWarm.objects || objectsEnd.timers != objectsWarm.timers) {
            std::printf("FAIL: objects or timers leaked\n");
            ok = false;
        }
        std::printf(ok ? "soak passed\n" : "soak FAILED\n");
        return ok ? 0 : 1;
    }

private:
    struct Figures
    {
        int count = 0;
        int failed = 0;
        double ms = 0;
    };

    int fail(const char* what)
    {
        std::printf("soak: %s%s%s\n", what, m_kit ? ": " : "",
                    m_kit ? qPrintable(m_kit->errorString()) : "");
        return 1;
    }

    bool startKit()
    {
        m_kit = std::make_unique<test::KitSim>();
        if (!m_kit->start({QStringLiteral("--eeprom"), m_eeprom, QStringLiteral("--link"), m_link,
                           QStringLiteral("--control")})) {
            fail("the kit did not start");
            return false;
        }
        ++m_kitsStarted;
        return true;
    }

    bool openPort()
    {
        const bool ok = m_com.setPortNumber(1) && openKitLine(m_com).isEmpty();
        if (!ok) {
            std::printf("soak: the port did not open: %s\n",
                        qPrintable(test::describe(m_com.lastFailure())));
        }
        return ok;
    }

    static QByteArray bytesOf(const PatternBytes& pattern)
    {
        return QByteArray(reinterpret_cast<const char*>(pattern.data()), patternByteCount);
    }

    bool readBack(QByteArray& into)
    {
        if (!m_kit->setFaults({})) {
            return false;
        }
        const std::optional<ExchangeOutcome> read = test::readPattern(m_protocol);
        if (!read || !read->succeeded()) {
            return false;
        }
        into = bytesOf(read->pattern);
        return true;
    }

    // A table unlike the one before, so that a byte that did not arrive shows.
    QByteArray freshPattern()
    {
        QByteArray bytes(patternByteCount, '\0');
        for (char& b : bytes) {
            b = char(m_random.bounded(256));
        }
        return bytes;
    }

    bool runOne(int index, const Plan& plan)
    {
        if (!m_kit->setFaults(plan.options)) {
            return report(index, plan, "the kit refused its faults");
        }
        const QByteArray written = plan.exchange == Exchange::Write ? freshPattern()
                                   : plan.exchange == Exchange::Restore
                                       ? QByteArray(patternByteCount, '\xff')
                                       : QByteArray();

        QElapsedTimer clock;
        clock.start();
        std::optional<ExchangeOutcome> ended;
        switch (plan.exchange) {
        case Exchange::Firmware:
            ended = test::queryFirmware(m_protocol);
            break;
        case Exchange::Read:
            ended = test::readPattern(m_protocol);
            break;
        case Exchange::Write: {
            PatternBytes pattern{};
            std::copy_n(written.cbegin(), patternByteCount, pattern.begin());
            ended = test::writePattern(m_protocol, pattern);
            break;
        }
        case Exchange::Restore:
            ended = test::restoreDefault(m_protocol);
            break;
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!ended) {
            return report(index, plan, "the exchange did not start");
        }
        const ExchangeOutcome& outcome = *ended;
        const bool ok = outcome.succeeded();
        Figures& f = m_figures[{plan.exchange, plan.fault}];
        ++f.count;
        f.failed += ok ? 0 : 1;
        f.ms += ms;
        if (plan.fault == Fault::Silence || plan.fault == Fault::ShortReply) {
            m_limitWaitMs += ms;
        }

        // How the exchange must end and what it must bring.
        using Result = ExchangeOutcome::Result;
        bool expectPattern = false;
        Result expected = Result::Succeeded;
        switch (plan.fault) {
        case Fault::None:
        case Fault::LongReply:
        case Fault::DoubleAck:
            break;
        case Fault::Silence:
        case Fault::ShortReply:
            expected = Result::NoReply;
            break;
        case Fault::WrongTerminator:
            expected = Result::WrongTerminator;
            break;
        case Fault::WrongAck:
            expected = Result::WrongAcknowledgement;
            break;
        case Fault::Hangup:
            // A line error that says the device went away.
            expected = Result::LineError;
            break;
        }
        if (plan.exchange == Exchange::Read) {
            // The bytes come whenever all 257 came, the terminator or not.
            expectPattern = expected == Result::Succeeded || expected == Result::WrongTerminator;
        }
        const bool expectOk = expected == Result::Succeeded;
        if (ok != expectOk || outcome.result != expected || outcome.hasPattern() != expectPattern ||
            (expectPattern && bytesOf(outcome.pattern) != m_known) ||
            (plan.exchange == Exchange::Firmware && ok &&
             outcome.firmware != QByteArrayLiteral("KITSIM V1.00")) ||
            (expected == Result::LineError &&
             outcome.lineFailure.kind != LineFailure::Kind::DeviceLost)) {
            return report(index, plan, "outcome or bytes differ", outcome, expected);
        }

        // What the kit now holds: a write stores every byte it took, which a fault at byte N
        // makes bytes 0 to N (the hang-up: to N - 1; a kit that stays silent: none).
        if (plan.exchange == Exchange::Write || plan.exchange == Exchange::Restore) {
            int stored = patternByteCount;
            if (plan.fault == Fault::WrongAck || (plan.fault == Fault::Silence && plan.at >= 0)) {
                stored = plan.at + 1;
            } else if (plan.fault == Fault::Hangup) {
                stored = plan.at;
            } else if (plan.fault == Fault::Silence) {
                stored = 0;
            }
            m_known.replace(0, stored, written.left(stored));
        }

        if (plan.fault == Fault::Hangup) {
            // The kit is gone and the port with it; the same name comes back with a new kit.
            if (m_com.isOpen()) {
                return report(index, plan, "the port stayed open after the hang-up");
            }
            if (!m_kit->waitForExit()) {
                return report(index, plan, "the kit did not end after hanging up");
            }
            if (!startKit() || !openPort()) {
                return report(index, plan, "no new kit under the same name");
            }
        }
        return true;
    }

    bool report(int index, const Plan& plan, const char* what, const ExchangeOutcome& outcome = {},
                ExchangeOutcome::Result expected = ExchangeOutcome::Result::Succeeded)
    {
        std::printf("exchange %d (%s, %s, byte %d): %s\n", index, exchangeName(plan.exchange),
                    faultName(plan.fault), plan.at, what);
        std::printf("  result %d (expected %d), done %d, line failure \"%s\"\n",
                    int(outcome.result), int(expected), outcome.done,
                    qPrintable(test::describe(outcome.lineFailure)));
        if (m_kit) {
            std::printf("  kit: %s\n", qPrintable(m_kit->errorString()));
        }
        return false;
    }

    int m_count;
    quint32 m_seed;
    QRandomGenerator m_random;
    QTemporaryDir m_dir;
    QString m_link;
    QString m_eeprom;
    std::vector<std::pair<Exchange, Fault>> m_firstPairs;
    std::unique_ptr<test::KitSim> m_kit;
    SerialLine m_com;
    KitProtocol m_protocol{m_com};
    // The bytes the kit holds, as far as the exchanges so far tell.
    QByteArray m_known;
    std::map<std::pair<Exchange, Fault>, Figures> m_figures;
    double m_limitWaitMs = 0;
    int m_kitsStarted = 0;
};

} // namespace

int main(int argc, char** argv)
{
    watchObjects();
    test::prepareTestEnvironment();
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int count = args.size() > 1 ? args.at(1).toInt() : 1000;
    const quint32 seed =
        args.size() > 2 ? args.at(2).toUInt() : quint32(QDateTime::currentMSecsSinceEpoch());
    if (count <= 0) {
        std::fprintf(stderr, "usage: soak_kit [COUNT [SEED]]\n");
        return 2;
    }
    return Soak(count, seed).run();
}
