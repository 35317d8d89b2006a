#pragma once

#include "exchangeoutcome.h"
#include "serialadapters.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace mirelo {

// A device that may have a kit behind it.
struct ProbeCandidate
{
    QString device;
    // The COM number (1 to 4) that stands for the device; 0 when none does.
    int portNumber = 0;
    // What the system says about the adapter; empty but for `device` when it knows nothing.
    SerialAdapter adapter;
    // Whether the device is there. One that is not is reported, never opened.
    bool present = true;
};

// The devices behind COM1 to COM4 in `mapping`, present or not, in that order, then every adapter of
// `adapters` that no COM number stands for, in the order given. A device under two names (a COM
// number's link and the adapter's own path) is one candidate, with the COM number.
QList<ProbeCandidate> probeCandidates(const PortMapping& mapping,
                                      const QList<SerialAdapter>& adapters);

// What asking one candidate found. It says what happened, in no one's words: the port dialog and
// mirelo-cli each put it in their own.
struct ProbeFinding
{
    enum class Result
    {
        // It answered "V" with the 12 bytes of a firmware text, and then kept quiet.
        Kit,
        // The device is not there.
        NotPresent,
        // Another program holds it (its lock file, or an exclusive open): it was not asked.
        Busy,
        // It could not be opened for another reason: `failure` says why.
        CannotOpen,
        // Nothing came back within the firmware query's limit.
        NoAnswer,
        // Fewer than 12 bytes came back (`answered` of them).
        ShortAnswer,
        // 12 bytes came, but they are no text (`firmware` holds them).
        NotText,
        // It answered, but went on sending: a device that talks by itself.
        KeptSending,
        // The line failed while it was asked (the adapter pulled out): `failure` says why.
        LineError,
    };

    ProbeCandidate candidate;
    Result result = Result::NoAnswer;
    // The 12 bytes of the answer: the kit's firmware text, or what came in its place.
    QByteArray firmware;
    // ShortAnswer: the bytes that came.
    int answered = 0;
    // Busy, CannotOpen, LineError: what went wrong on the line.
    LineFailure failure;

    bool isKit() const { return result == Result::Kit; }
    // Whether the device was there to be looked at (every result but NotPresent).
    bool present() const { return result != Result::NotPresent; }
};

// Looks for kits: every candidate is asked for its firmware text at once, each on a serial line
// and with a kit protocol of its own, all on the one event loop, so the whole takes about one
// query's limit however many there are. A device that never answers costs only that limit; one
// that streams, or answers with something else, is simply not a kit. Every port is closed again
// before finished().
//
// A candidate is a kit when it answers the firmware query in full, with text, and sends no more
// than a few bytes more until the query's limit has passed (a kit says its text and is quiet;
// a device that talks by itself goes on).
class KitProbe : public QObject
{
    Q_OBJECT
public:
    explicit KitProbe(QObject* parent = nullptr);
    ~KitProbe() override;

    // Opens and asks every candidate that is present; false, doing nothing, while a probe runs.
    // candidateAsked() is emitted from here for each candidate asked; candidateFinished() for
    // each candidate and then finished() follow from the event loop.
    bool start(const QList<ProbeCandidate>& candidates);
    // Ends a running probe at once: its ports are closed and finished() is not emitted.
    void cancel();
    bool isRunning() const { return m_running; }

    // After its answer a kit may send this many bytes more (a longer text, noise on the line)
    // and still be a kit.
    static constexpr int bytesAllowedAfterAnswer = 12;
    // How long a kit that answered at the last moment must still keep quiet.
    static constexpr int shortestQuietMs = 100;

signals:
    // The firmware query has been sent on its way to candidate `index` (of the list given to
    // start()).
    void candidateAsked(int index);
    void candidateFinished(int index, const mirelo::ProbeFinding& finding);
    // Every candidate's finding, in the order of the candidates.
    void finished(const QList<mirelo::ProbeFinding>& findings);

private:
    struct Asking;
    void answerCame(Asking& asking, const ExchangeOutcome& outcome);
    void listenAfterAnswer(Asking& asking);
    void takeWhatFollows(Asking& asking);
    void conclude(Asking& asking, ProbeFinding::Result result);
    void scheduleReport();
    void report(int generation);

    std::vector<std::unique_ptr<Asking>> m_asking;
    QList<ProbeFinding> m_findings;
    // Candidates whose finding is made and not yet told.
    QList<int> m_untold;
    // Candidates still being asked.
    int m_asked = 0;
    bool m_running = false;
    bool m_reportQueued = false;
    // Bumped by every start and cancel, so that a report queued for an earlier probe finds it
    // gone.
    int m_generation = 0;
};

} // namespace mirelo

Q_DECLARE_METATYPE(mirelo::ProbeFinding)
