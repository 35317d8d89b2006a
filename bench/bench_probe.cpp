// Looking for kits, in process: KitProbe over many candidates at once against one silent device
// alone, whose probe is one firmware query's limit. The candidates are virtual kits (paced like
// the real line), silent devices, a device that streams and one another program holds.

#include "benchsupport.h"
#include "chattyline.h"
#include "kitprobe.h"
#include "serialline.h"
#include "kitsimprocess.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace mirelo;

namespace {

constexpr int rounds = 5;
constexpr int kits = 8;
constexpr int silentDevices = 4;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// One probe to its end; how many kits it found.
int probeOnce(const QList<ProbeCandidate>& candidates)
{
    KitProbe probe;
    QEventLoop loop;
    int found = 0;
    QObject::connect(&probe, &KitProbe::finished, &loop, [&](const QList<ProbeFinding>& findings) {
        for (const ProbeFinding& finding : findings) {
            found += finding.isKit() ? 1 : 0;
        }
        loop.quit();
    });
    probe.start(candidates);
    loop.exec();
    return found;
}

QList<ProbeCandidate> candidatesOf(const QStringList& devices)
{
    for (int n = 1; n <= 4; ++n) {
        qputenv(QByteArray("MIRELO_COM").append(QByteArray::number(n)).constData(),
                "/nonexistent/mirelo-bench-port");
    }
    QList<SerialAdapter> adapters;
    for (const QString& device : devices) {
        SerialAdapter adapter;
        adapter.device = device;
        adapters << adapter;
    }
    QList<ProbeCandidate> candidates = probeCandidates(PortMapping(), adapters);
    // The four COM numbers' devices are not there: only the adapters count.
    candidates.erase(candidates.begin(), candidates.begin() + 4);
    return candidates;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::unique_ptr<test::KitSim>> devices;
    QStringList kitDevices;
    QStringList silent;
    for (int i = 0; i < kits + silentDevices; ++i) {
        auto kit = std::make_unique<test::KitSim>();
        QStringList options{QStringLiteral("--baud"), QStringLiteral("19200")};
        if (i >= kits) {
            options << QStringLiteral("--silent");
        }
        if (!kit->start(options)) {
            std::fprintf(stderr, "the virtual kit did not start: %s\n",
                         qPrintable(kit->errorString()));
            return 1;
        }
        (i < kits ? kitDevices : silent) << kit->devicePath();
        devices.push_back(std::move(kit));
    }
    test::ChattyLine chatty;
    chatty.startStreaming();
    auto held = std::make_unique<test::KitSim>();
    SerialLine holder;
    if (!held->start() || !holder.setDevice(held->devicePath()) || !openKitLine(holder).isEmpty()) {
        std::fprintf(stderr, "no held device\n");
        return 1;
    }

    const QList<ProbeCandidate> one = candidatesOf({silent.first()});
    const QList<ProbeCandidate> all =
        candidatesOf(kitDevices + silent + QStringList{chatty.devicePath(), held->devicePath()});

    int foundAll = 0;
    const bench::Figures alone = bench::measure(rounds, [&](int) { probeOnce(one); });
    // The streaming device is a thread of this process: its time is not the probe's.
    const double cpuBefore = cpuSeconds() - chatty.deviceCpuSeconds();
    const bench::Figures many = bench::measure(rounds, [&](int) { foundAll = probeOnce(all); });
    const double cpuPerProbe = (cpuSeconds() - chatty.deviceCpuSeconds() - cpuBefore) / rounds;

    // What the port dialog does once a second while it shows: the system's list, then the four
    // COM numbers' devices.
    qunsetenv("MIRELO_PROBE_DEVICES");
    const bench::Figures look = bench::measure(20, [&](int) {
        const QList<SerialAdapter> adapters = listSerialAdapters();
        for (int n = 1; n <= 4; ++n) {
            portDevice(PortMapping(), n, adapters);
        }
    });

    // Most looks find nothing changed: the device folder's time and the four devices.
    const bench::Figures glance = bench::measure(20, [&](int) {
        QFileInfo(QStringLiteral("/dev")).lastModified();
        for (int n = 1; n <= 4; ++n) {
            devicePresent(PortMapping().devicePath(n));
        }
    });

    std::printf("the port dialog's look at its devices when one changed (the system's list and "
                "COM1 to COM4): median %.2f ms, worst %.2f ms\n",
                look.medianUs / 1000, look.worstUs / 1000);
    std::printf("the same look when nothing changed (the device folder and COM1 to COM4): "
                "median %.3f ms, worst %.3f ms\n",
                glance.medianUs / 1000, glance.worstUs / 1000);
    std::printf("probe of one silent device (one query's limit): median %.0f ms, worst %.0f ms\n",
                alone.medianUs / 1000, alone.worstUs / 1000);
    std::printf("probe of %lld candidates (%d kits at 19200 baud, %d silent, 1 streaming, 1 held;"
                " %d found): median %.0f ms, worst %.0f ms\n",
                static_cast<long long>(all.size()), kits, silentDevices, foundAll,
                many.medianUs / 1000, many.worstUs / 1000);
    std::printf("ratio of the whole probe to one query's limit: %.3f\n",
                many.medianUs / alone.medianUs);
    std::printf("CPU of this process per probe of %lld candidates: %.0f ms\n",
                static_cast<long long>(all.size()), cpuPerProbe * 1000);
    return 0;
}
