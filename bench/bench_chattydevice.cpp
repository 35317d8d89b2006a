// A device that talks without being asked, on the port of the real program: the program's
// main window, started the user's way, with the port dialog answered OK on a pseudo-terminal
// whose device streams as fast as the system lets it. Figures: resident memory and CPU of the
// program while it sits idle for SECONDS (default 60) next to that device, and whether a read
// from a virtual kit on the same line works afterwards.
#include "devicecommands.h"
#include "mainwindow.h"
#include "program.h"
#include "benchsupport.h"
#include "programnames.h"
#include "chattyline.h"
#include "serialline.h"
#include "kitsimprocess.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

double residentMiB()
{
    return mirelo::bench::procStatusMiB(QStringLiteral("/proc/self/status"), "VmRSS:");
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    QTemporaryDir home;
    for (const char* sub : {"config", "data", "runtime"}) {
        QDir(home.path()).mkpath(QString::fromLatin1(sub));
    }
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath(QStringLiteral("runtime"))));
    qunsetenv("WINDIR");

    mirelo::test::ChattyLine line;
    if (!line.isValid()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    qputenv("MIRELO_COM1", line.devicePath().toLocal8Bit());

    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(argc, argv);
    mirelo::setProgramNames();

    // The user's answers: OK in the port dialog, OK in every message box.
    QTimer answers;
    answers.setInterval(20);
    QObject::connect(&answers, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->accept();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("okButton"));
                ok && ok->isEnabled()) {
                ok->click();
            }
        }
    });
    answers.start();

    // The dialog's check needs twelve bytes within a second: the device streams from the start.
    line.startStreaming();
    mirelo::Program program;
    if (program.startUp()) {
        std::fprintf(stderr, "the program ended during start-up\n");
        return 1;
    }
    if (!program.com()->isOpen()) {
        std::fprintf(stderr, "the port dialog did not open the port\n");
        return 1;
    }

    // The program at rest, the device quiet.
    line.pause();
    runEventLoopFor(2000);
    const double idleMiB = residentMiB();

    line.startStreaming();
    const qint64 streamedBefore = line.streamed();
    const double cpuBefore = processCpuSeconds() - line.deviceCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    runEventLoopFor(seconds * 1000);
    const double elapsed = double(clock.nsecsElapsed()) * 1e-9;
    const double cpu = processCpuSeconds() - line.deviceCpuSeconds() - cpuBefore;
    const double chattyMiB = residentMiB();
    const qint64 streamed = line.streamed() - streamedBefore;

    // The kit on the same line, the user's Read.
    mirelo::test::KitSim kit;
    bool readWorks = false;
    if (kit.start() && line.relayTo(kit.devicePath())) {
        QEventLoop over;
        QObject::connect(program.deviceCommands(), &mirelo::DeviceCommands::commandFinished, &over,
                         &QEventLoop::quit);
        program.deviceCommands()->readFromKit();
        if (program.deviceCommands()->isRunning()) {
            over.exec();
        }
        const QString panel = program.mainWindow()->statusText(mirelo::StatusPanel::Message);
        readWorks = panel == QStringLiteral("読出し完了");
        if (!readWorks) {
            std::fprintf(stderr, "after the read: \"%s\"\n", qPrintable(panel));
        }
    } else {
        std::fprintf(stderr, "kit: %s\n", qPrintable(kit.errorString()));
    }

    const double cpuPercent = 100.0 * cpu / elapsed;
    const double grewMiB = chattyMiB - idleMiB;
    std::printf("%-60s %12s %10s  %s\n", "figure", "measured", "goal", "");
    std::printf("%-60s %8.1f MiB\n", "resident memory, idle, device quiet", idleMiB);
    std::printf(
        "%-60s %8.1f MiB\n",
        qPrintable(
            QStringLiteral("resident memory after %1 s next to a streaming device").arg(seconds)),
        chattyMiB);
    std::printf("%-60s %8.2f MiB %10s  %s\n", "  grown", grewMiB, "< 5 MiB",
                grewMiB < 5 ? "met" : "NOT MET");
    std::printf("%-60s %8.2f %%   %10s  %s\n", "CPU of the program meanwhile (of one core)",
                cpuPercent, "< 5 %", cpuPercent < 5 ? "met" : "NOT MET");
    std::printf("%-60s %8lld bytes\n", "  bytes the device got onto the line meanwhile",
                static_cast<long long>(streamed));
    std::printf("%-60s %12s\n", "Read from a virtual kit on that line afterwards",
                readWorks ? "works" : "FAILS");
    return readWorks ? 0 : 1;
}
