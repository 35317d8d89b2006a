/*
 * Finds kits among the serial devices, writes a pattern into them and reads it back to compare. A
 * device change leads through devicesChanged() to a search, whose findings become rows in m_kits;
 * startWrite() then makes a Job that goes from write to read-back and ends in endWrite(), which
 * records the attempt. m_writes counts the writes under way or waiting, and a single hold on the
 * editor's gate serves them together. The steps are chained by signals and zero timers, so a
 * running event loop is needed.
 */
#include "kitbatchwriter.h"

#include "kitprotocol.h"
#include "serialline.h"

#include <QFileInfo>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace mirelo {

struct KitBatchWriter::Job
{
    enum class Step
    {
        // The firmware query on the editor's line, which the search does not open.
        Query,
        Write,
        ReadBack,
    };

    ProbeCandidate candidate;
    Step step = Step::Write;
    // Declared before the protocol and so destroyed after it, since the protocol is built on this
    // line. Null when the job runs over the editor's line, which the job does not own.
    std::unique_ptr<SerialLine> ownLine;
    SerialLine* line = nullptr;
    std::unique_ptr<KitProtocol> protocol;
    QElapsedTimer elapsed;
    // A copy taken at the start: the read-back is compared with this, even if setPattern() is
    // called while the write runs.
    PatternBytes written{};
};

// Joins the path left after following links with the time its metadata last changed, in
// milliseconds. A name leading to /dev/ttyUSB0 changed at 5000 gives "/dev/ttyUSB0@5000"; the node
// made again at 9000 gives "/dev/ttyUSB0@9000", which compares as another device.
QString deviceIdentity(const QString& device)
{
    const QFileInfo info(device);
    if (!info.exists()) {
        return {};
    }
    const QFileInfo target(info.canonicalFilePath());
    return target.filePath() + u'@' +
           QString::number(target.metadataChangeTime().toMSecsSinceEpoch());
}

KitBatchWriter::KitBatchWriter(QObject* parent)
    : QObject(parent)
    , m_lister(listSerialAdapters)
{
    qRegisterMetaType<KitWriteAttempt>();
    connect(&m_watch, &DeviceWatch::devicesChanged, this, &KitBatchWriter::devicesChanged);
    connect(&m_probe, &KitProbe::finished, this, &KitBatchWriter::probeFinished);
}

KitBatchWriter::~KitBatchWriter()
{
    m_watch.stop();
    m_probe.cancel();
    for (const auto& job : m_jobs) {
        if (job->protocol) {
            // Disconnected before the cancel, so that no outcome of it can call back into a writer
            // being destroyed.
            job->protocol->disconnect(this);
            job->protocol->cancel();
        }
    }
}

void KitBatchWriter::setAdapterLister(SerialAdapterLister lister)
{
    // An empty lister falls back to the system's, so devicesChanged() can call m_lister without a
    // check.
    m_lister = lister ? std::move(lister) : SerialAdapterLister(listSerialAdapters);
}

void KitBatchWriter::setPortMapping(const PortMapping& mapping)
{
    m_mapping = mapping;
    m_watch.setPortMapping(mapping);
}

void KitBatchWriter::setEditor(SerialLine* line, BusyGate* gate)
{
    if (m_gate) {
        disconnect(m_gate, nullptr, this, nullptr);
    }
    m_editorLine = line;
    m_gate = gate;
    if (m_gate) {
        connect(m_gate, &BusyGate::busyChanged, this, &KitBatchWriter::gateChanged);
    }
}

void KitBatchWriter::startWatching()
{
    m_watch.start();
}

void KitBatchWriter::stopWatching()
{
    m_watch.stop();
    m_probe.cancel();
    // What was not asked is asked when the watch starts again.
    for (const ProbeCandidate& c : std::as_const(m_toAsk)) {
        // With its entry gone, the next devicesChanged() meets a device it does not know and
        // queues it. Left in place, the entry would still be present with the same identity, and
        // the device would be passed over.
        m_devices.remove(c.device);
    }
    for (auto it = m_asking.cbegin(); it != m_asking.cend(); ++it) {
        m_devices.remove(it.key());
    }
    m_asking.clear();
    m_toAsk.clear();
    if (m_editorToAsk) {
        m_devices.remove(m_editorToAsk->device);
        m_editorToAsk.reset();
    }
    updateSearching();
}

bool KitBatchWriter::isSearching() const
{
    return m_probe.isRunning() || !m_toAsk.isEmpty() || m_editorToAsk.has_value() ||
           std::any_of(m_jobs.cbegin(), m_jobs.cend(),
                       [](const auto& job) { return job->step == Job::Step::Query; });
}

// Tells of a change only when the answer flips. To be called after any step that touches what
// isSearching() looks at: the probe, the two queues and the query jobs.
void KitBatchWriter::updateSearching()
{
    const bool searching = isSearching();
    if (searching != m_searching) {
        m_searching = searching;
        emit searchingChanged(searching);
    }
}

// Rows are appended to m_kits and not removed, so an index once given out in a signal keeps
// meaning the same device. Gives -1 for a device without a row.
int KitBatchWriter::indexOf(const QString& device) const
{
    for (int i = 0; i < m_kits.size(); ++i) {
        if (m_kits.at(i).candidate.device == device) {
            return i;
        }
    }
    return -1;
}

bool KitBatchWriter::isEditorDevice(const QString& device) const
{
    return m_editorLine && m_editorLine->isOpen() && sameDevice(device, m_editorLine->devicePath());
}

// New devices, and devices that came back, are asked whether they are kits; the rest keep what
// they were found to be, so a look that finds nothing new costs no exchange.
void KitBatchWriter::devicesChanged()
{
    const QList<ProbeCandidate> candidates = probeCandidates(m_mapping, m_lister());
    QSet<QString> listed;
    QStringList watched;
    for (const ProbeCandidate& c : candidates) {
        listed.insert(c.device);
        watched << c.device;
        const QString identity = c.present ? deviceIdentity(c.device) : QString();
        Device& known = m_devices[c.device];
        // Empty both for a candidate listed as absent and for one that vanished between the
        // listing and this lookup.
        if (identity.isEmpty()) {
            if (known.present) {
                deviceGone(c.device);
            }
            continue;
        }
        if (known.present && known.identity == identity) {
            continue;
        }
        if (known.present) {
            // Pulled out and plugged in again between two looks.
            deviceGone(c.device);
        }
        Device& fresh = m_devices[c.device];
        fresh.present = true;
        fresh.identity = identity;
        fresh.asked = false;
        fresh.kit = false;
        // The editor's device stays out of the search and is asked by a query job over the line
        // that is already open.
        if (isEditorDevice(c.device)) {
            m_editorToAsk = c;
        } else {
            m_toAsk.append(c);
        }
    }
    // Has to come before the loop below, which clears the present flag this one tests.
    for (auto it = m_devices.cbegin(); it != m_devices.cend(); ++it) {
        if (it->present && !listed.contains(it.key())) {
            watched << it.key();
        }
    }
    // Works on a copy of the keys, because deviceGone() reaches into m_devices and emits signals
    // while the loop runs.
    const QStringList known = m_devices.keys();
    for (const QString& device : known) {
        if (m_devices.value(device).present && !listed.contains(device)) {
            deviceGone(device);
        }
    }
    // A custom lister's devices are watched too.
    m_watch.watchDevices(watched);
    updateNonKits();
    askQueued();
    startWaitingEditorWork();
    updateSearching();
}

// Forgets what was found out about the device and withdraws it from the queues, but keeps its row.
// A search or write already under way is not stopped here: probeFinished() drops the finding of a
// device that is gone, and a write ends through its own outcome.
void KitBatchWriter::deviceGone(const QString& device)
{
    Device& known = m_devices[device];
    known.present = false;
    known.identity.clear();
    known.asked = false;
    known.kit = false;
    m_toAsk.removeIf([&](const ProbeCandidate& c) { return c.device == device; });
    if (m_editorToAsk && m_editorToAsk->device == device) {
        m_editorToAsk.reset();
    }
    if (m_editorToWrite.removeAll(device) > 0) {
        // It waited for the gate: that write will not come.
        --m_writes;
        finishRunIfIdle();
    }
    const int index = indexOf(device);
    if (index < 0) {
        return;
    }
    BatchKit& kit = m_kits[index];
    kit.present = false;
    kit.doneSincePlugged = false;
    // A line failure that came before the device was seen to go was the unplugging.
    if (kit.state == BatchKit::State::Failed &&
        (kit.failure.kind == KitWriteFailure::Kind::Write ||
         kit.failure.kind == KitWriteFailure::Kind::ReadBack) &&
        kit.failure.outcome.result == ExchangeOutcome::Result::LineError) {
        // endWrite() already says Unplugged when the device is missing as the line fails. This
        // covers a node that was still there at that moment and was seen to go only later.
        kit.failure.kind = KitWriteFailure::Kind::Unplugged;
        // Goes from the newest attempt back and stops at the first one for this device, so the
        // record agrees with the row and older attempts keep their own reasons.
        for (auto it = m_attempts.rbegin(); it != m_attempts.rend(); ++it) {
            if (it->candidate.device == device) {
                if (!it->ok) {
                    it->failure.kind = KitWriteFailure::Kind::Unplugged;
                }
                break;
            }
        }
    }
    emit kitChanged(index);
}

// One search runs at a time. What is queued during it stays in m_toAsk until probeFinished() calls
// here again.
void KitBatchWriter::askQueued()
{
    if (m_probe.isRunning() || m_toAsk.isEmpty()) {
        return;
    }
    m_asking.clear();
    for (const ProbeCandidate& c : std::as_const(m_toAsk)) {
        // The identity is noted now so that probeFinished() can tell whether the answer still
        // belongs to the device that was asked.
        m_asking.insert(c.device, m_devices.value(c.device).identity);
    }
    const QList<ProbeCandidate> asked = std::exchange(m_toAsk, {});
    m_probe.start(asked);
}

void KitBatchWriter::probeFinished(const QList<ProbeFinding>& findings)
{
    const QHash<QString, QString> asked = std::exchange(m_asking, {});
    for (const ProbeFinding& finding : findings) {
        const QString& device = finding.candidate.device;
        const Device known = m_devices.value(device);
        // Gone, or gone and back, while it was asked: what it said is of no use.
        if (!known.present || known.asked || known.identity != asked.value(device)) {
            continue;
        }
        if (finding.isKit()) {
            kitFound(finding.candidate, finding.firmware, false);
        } else {
            notKit(device);
        }
    }
    updateNonKits();
    // What appeared meanwhile.
    askQueued();
    updateSearching();
}

void KitBatchWriter::kitFound(const ProbeCandidate& candidate, const QByteArray& firmware,
                              bool editorLine)
{
    Device& known = m_devices[candidate.device];
    known.asked = true;
    known.kit = true;
    int index = indexOf(candidate.device);
    if (index < 0) {
        BatchKit kit;
        kit.candidate = candidate;
        m_kits.append(kit);
        index = static_cast<int>(m_kits.size()) - 1;
        BatchKit& added = m_kits[index];
        added.firmware = firmware;
        added.onEditorLine = editorLine;
        emit kitAdded(index);
    } else {
        BatchKit& kit = m_kits[index];
        kit.candidate = candidate;
        kit.firmware = firmware;
        kit.onEditorLine = editorLine;
        kit.present = true;
        kit.doneSincePlugged = false;
        // A row whose write is still running keeps its state, since endWrite() will set it;
        // startWrite() below refuses such a row too.
        if (!kit.isRunning()) {
            // Plugged in again: a new start.
            kit.state = BatchKit::State::Waiting;
            kit.failure = {};
            kit.progress = 0;
        }
        emit kitChanged(index);
    }
    if (m_autoWrite) {
        startWrite(index);
    }
}

// The caller must call updateNonKits() afterwards, as the count is not touched here.
void KitBatchWriter::notKit(const QString& device)
{
    Device& known = m_devices[device];
    known.asked = true;
    known.kit = false;
    if (const int index = indexOf(device); index >= 0 && !m_kits.at(index).isRunning()) {
        // Something else now answers on a kit's device.
        m_kits[index].present = false;
        emit kitChanged(index);
    }
}

void KitBatchWriter::updateNonKits()
{
    int count = 0;
    for (const Device& device : std::as_const(m_devices)) {
        if (device.present && device.asked && !device.kit) {
            ++count;
        }
    }
    if (count != m_nonKits) {
        m_nonKits = count;
        emit nonKitCountChanged(count);
    }
}

void KitBatchWriter::setAutoWrite(bool on)
{
    m_autoWrite = on;
    if (!on) {
        return;
    }
    for (int i = 0; i < m_kits.size(); ++i) {
        const BatchKit& kit = m_kits.at(i);
        // Failed kits are not taken up here; they wait for rewriteFailed(), writeAll() or being
        // plugged in again.
        if (kit.present && kit.state == BatchKit::State::Waiting && !kit.doneSincePlugged) {
            startWrite(i);
        }
    }
}

int KitBatchWriter::writeAll()
{
    int started = 0;
    for (int i = 0; i < m_kits.size(); ++i) {
        // Counts a kit that only joined the queue for the gate as started, because startWrite()
        // returns true for it. Kits already done are written again.
        started += startWrite(i) ? 1 : 0;
    }
    return started;
}

int KitBatchWriter::rewriteFailed()
{
    int started = 0;
    for (int i = 0; i < m_kits.size(); ++i) {
        if (m_kits.at(i).state == BatchKit::State::Failed) {
            started += startWrite(i) ? 1 : 0;
        }
    }
    return started;
}

// Gives true when there is no gate to ask or the hold is already there, so callers may ask
// repeatedly. False means someone else has the gate.
bool KitBatchWriter::holdGate()
{
    if (!m_gate || m_hold) {
        return true;
    }
    m_hold = m_gate->tryHold();
    return bool(m_hold);
}

void KitBatchWriter::gateChanged(bool busy)
{
    if (busy) {
        return;
    }
    // Let go by someone else (or by this writer at the end of a run): what waited for it.
    QTimer::singleShot(0, this, [this] {
        // Writes on their own lines start even when the gate was refused, so the hold they lacked
        // is taken here, before the waiting work is looked at.
        if (m_writes > 0 || !m_editorToWrite.isEmpty() || m_editorToAsk) {
            holdGate();
        }
        startWaitingEditorWork();
    });
}

// The editor's line is the editor's while someone else holds the gate.
void KitBatchWriter::startWaitingEditorWork()
{
    if (m_editorToAsk && (!m_gate || !m_gate->isBusy() || m_hold)) {
        const ProbeCandidate candidate = *std::exchange(m_editorToAsk, std::nullopt);
        if (!isEditorDevice(candidate.device)) {
            // The editor let its line go meanwhile: the search opens it like any other.
            m_toAsk.append(candidate);
            askQueued();
        } else if (holdGate()) {
            auto job = std::make_unique<Job>();
            job->candidate = candidate;
            job->step = Job::Step::Query;
            job->line = m_editorLine;
            job->protocol = std::make_unique<KitProtocol>(*m_editorLine);
            Job* raw = job.get();
            connect(raw->protocol.get(), &KitProtocol::exchangeFinished, this,
                    [this, raw](const ExchangeOutcome& outcome) { exchangeFinished(*raw, outcome); });
            m_jobs.push_back(std::move(job));
            raw->protocol->startFirmwareQuery();
        } else {
            // The gate was refused, so the candidate goes back into its slot for the next time the
            // gate is let go.
            m_editorToAsk = candidate;
        }
    }
    const QList<QString> waiting = std::exchange(m_editorToWrite, {});
    // The waiting writes are taken out of the count because startWrite() counts them again. With
    // m_writes at 3 and one waiting, it drops to 2 and returns to 3 if the kit starts or queues
    // again, or stays at 2 if the kit is gone. The list must be empty by then too, or startWrite()
    // would refuse the kit as already queued.
    m_writes -= static_cast<int>(waiting.size());
    for (const QString& device : waiting) {
        if (const int index = indexOf(device); index >= 0) {
            startWrite(index);
        }
    }
    finishRunIfIdle();
    if (m_writes == 0 && m_jobs.empty()) {
        m_hold.release();
    }
    updateSearching();
}

// The run ends with its last write; a write that waited for the gate and was withdrawn counts
// for nothing.
void KitBatchWriter::finishRunIfIdle()
{
    if (m_writes != 0 || !m_runTime.isValid()) {
        return;
    }
    // A valid timer marks an open run. It is invalidated before the signals, so a call made from
    // one of their slots does not end the same run twice.
    m_runTime.invalidate();
    // A firmware query may still be using the editor's line; then exchangeFinished() lets the gate
    // go.
    if (m_jobs.empty()) {
        m_hold.release();
    }
    emit runningChanged(false);
    emit runFinished(m_runDone, m_runFailed, m_runElapsed);
}

// Starts the write of one row, or queues it for the gate, and tells whether it did either. A kit
// that is absent, running or already queued is refused, so a device has at most one write at a
// time.
bool KitBatchWriter::startWrite(int index)
{
    BatchKit& kit = m_kits[index];
    if (!kit.present || kit.isRunning() || m_editorToWrite.contains(kit.candidate.device)) {
        return false;
    }
    const bool wasRunning = m_writes > 0;
    const auto started = [&] {
        // m_writes can fall to 0 for a moment while startWaitingEditorWork() requeues its writes.
        // The timer is still valid then, so the run goes on with its counts instead of starting
        // afresh.
        if (!wasRunning && !m_runTime.isValid()) {
            m_runDone = 0;
            m_runFailed = 0;
            m_runTime.start();
            emit runningChanged(true);
        }
    };

    auto job = std::make_unique<Job>();
    job->candidate = kit.candidate;
    job->written = m_pattern;
    job->elapsed.start();
    const bool editorLine = isEditorDevice(kit.candidate.device);
    kit.onEditorLine = editorLine;
    if (editorLine) {
        if (!holdGate()) {
            // Its turn comes when the gate is let go.
            m_editorToWrite.append(kit.candidate.device);
            ++m_writes;
            started();
            kit.state = BatchKit::State::Waiting;
            emit kitChanged(index);
            return true;
        }
        job->line = m_editorLine;
    } else {
        // Nothing of the editor's is needed, but the editor is busy while kits are written.
        holdGate();
        job->ownLine = std::make_unique<SerialLine>();
        job->ownLine->setDevice(kit.candidate.device);
        job->line = job->ownLine.get();
    }
    ++m_writes;
    started();
    kit.state = BatchKit::State::Writing;
    kit.progress = 0;
    kit.failure = {};
    // The pointer stays good when m_jobs grows, since the vector moves only the owning pointers
    // and not the jobs.
    Job* raw = job.get();
    m_jobs.push_back(std::move(job));
    emit kitChanged(index);
    if (raw->ownLine) {
        // Opening a port takes a few milliseconds: one a turn of the event loop, so that twenty
        // kits started at once do not hold the window up for all of theirs.
        m_toOpen.append(raw);
        // Only the first entry sets the timer; openNext() sets it again while entries remain.
        // Three kits started together queue at sizes 1, 2 and 3 and are opened in three turns.
        if (m_toOpen.size() == 1) {
            QTimer::singleShot(0, this, &KitBatchWriter::openNext);
        }
    } else {
        startExchange(*raw);
    }
    return true;
}

void KitBatchWriter::openNext()
{
    if (m_toOpen.isEmpty()) {
        return;
    }
    // A job in this list has no protocol yet, so nothing ends it before its turn and the plain
    // pointer is still good.
    Job* job = m_toOpen.takeFirst();
    // The next turn is arranged before this port is opened, so a failure that returns early does
    // not strand the rest.
    if (!m_toOpen.isEmpty()) {
        QTimer::singleShot(0, this, &KitBatchWriter::openNext);
    }
    const QList<LineFailure> failures = openKitLine(*job->ownLine);
    if (!failures.isEmpty()) {
        KitWriteFailure failure;
        failure.kind = devicePresent(job->candidate.device) ? KitWriteFailure::Kind::CannotOpen
                                                            : KitWriteFailure::Kind::Unplugged;
        failure.lineFailure = failures.first();
        failure.written = job->written;
        endWrite(*job, failure);
        return;
    }
    startExchange(*job);
}

void KitBatchWriter::startExchange(Job& job)
{
    job.protocol = std::make_unique<KitProtocol>(*job.line);
    Job* raw = &job;
    // Connected before the write starts, so that no signal is missed. The same protocol and
    // connections serve the read-back as well.
    connect(raw->protocol.get(), &KitProtocol::progress, this,
            [this, raw](int done, int) { progressed(*raw, done); });
    connect(raw->protocol.get(), &KitProtocol::exchangeFinished, this,
            [this, raw](const ExchangeOutcome& outcome) { exchangeFinished(*raw, outcome); });
    raw->protocol->startWrite(raw->written);
}

void KitBatchWriter::progressed(Job& job, int done)
{
    const int index = indexOf(job.candidate.device);
    if (index >= 0 && job.step != Job::Step::Query) {
        m_kits[index].progress = done;
        emit kitChanged(index);
    }
}

void KitBatchWriter::exchangeFinished(Job& job, const ExchangeOutcome& outcome)
{
    switch (job.step) {
    case Job::Step::Query: {
        const ProbeCandidate candidate = job.candidate;
        // Dropped before the answer is used, because kitFound() may at once start a write over the
        // same editor line.
        dropJob(job);
        if (m_devices.value(candidate.device).present) {
            if (outcome.succeeded()) {
                kitFound(candidate, outcome.firmware, true);
            } else {
                notKit(candidate.device);
            }
        }
        updateNonKits();
        // Nothing took the line over, so the hold has no more use.
        if (m_writes == 0 && m_jobs.empty()) {
            m_hold.release();
        }
        updateSearching();
        return;
    }
    case Job::Step::Write:
        if (outcome.succeeded()) {
            // Changed before the read starts, so that the next outcome is taken as the
            // read-back's.
            job.step = Job::Step::ReadBack;
            if (const int index = indexOf(job.candidate.device); index >= 0) {
                m_kits[index].state = BatchKit::State::Verifying;
                m_kits[index].progress = 0;
                emit kitChanged(index);
            }
            job.protocol->startRead();
            return;
        }
        endWrite(job, KitWriteFailure{KitWriteFailure::Kind::Write, outcome, {}, job.written, {}});
        return;
    case Job::Step::ReadBack:
        if (!outcome.succeeded()) {
            endWrite(job,
                     KitWriteFailure{KitWriteFailure::Kind::ReadBack, outcome, {}, job.written, {}});
        } else if (outcome.pattern != job.written) {
            endWrite(job, KitWriteFailure{KitWriteFailure::Kind::Differs, outcome, {}, job.written,
                                          outcome.pattern});
        } else {
            // An empty failure has the kind None, which endWrite() takes as success.
            endWrite(job, {});
        }
        return;
    }
}

void KitBatchWriter::endWrite(Job& job, KitWriteFailure failure)
{
    const QString device = job.candidate.device;
    if (failure.outcome.result == ExchangeOutcome::Result::LineError && !devicePresent(device)) {
        failure.kind = KitWriteFailure::Kind::Unplugged;
    }
    const qint64 elapsed = job.elapsed.elapsed();
    // The job is out of the list but lives until the event loop's next turn, so its candidate can
    // still be read below.
    dropJob(job);

    const bool ok = failure.kind == KitWriteFailure::Kind::None;
    KitWriteAttempt attempt;
    attempt.endedAt = QDateTime::currentDateTime();
    attempt.candidate = job.candidate;
    attempt.ok = ok;
    attempt.failure = failure;
    attempt.elapsedMs = elapsed;
    const int index = indexOf(device);
    if (index >= 0) {
        BatchKit& kit = m_kits[index];
        attempt.firmware = kit.firmware;
        kit.state = ok ? BatchKit::State::Done : BatchKit::State::Failed;
        kit.failure = failure;
        kit.endedAt = attempt.endedAt;
        kit.elapsedMs = elapsed;
        kit.doneSincePlugged = ok && kit.present;
        if (failure.kind == KitWriteFailure::Kind::Unplugged) {
            kit.present = false;
        }
    }
    if (failure.kind == KitWriteFailure::Kind::Unplugged) {
        // Whatever is there at the next look is a kit plugged in again.
        Device& known = m_devices[device];
        // Without this, a device that returned with the same identity would look unchanged to
        // devicesChanged() and would not be asked again.
        known.present = false;
        known.identity.clear();
    }
    m_attempts.append(attempt);
    if (ok) {
        ++m_doneCount;
        ++m_runDone;
    } else {
        ++m_runFailed;
    }
    --m_writes;
    // Kept at each end because finishRunIfIdle() may come later, when a waiting write is
    // withdrawn; the run's time then still reaches to the last write that ended.
    m_runElapsed = m_runTime.elapsed();
    if (index >= 0) {
        emit kitChanged(index);
        emit kitFinished(index, attempt);
    }
    // Comes after kitFinished(), so a write started from that signal keeps m_writes above 0 and
    // joins the same run.
    finishRunIfIdle();
}

// The job leaves the list at once; it is destroyed from the event loop, since its protocol may
// be the one signalling now.
void KitBatchWriter::dropJob(Job& job)
{
    const auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                                 [&](const auto& held) { return held.get() == &job; });
    if (it == m_jobs.end()) {
        return;
    }
    if (job.protocol) {
        job.protocol->disconnect(this);
    }
    if (job.ownLine) {
        // Closes the port now rather than when the job is destroyed, so the device can be opened
        // again without waiting for that.
        job.ownLine->setOpen(false);
    }
    m_ended.push_back(std::move(*it));
    m_jobs.erase(it);
    QTimer::singleShot(0, this, [this] { m_ended.clear(); });
}

} // namespace mirelo
