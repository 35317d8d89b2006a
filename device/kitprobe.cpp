#include "kitprobe.h"

#include "kitprotocol.h"
#include "serialline.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace mirelo {

namespace {

// The kit's firmware text is text: printable ASCII or the half-width katakana of its code page,
// perhaps padded with blanks, NULs or a line end. A device that answers with anything else
// (a modem's control bytes, a line at another speed) is not a kit.
bool looksLikeText(const QByteArray& bytes)
{
    bool anyVisible = false;
    for (const char c : bytes) {
        const auto b = static_cast<quint8>(c);
        const bool visible = (b > 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF);
        const bool padding = b == 0x20 || b == 0x00 || b == '\t' || b == '\r' || b == '\n';
        if (!visible && !padding) {
            return false;
        }
        anyVisible = anyVisible || visible;
    }
    return anyVisible;
}

} // namespace

QList<ProbeCandidate> probeCandidates(const PortMapping& mapping,
                                      const QList<SerialAdapter>& adapters)
{
    QList<ProbeCandidate> candidates;
    auto known = [&](const QString& device) {
        return std::any_of(candidates.cbegin(), candidates.cend(),
                           [&](const ProbeCandidate& c) { return sameDevice(c.device, device); });
    };
    for (int n = 1; n <= 4; ++n) {
        const PortDevice port = portDevice(mapping, n, adapters);
        // Two numbers for one device would be two exchanges on one line.
        if (port.present && known(port.device)) {
            continue;
        }
        candidates.append({port.device, n, port.adapter, port.present});
    }
    for (const SerialAdapter& adapter : adapters) {
        if (!known(adapter.device)) {
            candidates.append({adapter.device, 0, adapter, devicePresent(adapter.device)});
        }
    }
    return candidates;
}

struct KitProbe::Asking
{
    int index = 0;
    SerialLine line;
    KitProtocol protocol{line};
    // Since the query was started: a kit's answer and the quiet after it fit in its limit.
    QElapsedTimer since;
    QTimer quiet;
    QByteArray taken;
    int bytesAfterAnswer = 0;
    bool listening = false;
    bool done = false;
};

KitProbe::KitProbe(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<ProbeFinding>();
}

KitProbe::~KitProbe()
{
    cancel();
}

bool KitProbe::start(const QList<ProbeCandidate>& candidates)
{
    if (m_running) {
        return false;
    }
    ++m_generation;
    m_running = true;
    m_asking.clear();
    m_findings.clear();
    m_untold.clear();
    m_asked = 0;
    m_reportQueued = false;

    QList<int> asked;
    for (int i = 0; i < candidates.size(); ++i) {
        ProbeFinding finding;
        finding.candidate = candidates.at(i);
        m_findings.append(finding);
        const QString& device = finding.candidate.device;
        if (!finding.candidate.present || device.isEmpty()) {
            m_findings[i].result = ProbeFinding::Result::NotPresent;
            m_untold.append(i);
            continue;
        }
        auto asking = std::make_unique<Asking>();
        asking->index = i;
        asking->line.setDevice(device);
        if (const QList<LineFailure> failures = openKitLine(asking->line); !failures.isEmpty()) {
            // Qt refuses a port held by another program as a permission problem (its lock
            // file, or the device's exclusive mode); a user who may use the device at all is
            // then in another program's way, not short of rights.
            ProbeFinding& failed = m_findings[i];
            failed.failure = failures.last();
            if (!devicePresent(device)) {
                failed.result = ProbeFinding::Result::NotPresent;
            } else if (failed.failure.error == QSerialPort::PermissionError &&
                       !failed.failure.access.denied) {
                failed.result = ProbeFinding::Result::Busy;
            } else {
                failed.result = ProbeFinding::Result::CannotOpen;
            }
            m_untold.append(i);
            continue;
        }
        Asking* raw = asking.get();
        connect(&raw->protocol, &KitProtocol::exchangeFinished, this,
                [this, raw](const ExchangeOutcome& outcome) { answerCame(*raw, outcome); });
        connect(&raw->line, &SerialLine::dataArrived, this, [this, raw] {
            if (raw->listening && !raw->done) {
                takeWhatFollows(*raw);
            }
        });
        connect(&raw->line, &SerialLine::portError, this, [this, raw](const LineFailure& failure) {
            if (raw->listening && !raw->done) {
                m_findings[raw->index].failure = failure;
                conclude(*raw, ProbeFinding::Result::LineError);
            }
        });
        raw->quiet.setSingleShot(true);
        connect(&raw->quiet, &QTimer::timeout, this, [this, raw] {
            takeWhatFollows(*raw);
            if (!raw->done) {
                conclude(*raw, ProbeFinding::Result::Kit);
            }
        });
        raw->since.start();
        raw->protocol.startFirmwareQuery();
        ++m_asked;
        asked.append(i);
        m_asking.push_back(std::move(asking));
    }
    scheduleReport();
    const int generation = m_generation;
    for (const int i : std::as_const(asked)) {
        emit candidateAsked(i);
        if (generation != m_generation) {
            break;
        }
    }
    return true;
}

void KitProbe::cancel()
{
    if (!m_running) {
        return;
    }
    ++m_generation;
    m_running = false;
    for (const auto& asking : m_asking) {
        asking->done = true;
        asking->quiet.stop();
        asking->protocol.disconnect(this);
        asking->line.disconnect(this);
        asking->protocol.cancel();
        asking->line.setOpen(false);
    }
    // Every signal of the probe comes from its own calls (start, the report), never from inside
    // a line's or a protocol's: none of them is running a call now.
    m_asking.clear();
    m_untold.clear();
    m_asked = 0;
    m_reportQueued = false;
}

void KitProbe::answerCame(Asking& asking, const ExchangeOutcome& outcome)
{
    if (asking.done || outcome.exchange != KitExchange::FirmwareQuery) {
        return;
    }
    ProbeFinding& finding = m_findings[asking.index];
    using Result = ExchangeOutcome::Result;
    switch (outcome.result) {
    case Result::Succeeded:
        finding.firmware = outcome.firmware;
        if (!looksLikeText(outcome.firmware)) {
            conclude(asking, ProbeFinding::Result::NotText);
            return;
        }
        listenAfterAnswer(asking);
        return;
    case Result::NoReply:
        finding.answered = outcome.done;
        conclude(asking, outcome.done == 0 ? ProbeFinding::Result::NoAnswer
                                           : ProbeFinding::Result::ShortAnswer);
        return;
    case Result::LineError:
        finding.failure = outcome.lineFailure;
        conclude(asking, ProbeFinding::Result::LineError);
        return;
    case Result::Cancelled:
    case Result::WrongTerminator:
    case Result::WrongAcknowledgement:
        conclude(asking, ProbeFinding::Result::NoAnswer);
        return;
    }
}

// A kit has said its text and is quiet; a device that talks by itself goes on. What comes until
// the query's limit has passed tells them apart.
void KitProbe::listenAfterAnswer(Asking& asking)
{
    asking.listening = true;
    takeWhatFollows(asking);
    if (asking.done) {
        return;
    }
    const qint64 left = KitProtocol::firmwareLimitMs - asking.since.elapsed();
    asking.quiet.start(static_cast<int>(std::max<qint64>(left, shortestQuietMs)));
}

void KitProbe::takeWhatFollows(Asking& asking)
{
    asking.line.takeInput(asking.taken);
    asking.bytesAfterAnswer += static_cast<int>(asking.taken.size());
    if (asking.bytesAfterAnswer > bytesAllowedAfterAnswer) {
        conclude(asking, ProbeFinding::Result::KeptSending);
    }
}

void KitProbe::conclude(Asking& asking, ProbeFinding::Result result)
{
    if (asking.done) {
        return;
    }
    asking.done = true;
    asking.listening = false;
    asking.quiet.stop();
    m_findings[asking.index].result = result;
    // Closed at once: the device is free for whoever uses it next, the kit's own commands
    // included. The protocol, idle by now, takes the close for nothing.
    asking.line.setOpen(false);
    --m_asked;
    m_untold.append(asking.index);
    scheduleReport();
}

// The findings are told from the event loop, not from inside a line's or a protocol's call, so
// that a slot may do anything, the probe's end included.
void KitProbe::scheduleReport()
{
    if (m_reportQueued) {
        return;
    }
    m_reportQueued = true;
    const int generation = m_generation;
    QMetaObject::invokeMethod(
        this, [this, generation] { report(generation); }, Qt::QueuedConnection);
}

void KitProbe::report(int generation)
{
    // A report queued for an earlier probe leaves this one's alone.
    if (generation != m_generation || !m_running) {
        return;
    }
    m_reportQueued = false;
    while (!m_untold.isEmpty()) {
        const int index = m_untold.takeFirst();
        emit candidateFinished(index, m_findings.at(index));
        if (generation != m_generation) {
            return;
        }
    }
    if (m_asked > 0) {
        return;
    }
    m_running = false;
    m_asking.clear();
    const QList<ProbeFinding> findings = m_findings;
    emit finished(findings);
}

} // namespace mirelo
