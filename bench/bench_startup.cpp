// Start-up: how long startUp takes to bring the window up to the port dialog, in this process,
// and what the real executable costs in CPU and memory until it waits at that dialog.
#include "program.h"
#include "benchsupport.h"
#include "programnames.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

// Closes the port dialog as soon as it is shown and notes when that was.
double timeToPortDialogMs()
{
    QElapsedTimer clock;
    double shownAt = -1;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shownAt = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            dialog->reject();
        }
    });
    watch.start();
    clock.start();
    {
        mirelo::Program program;
        program.startUp();
    }
    return shownAt;
}

struct ProcessFigures
{
    double cpuMs = 0;
    double peakRssMiB = 0;
};

long ticksOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = stat.readAll().split(' ');
    return fields.size() > 15 ? fields[13].toLong() + fields[14].toLong() : -1;
}

double peakRssMiB(qint64 pid)
{
    return mirelo::bench::procStatusMiB(QStringLiteral("/proc/%1/status").arg(pid), "VmHWM:");
}

// The real program, offscreen, until its CPU time stops growing: it then waits at the port
// dialog. The benchmark only reads /proc; a quarter second without a tick counts as idle.
ProcessFigures realProgram(const QString& executable)
{
    QProcess program;
    program.setStandardErrorFile(QProcess::nullDevice());
    program.setStandardOutputFile(QProcess::nullDevice());
    program.start(executable, {});
    program.waitForStarted();
    const qint64 pid = program.processId();
    long last = -1;
    int steady = 0;
    while (steady < 25 && program.state() == QProcess::Running) {
        QThread::msleep(10);
        const long now = ticksOf(pid);
        steady = now == last ? steady + 1 : 0;
        last = now;
    }
    ProcessFigures figures;
    figures.cpuMs = 1000.0 * static_cast<double>(last) / static_cast<double>(sysconf(_SC_CLK_TCK));
    figures.peakRssMiB = peakRssMiB(pid);
    program.kill();
    program.waitForFinished();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    for (const char* sub : {"config", "data", "runtime"}) {
        QDir(home.path()).mkpath(QString::fromLatin1(sub));
    }
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath(QStringLiteral("runtime"))));
    qputenv("MIRELO_COM1", "/nonexistent");
    qunsetenv("WINDIR");

    // The offscreen platform warns about every raise(); the figures are the output here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(argc, argv);
    mirelo::setProgramNames();

    const double first = timeToPortDialogMs();
    std::vector<double> later;
    for (int i = 0; i < 10; ++i) {
        later.push_back(timeToPortDialogMs());
    }
    std::sort(later.begin(), later.end());

    std::vector<ProcessFigures> runs;
    for (int i = 0; i < 3; ++i) {
        runs.push_back(realProgram(QStringLiteral(MIRELO_EXECUTABLE)));
    }
    std::sort(runs.begin(), runs.end(),
              [](const ProcessFigures& a, const ProcessFigures& b) { return a.cpuMs < b.cpuMs; });

    std::printf("%-56s %10s\n", "figure", "measured");
    std::printf("%-56s %7.1f ms\n", "startUp to the port dialog, first in the process", first);
    std::printf("%-56s %7.1f ms\n", "startUp to the port dialog, later (median of 10)",
                later[later.size() / 2]);
    std::printf("%-56s %7.0f ms\n", "real program: CPU until it waits at the dialog (median)",
                runs[1].cpuMs);
    std::printf("%-56s %7.1f MiB\n", "real program: peak resident memory (median)",
                runs[1].peakRssMiB);
    return 0;
}
