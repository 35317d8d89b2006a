#pragma once

#include "kitprobe.h"

#include <QJsonObject>
#include <QObject>

namespace mirelo::cli {

class Output;

// mirelo-cli's search for kits: every candidate (the devices behind COM1 to COM4 and the serial
// adapters listSerialAdapters() gives) asked at once through the core's KitProbe, with a progress
// entry each while it runs.
class KitFinder : public QObject
{
    Q_OBJECT
public:
    KitFinder(Output& out, const PortMapping& mapping, QObject* parent = nullptr);

    // finished() follows from the event loop.
    void start();

signals:
    void finished(const QList<mirelo::ProbeFinding>& findings);

private:
    Output& m_out;
    const PortMapping m_mapping;
    KitProbe m_probe;
    QList<ProbeCandidate> m_candidates;
};

// "COM1 (/dev/ttyUSB0)", or the device alone when no COM number stands for it.
QString candidateLabel(const ProbeCandidate& candidate);
// What was found, for a shell user: "kit, firmware KITSIM V1.00", "no answer within 1 s", ...
QString findingText(const ProbeFinding& finding);
// One candidate as a JSON object: its device, COM number, what the system says of it and what
// was found.
QJsonObject findingObject(const ProbeFinding& finding);

// `ports --probe`: asks every candidate and prints a line (or a JSON object) for each; the exit
// status is success when a kit was found, the kit status when none was.
class PortProbing : public QObject
{
    Q_OBJECT
public:
    PortProbing(Output& out, const PortMapping& mapping, QObject* parent = nullptr);
    void start();

signals:
    void finished(int status);

private:
    void print(const QList<ProbeFinding>& findings);

    Output& m_out;
    KitFinder m_finder;
};

} // namespace mirelo::cli
