#include "kitwatch.h"

#include "exitstatus.h"
#include "filetexts.h"
#include "kitprotocol.h"
#include "kitsession.h"
#include "kittexts.h"
#include "output.h"
#include "patterncommands.h"
#include "patterncompare.h"
#include "utilities.h"

#include <QJsonObject>
#include <QTimer>

namespace mirelo::cli {

namespace {

} // namespace

QString watchedKitLabel(const KitWriteAttempt& attempt)
{
    QStringList parts;
    if (attempt.candidate.portNumber > 0) {
        parts << QStringLiteral("COM%1").arg(attempt.candidate.portNumber);
    }
    parts << attempt.candidate.device;
    if (const QString firmware = KitProtocol::firmwareText(attempt.firmware).trimmed();
        !firmware.isEmpty()) {
        parts << firmware;
    }
    return parts.join(u' ');
}

QString writeFailureText(const KitWriteFailure& failure)
{
    using Kind = KitWriteFailure::Kind;
    switch (failure.kind) {
    case Kind::None:
        return {};
    case Kind::Unplugged:
        return QStringLiteral("unplugged during the write");
    case Kind::CannotOpen:
        return cannotOpenText(failure.lineFailure);
    case Kind::Write:
    case Kind::ReadBack:
        return exchangeFailureText(failure.outcome);
    case Kind::Differs:
        if (const auto difference = firstDifference(failure.written, failure.readBack)) {
            return QStringLiteral("verification failed, the kit holds something else: %1")
                .arg(differenceText(*difference));
        }
        return QStringLiteral("verification failed");
    }
    return {};
}

KitWatch::KitWatch(const Request& request, Output& out, QObject* parent)
    : QObject(parent)
    , m_request(request)
    , m_out(out)
{
    connect(&m_writer, &KitBatchWriter::kitFinished, this,
            [this](int, const KitWriteAttempt& attempt) { kitFinished(attempt); });
    connect(&m_writer, &KitBatchWriter::runningChanged, this, [this](bool running) {
        if (!running) {
            finishIfIdle();
        }
    });
    connect(&m_interruption, &Interruption::interrupted, this, &KitWatch::stop);
}

void KitWatch::start()
{
    const std::optional<PatternBytes> pattern =
        readPatternOrReport(m_request.files.first(), m_request.lenient, m_out);
    if (!pattern) {
        m_finished = true;
        QTimer::singleShot(0, this, [this] { emit finished(exitFileFailed); });
        return;
    }
    m_writer.setPortMapping(m_request.portMapping);
    m_writer.setPattern(*pattern);
    m_writer.setAutoWrite(true);
    m_writer.startWatching();
    m_out.note(QStringLiteral("watching for kits: each one found is written and verified; "
                              "Ctrl+C ends"));
}

void KitWatch::stop()
{
    if (m_stopping) {
        return;
    }
    m_stopping = true;
    m_writer.stopWatching();
    m_writer.setAutoWrite(false);
    if (m_writer.isRunning()) {
        m_out.note(QStringLiteral("ending once the kits being written are done"));
    }
    finishIfIdle();
}

void KitWatch::kitFinished(const KitWriteAttempt& attempt)
{
    const QString label = watchedKitLabel(attempt);
    QJsonObject object{{QStringLiteral("command"), commandName(m_request.command)},
                       {QStringLiteral("file"), m_request.files.first().name},
                       {QStringLiteral("device"), attempt.candidate.device},
                       {QStringLiteral("firmware"),
                        KitProtocol::firmwareText(attempt.firmware).trimmed()},
                       {QStringLiteral("time"), attempt.endedAt.toString(Qt::ISODate)},
                       {QStringLiteral("seconds"), double(attempt.elapsedMs) / 1000.0},
                       {QStringLiteral("ok"), attempt.ok}};
    if (attempt.candidate.portNumber > 0) {
        object.insert(QStringLiteral("port"), QStringLiteral("COM%1").arg(attempt.candidate.portNumber));
    }
    if (attempt.ok) {
        ++m_done;
        object.insert(QStringLiteral("verified"), true);
        m_out.result(QStringLiteral("%1 written and verified in %2 s")
                         .arg(label, elapsedSecondsText(attempt.elapsedMs)),
                     object);
        return;
    }
    ++m_failed;
    using Kind = KitWriteFailure::Kind;
    const Kind kind = attempt.failure.kind;
    object.insert(QStringLiteral("stage"), kind == Kind::CannotOpen ? QStringLiteral("open")
                                           : kind == Kind::Write    ? QStringLiteral("write")
                                           : kind == Kind::Unplugged
                                               ? QStringLiteral("unplugged")
                                               : QStringLiteral("verify"));
    const QString line = QStringLiteral("%1 failed after %2 s: %3")
                             .arg(label, elapsedSecondsText(attempt.elapsedMs),
                                  writeFailureText(attempt.failure));
    object.insert(QStringLiteral("error"), line);
    m_out.failure(line, object);
}

void KitWatch::finishIfIdle()
{
    if (!m_stopping || m_finished || m_writer.isRunning()) {
        return;
    }
    m_finished = true;
    const QString summary =
        QStringLiteral("%1 %2 written and verified, %3 failed")
            .arg(m_done)
            .arg(m_done == 1 ? QStringLiteral("kit") : QStringLiteral("kits"))
            .arg(m_failed);
    m_out.result(summary, {{QStringLiteral("command"), commandName(m_request.command)},
                           {QStringLiteral("summary"), true},
                           {QStringLiteral("done"), m_done},
                           {QStringLiteral("failed"), m_failed},
                           {QStringLiteral("ok"), m_failed == 0}});
    const int status = m_failed == 0 ? exitSuccess : exitKitFailed;
    QTimer::singleShot(0, this, [this, status] { emit finished(status); });
}

} // namespace mirelo::cli
