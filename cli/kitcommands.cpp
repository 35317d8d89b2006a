/*
 * Runs the info, read, write, verify and restore commands on one or more kits at the same time.
 * start() prepares the expected pattern and the list of stages, then startPorts() makes one job
 * for each port, after a search for kits if all of them were asked for. Each job goes through its
 * stages by way of its session's signals: stageFinished() starts the next stage or passes the job
 * to portSucceeded() or portFailed(). Every job ends in jobOver(), and the last one to end makes
 * finished() carry the shared exit status.
 */
#include "kitcommands.h"

#include "exitstatus.h"
#include "filetexts.h"
#include "kitfinder.h"
#include "output.h"
#include "patterncommands.h"
#include "pattern.h"
#include "kitprotocol.h"
#include "kittexts.h"
#include "patterncompare.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace mirelo::cli {

namespace {

// What each stage counts its progress in: reply bytes, or pattern bytes acknowledged.
constexpr int firmwareUnits = KitProtocol::progressTotal(KitExchange::FirmwareQuery);
constexpr int readUnits = KitProtocol::progressTotal(KitExchange::ReadPattern);
constexpr int writeUnits = KitProtocol::progressTotal(KitExchange::WritePattern);

// The JSON form of one pattern byte, used for both sides of a difference.
QJsonObject byteObject(quint8 b)
{
    return {{QStringLiteral("mode"), patternMode(b)}, {QStringLiteral("time"), patternTime(b)}};
}

// Two lower-case hex digits for each byte, in pattern order and without separators.
QString hexBytes(const PatternBytes& pattern)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(pattern.data()), patternByteCount).toHex());
}

} // namespace

// The state of one port while it goes through its stages. The jobs are held by pointer in m_jobs,
// so a job's address stays the same while the signal handlers refer to it.
struct KitCommands::Job
{
    KitPort port;
    std::unique_ptr<KitSession> session;
    // The last exchange's end.
    ExchangeOutcome outcome;
    // The same list for each port; `current` is the index of the stage now running.
    std::vector<Stage> stages;
    std::size_t current = 0;
    // Units of the stages already finished; the running stage's own count is added to it for the
    // progress shown.
    int unitsBefore = 0;
    int totalUnits = 0;
    // The port's index in the request, which also selects its output file and its progress entry.
    int entry = 0;
    // The JSON object for this port, filled in step by step and given out once, on success or on
    // failure.
    QJsonObject result;
};

KitCommands::KitCommands(const Request& request, Output& out, QObject* parent)
    : QObject(parent)
    , m_request(request)
    , m_out(out)
{}

// Defined here because destroying the jobs needs the complete Job type.
KitCommands::~KitCommands() = default;

// Returns before any exchange has ended; the outcome comes through finished(), so the event loop
// must run.
void KitCommands::start()
{
    const bool needsFile =
        m_request.command == Command::Write || m_request.command == Command::Verify;
    // The file is read before a port is used, so an unreadable pattern ends the run with no kit
    // written to.
    if (needsFile) {
        const std::optional<PatternBytes> pattern =
            readPatternOrReport(m_request.files.first(), m_request.lenient, m_out);
        if (!pattern) {
            // Sent from the event loop and not from within start(), so the caller has returned
            // from start() before it hears of the end.
            QTimer::singleShot(0, this, [this] { emit finished(exitFileFailed); });
            return;
        }
        m_expected = *pattern;
    } else if (m_request.command == Command::Restore) {
        // A restore is a write of a pattern made of one repeated byte, and it is verified against
        // that same pattern.
        m_expected = filledPattern(kitDefaultPatternByte);
    }

    std::vector<Stage> stages;
    switch (m_request.command) {
    case Command::Info:
        stages = {Stage::Firmware};
        break;
    case Command::Read:
    case Command::Verify:
        stages = {Stage::Read};
        break;
    case Command::Write:
        // The read after a write is the verification: stageFinished() compares what it brings with
        // m_expected. A restore has no way to leave it out.
        stages = m_request.verify ? std::vector<Stage>{Stage::Write, Stage::Read}
                                  : std::vector<Stage>{Stage::Write};
        break;
    case Command::Restore:
        stages = {Stage::Write, Stage::Read};
        break;
    default:
        break;
    }
    m_stages = stages;
    // The stages must be set by now, because startPorts() runs later, from kitsFound(), and uses
    // them.
    if (m_request.allKits) {
        m_finder = std::make_unique<KitFinder>(m_out, m_request.portMapping);
        connect(m_finder.get(), &KitFinder::finished, this, &KitCommands::kitsFound);
        m_finder->start();
        return;
    }
    startPorts();
}

// --port all: the kits found are the ports, each under its COM number where one stands for it;
// a read names each one's file after it, as with several ports.
void KitCommands::kitsFound(const QList<ProbeFinding>& findings)
{
    // Collected apart from the request, whose single output name is the pattern for every new name
    // until the loop is done.
    QList<PatternFileName> outputs;
    QSet<QString> names;
    for (const ProbeFinding& finding : findings) {
        if (!finding.isKit()) {
            continue;
        }
        const ProbeCandidate& c = finding.candidate;
        // A port number of 0 means that no COM number stands for the device, so the device serves
        // as the name as well.
        const KitPort port = c.portNumber > 0 ? KitPort{QStringLiteral("COM%1").arg(c.portNumber),
                                                        c.device, c.portNumber}
                                              : KitPort{c.device, c.device, 0};
        m_request.ports.append(port);
        if (!m_request.outputs.isEmpty()) {
            const PatternFileName& file = m_request.outputs.first();
            QString name = outputNameForPort(file.name, port);
            // Two devices of one name in different folders.
            for (int n = 2; names.contains(name); ++n) {
                name = outputNameForPort(
                    file.name, KitPort{QStringLiteral("%1-%2").arg(port.name).arg(n), c.device, 0});
            }
            names.insert(name);
            // Added in step with the ports, so that one index fits both lists.
            outputs.append({name, file.format, file.formatByContent});
        }
    }
    // Without a kit, the message lists each candidate asked and what came of it, both as text and
    // as JSON, and the run ends with the kit status.
    if (m_request.ports.isEmpty()) {
        QStringList lines{QStringLiteral("no kit found")};
        QJsonArray asked;
        for (const ProbeFinding& finding : findings) {
            lines << QStringLiteral("  %1: %2")
                         .arg(candidateLabel(finding.candidate), findingText(finding));
            asked.append(findingObject(finding));
        }
        m_out.failure(lines.join(u'\n'),
                      {{QStringLiteral("command"), commandName(m_request.command)},
                       {QStringLiteral("ok"), false},
                       {QStringLiteral("error"), QStringLiteral("no kit found")},
                       {QStringLiteral("asked"), asked}});
        QTimer::singleShot(0, this, [this] { emit finished(exitKitFailed); });
        return;
    }
    if (!m_request.outputs.isEmpty()) {
        m_request.outputs = outputs;
    }
    startPorts();
}

// Needs at least one port, since finished() is sent only when a job ends. It creates and connects
// all the jobs first and starts them in a second loop.
void KitCommands::startPorts()
{
    // The full length of a port's progress bar: a write with verification counts writeUnits +
    // readUnits.
    int totalUnits = 0;
    for (const Stage stage : m_stages) {
        totalUnits += stage == Stage::Firmware ? firmwareUnits
                      : stage == Stage::Read   ? readUnits
                                               : writeUnits;
    }

    for (int i = 0; i < m_request.ports.size(); ++i) {
        auto job = std::make_unique<Job>();
        job->port = m_request.ports.at(i);
        job->session = std::make_unique<KitSession>(job->port);
        job->stages = m_stages;
        job->totalUnits = totalUnits;
        job->entry = i;
        job->result = {{QStringLiteral("port"), job->port.name},
                       {QStringLiteral("device"), job->port.device},
                       {QStringLiteral("command"), commandName(m_request.command)}};
        if (!m_request.files.isEmpty()) {
            job->result.insert(QStringLiteral("file"), m_request.files.first().name);
        }
        // The handlers keep the plain pointer, as the unique_ptr is moved into m_jobs below; the
        // job it points to does not move.
        Job* raw = job.get();
        connect(raw->session.get(), &KitSession::progress, this,
                [this, raw](int done, int) { showProgress(*raw, done); });
        connect(raw->session.get(), &KitSession::finished, this,
                [this, raw](const ExchangeOutcome& outcome) { stageFinished(*raw, outcome); });
        m_jobs.push_back(std::move(job));
    }
    // Set before the first stage starts, so a job that ends early cannot bring the count to zero
    // while others have yet to start.
    m_running = static_cast<int>(m_jobs.size());
    for (const auto& job : m_jobs) {
        showProgress(*job, 0);
        startStage(*job);
    }
}

// `done` counts only the running stage. In the verification after a write, the fraction is
// (writeUnits + done) / (writeUnits + readUnits), so the bar goes on from where the write left it.
void KitCommands::showProgress(Job& job, int done)
{
    const double fraction =
        job.totalUnits > 0 ? double(job.unitsBefore + done) / job.totalUnits : 0;
    m_out.setProgress(job.entry, job.port.label(), fraction);
}

// Starts the exchange for the job's current stage; the index must be within the list. Only a write
// hands the pattern to the session.
void KitCommands::startStage(Job& job)
{
    bool started = false;
    switch (job.stages[job.current]) {
    case Stage::Firmware:
        started = job.session->start(KitExchange::FirmwareQuery);
        break;
    case Stage::Read:
        started = job.session->start(KitExchange::ReadPattern);
        break;
    case Stage::Write:
        started = job.session->start(KitExchange::WritePattern, m_expected);
        break;
    }
    if (!started) {
        // Reported from the event loop, so that the loop in startPorts() can start the remaining
        // jobs before this one is counted as over.
        QTimer::singleShot(0, this, [this, &job] {
            portFailed(job, QStringLiteral("an exchange with this kit is already running"),
                       exitKitFailed, stageName(job));
        });
    }
}

// The stage's name in the JSON of a failure. The same read exchange is called "read" for the read
// command and "verify" for the others.
QString KitCommands::stageName(const Job& job) const
{
    const Stage stage = job.stages[job.current];
    const bool verifying = stage == Stage::Read && m_request.command != Command::Read;
    return stage == Stage::Firmware ? QStringLiteral("info")
           : stage == Stage::Write  ? QStringLiteral("write")
           : verifying              ? QStringLiteral("verify")
                                    : QStringLiteral("read");
}

// Decides what follows an exchange: a failed one ends the job, a verifying read must match the
// expected pattern, and otherwise the next stage starts or the job succeeds.
void KitCommands::stageFinished(Job& job, const ExchangeOutcome& outcome)
{
    const Stage stage = job.stages[job.current];
    const bool verifying = stage == Stage::Read && m_request.command != Command::Read;
    // Kept because portSucceeded() takes the firmware or the pattern from the last exchange.
    job.outcome = outcome;
    if (!outcome.succeeded()) {
        const QString panel = messagePanelText(outcome);
        if (!panel.isEmpty()) {
            job.result.insert(QStringLiteral("panelText"), panel);
        }
        portFailed(job, exchangeFailureText(outcome), exitKitFailed, stageName(job));
        return;
    }
    // Raised before the next stage starts, so that its count from zero does not set the bar back.
    job.unitsBefore += stage == Stage::Firmware ? firmwareUnits
                       : stage == Stage::Read   ? readUnits
                                                : writeUnits;
    // Covers the verify command as well as the check after a write or a restore; the wording
    // differs, since only verify compares with a file the kit was not just given.
    if (verifying) {
        const std::optional<PatternDifference> difference =
            firstDifference(m_expected, outcome.pattern);
        if (difference) {
            job.result.insert(
                QStringLiteral("difference"),
                QJsonObject{{QStringLiteral("step"), difference->step},
                            {QStringLiteral("led"), difference->led},
                            {QStringLiteral("expected"), byteObject(difference->expected)},
                            {QStringLiteral("found"), byteObject(difference->actual)},
                            {QStringLiteral("differingBytes"), difference->differingBytes}});
            const QString what =
                m_request.command == Command::Verify
                    ? QStringLiteral("differs from %1").arg(m_request.files.first().name)
                    : QStringLiteral("verification failed, the kit holds something "
                                     "else");
            portFailed(job, QStringLiteral("%1: %2").arg(what, differenceText(*difference)), exitKitFailed,
                       QStringLiteral("verify"));
            return;
        }
    }
    // With the stages write and read, the index goes from 0 to 1 after the write and the read
    // starts; after the read it is 2, the size of the list, and the job has succeeded.
    if (++job.current < job.stages.size()) {
        startStage(job);
        return;
    }
    portSucceeded(job);
}

// Completes the JSON object, words the result for the command and ends the job. For a read it also
// saves the pattern, so the job can still fail here.
void KitCommands::portSucceeded(Job& job)
{
    const QString label = job.port.label();
    QString text;
    job.result.insert(QStringLiteral("ok"), true);
    switch (m_request.command) {
    case Command::Info: {
        const QString firmware = KitProtocol::firmwareText(job.outcome.firmware);
        job.result.insert(QStringLiteral("firmware"), firmware);
        text = QStringLiteral("%1: %2").arg(label, firmware);
        break;
    }
    case Command::Read: {
        const PatternBytes& pattern = job.outcome.pattern;
        job.result.insert(QStringLiteral("bytes"), hexBytes(pattern));
        // No output file means standard output. Without --json only the .eep text is written
        // there, with no result line that would mix with it. This branch ends the job itself, as
        // it returns before the common end below.
        if (m_request.outputs.isEmpty()) {
            // The .eep text is the result itself; with --json it travels in the object.
            const QByteArray eep = encodePattern(pattern, PatternFormat::Eep);
            if (m_out.json()) {
                job.result.insert(QStringLiteral("eep"), QString::fromLatin1(eep));
            } else {
                m_out.data(eep);
            }
            m_out.setProgress(job.entry, label, 1.0);
            if (m_out.json()) {
                m_out.result({}, job.result);
            }
            jobOver();
            return;
        }
        const PatternFileName& file = m_request.outputs.at(job.entry);
        job.result.insert(QStringLiteral("file"), file.name);
        const FileSaveResult saved = savePatternFile(file.name, file.format, pattern);
        if (!saved.ok()) {
            // The exchange went well but the file did not, so the stage is "save" and the status
            // that of a file. portFailed() replaces the "ok" value set to true above.
            portFailed(job, saveFailureText(file.name, saved), exitFileFailed,
                       QStringLiteral("save"));
            return;
        }
        text = QStringLiteral("%1: read into %2").arg(label, file.name);
        break;
    }
    case Command::Write:
        // Tells whether the check was made. When it was, it also passed, because a difference
        // would have ended the job in stageFinished().
        job.result.insert(QStringLiteral("verified"), m_request.verify);
        text = m_request.verify ? QStringLiteral("%1: written and verified").arg(label)
                                : QStringLiteral("%1: written, not verified").arg(label);
        break;
    case Command::Verify:
        job.result.insert(QStringLiteral("verified"), true);
        text = QStringLiteral("%1: same as %2").arg(label, m_request.files.first().name);
        break;
    case Command::Restore:
        job.result.insert(QStringLiteral("verified"), true);
        text = QStringLiteral("%1: default pattern restored and verified").arg(label);
        break;
    default:
        break;
    }
    m_out.setProgress(job.entry, label, 1.0);
    m_out.result(text, job.result);
    jobOver();
}

// Reports the failure of one port and ends its job; the other ports go on. The bar is filled as
// well, since nothing more will happen on this port.
void KitCommands::portFailed(Job& job, const QString& text, int status, const QString& stage)
{
    const QString line = QStringLiteral("%1: %2").arg(job.port.label(), text);
    job.result.insert(QStringLiteral("ok"), false);
    job.result.insert(QStringLiteral("stage"), stage);
    job.result.insert(QStringLiteral("error"), line);
    m_out.setProgress(job.entry, job.port.label(), 1.0);
    m_out.failure(line, job.result);
    // A kit that failed outweighs a file that could not be written: a script retries the kit.
    if (status == exitKitFailed || m_status == exitSuccess) {
        // If a file fails first (3) and a kit later (1), the status becomes 1; in the opposite
        // order it stays 1.
        m_status = status;
    }
    jobOver();
}

// Must be called exactly once for each job, at its end, whatever the outcome. With three ports,
// the third call brings the count to zero and ends the run.
void KitCommands::jobOver()
{
    if (--m_running == 0) {
        m_out.endProgress();
        // The sessions close their ports as the run ends.
        QTimer::singleShot(0, this, [this] { emit finished(m_status); });
    }
}

} // namespace mirelo::cli
