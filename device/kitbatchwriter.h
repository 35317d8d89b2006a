#pragma once

#include "busygate.h"
#include "devicewatch.h"
#include "exchangeoutcome.h"
#include "kitprobe.h"
#include "pattern.h"
#include "portmapping.h"
#include "serialadapters.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace mirelo {

class SerialLine;

// Why writing a kit did not end well. It says what happened, in no one's words.
struct KitWriteFailure
{
    enum class Kind
    {
        None,
        // The kit was pulled out while it was written or read back.
        Unplugged,
        // Its port did not open: `lineFailure` says why.
        CannotOpen,
        // The write failed: `outcome` says how.
        Write,
        // The write went through but its read-back failed: `outcome` says how.
        ReadBack,
        // The kit holds something other than `written`: `readBack`.
        Differs,
    };

    Kind kind = Kind::None;
    ExchangeOutcome outcome;
    LineFailure lineFailure;
    PatternBytes written{};
    PatternBytes readBack{};
};

// A kit the batch has found: a device that answered as a kit, with how its last write went.
struct BatchKit
{
    enum class State
    {
        // Found, not written since it was plugged in (or the last write was not started yet).
        Waiting,
        Writing,
        Verifying,
        Done,
        Failed,
    };

    ProbeCandidate candidate;
    // The kit's 12 firmware bytes.
    QByteArray firmware;
    State state = State::Waiting;
    // Writing: pattern bytes acknowledged of 256. Verifying: read-back bytes of 257.
    int progress = 0;
    KitWriteFailure failure;
    // When the last write ended, and how long it took with its read-back.
    QDateTime endedAt;
    qint64 elapsedMs = 0;
    // The device is there. A kit pulled out keeps its row, and comes back to it.
    bool present = true;
    // The kit is on the editor's own connection, and is written over it.
    bool onEditorLine = false;
    // Written and verified since it was last plugged in: automatic writing leaves it alone.
    bool doneSincePlugged = false;

    bool isRunning() const { return state == State::Writing || state == State::Verifying; }
};

// One write of one kit, as the record keeps it.
struct KitWriteAttempt
{
    QDateTime endedAt;
    ProbeCandidate candidate;
    QByteArray firmware;
    bool ok = false;
    KitWriteFailure failure;
    qint64 elapsedMs = 0;
};

// Writes one pattern into many kits, each verified by reading it back: every kit found at once,
// the failed ones again, and, with automatic writing on, each kit as it is plugged in. The kits
// are found by the port dialog's search (KitProbe over probeCandidates()), looked for again
// whenever DeviceWatch sees the devices change, and only while watching. Each kit has its own
// serial line and protocol, all on the one event loop; a kit on the editor's own connection is
// written over that line, and only while the editor's gate can be held.
//
// The gate is held from the first kit's start to the last kit's end, so the editor is busy as
// for any exchange meanwhile and a close of it waits; a kit that needs the editor's line waits
// while someone else holds the gate, and starts when it is let go.
class KitBatchWriter : public QObject
{
    Q_OBJECT
public:
    explicit KitBatchWriter(QObject* parent = nullptr);
    ~KitBatchWriter() override;

    // Where the adapters come from: listSerialAdapters() unless a test gives its own.
    void setAdapterLister(SerialAdapterLister lister);
    // Which devices COM1 to COM4 stand for.
    void setPortMapping(const PortMapping& mapping);
    // The editor's connection and the gate of its exchanges; both must outlive the writer.
    // Either may be null (mirelo-cli has neither).
    void setEditor(SerialLine* line, BusyGate* gate);

    // What later writes send; a write under way keeps what it started with.
    void setPattern(const PatternBytes& pattern) { m_pattern = pattern; }
    const PatternBytes& pattern() const { return m_pattern; }

    // Looks for kits at once and whenever the devices change, until stopWatching(), which
    // gives up a search under way (writes under way run to their end).
    void startWatching();
    void stopWatching();
    bool isWatching() const { return m_watch.isRunning(); }
    // A search runs, or devices wait for one.
    bool isSearching() const;

    // A kit that is found (new, or back after being pulled out) is written at once, and so is
    // every listed kit not written since it was plugged in when this is turned on.
    void setAutoWrite(bool on);
    bool autoWrites() const { return m_autoWrite; }

    // Writes every listed kit that is there and not being written; how many were started.
    int writeAll();
    // The same for the kits whose last write failed.
    int rewriteFailed();

    const QList<BatchKit>& kits() const { return m_kits; }
    // Devices there that were asked and are not kits.
    int nonKitCount() const { return m_nonKits; }
    // Every write that ended, oldest first.
    const QList<KitWriteAttempt>& attempts() const { return m_attempts; }
    // Writes that ended well.
    int doneCount() const { return m_doneCount; }
    // A kit is being written (or waits for the gate to be written).
    bool isRunning() const { return m_writes > 0; }

signals:
    void kitAdded(int index);
    // Its state, its progress or whether it is there changed.
    void kitChanged(int index);
    void nonKitCountChanged(int count);
    void searchingChanged(bool searching);
    void runningChanged(bool running);
    // A kit's write ended; `attempt` is the record's newest entry.
    void kitFinished(int index, const mirelo::KitWriteAttempt& attempt);
    // Every kit written since none was has ended: how many ended well and how many did not,
    // and how long it all took.
    void runFinished(int done, int failed, qint64 elapsedMs);

private:
    struct Job;
    struct Device
    {
        bool present = false;
        // What the name leads to, and when that was made: a device made again is another.
        QString identity;
        // Asked since it appeared, and what it was.
        bool asked = false;
        bool kit = false;
    };

    void devicesChanged();
    void deviceGone(const QString& device);
    void askQueued();
    void probeFinished(const QList<ProbeFinding>& findings);
    void kitFound(const ProbeCandidate& candidate, const QByteArray& firmware, bool editorLine);
    void notKit(const QString& device);
    bool isEditorDevice(const QString& device) const;
    int indexOf(const QString& device) const;
    bool startWrite(int index);
    void openNext();
    void startExchange(Job& job);
    void startWaitingEditorWork();
    bool holdGate();
    void gateChanged(bool busy);
    void progressed(Job& job, int done);
    void exchangeFinished(Job& job, const ExchangeOutcome& outcome);
    void endWrite(Job& job, KitWriteFailure failure);
    void dropJob(Job& job);
    void finishRunIfIdle();
    void updateNonKits();
    void updateSearching();

    SerialAdapterLister m_lister;
    PortMapping m_mapping;
    SerialLine* m_editorLine = nullptr;
    BusyGate* m_gate = nullptr;
    BusyGate::Hold m_hold;
    DeviceWatch m_watch;
    KitProbe m_probe;
    PatternBytes m_pattern{};
    QHash<QString, Device> m_devices;
    // Devices that appeared and wait to be asked, and the one on the editor's line that waits
    // for the gate.
    QList<ProbeCandidate> m_toAsk;
    // The devices the search is asking, with what each led to when it was asked.
    QHash<QString, QString> m_asking;
    std::optional<ProbeCandidate> m_editorToAsk;
    // Kits that wait for the gate to be written over the editor's line.
    QList<QString> m_editorToWrite;
    std::vector<std::unique_ptr<Job>> m_jobs;
    std::vector<std::unique_ptr<Job>> m_ended;
    // Writes whose line waits to be opened, in turn.
    QList<Job*> m_toOpen;
    QList<BatchKit> m_kits;
    QList<KitWriteAttempt> m_attempts;
    int m_nonKits = 0;
    int m_doneCount = 0;
    // Writes under way or waiting for the gate, and the run they make.
    int m_writes = 0;
    int m_runDone = 0;
    int m_runFailed = 0;
    QElapsedTimer m_runTime;
    qint64 m_runElapsed = 0;
    bool m_autoWrite = false;
    bool m_searching = false;
};

// What a device's name leads to now and when that was made: a kit plugged in again under the same
// name is another device than the one pulled out. Empty when the device is not there.
QString deviceIdentity(const QString& device);

} // namespace mirelo

Q_DECLARE_METATYPE(mirelo::KitWriteAttempt)
