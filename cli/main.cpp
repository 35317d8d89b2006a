#include "commandline.h"
#include "exitstatus.h"
#include "kitcommands.h"
#include "kitfinder.h"
#include "kitwatch.h"
#include "output.h"
#include "patterncommands.h"
#include "portlisting.h"
#include "programnames.h"
#include "settings.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

using namespace mirelo::cli;

namespace {

// What the settings file was, in a line for standard error.
QString settingsProblemText(const mirelo::SettingsFileProblem& problem)
{
    const QString what = problem.kind == mirelo::SettingsFileProblem::Kind::TooLarge
                             ? QStringLiteral("is far too large")
                             : QStringLiteral("is not a regular file");
    if (problem.setAsideName.isEmpty()) {
        return QStringLiteral("the settings file %1 %2 and could not be moved aside; "
                              "using the default settings")
            .arg(problem.fileName, what);
    }
    return QStringLiteral("the settings file %1 %2; it was moved to %3 and the default settings "
                          "are used")
        .arg(problem.fileName, what, problem.setAsideName);
}

// An argument as the shell gave it, its bytes that are no text shown as \xNN.
QByteArray printableArgument(const QByteArray& raw)
{
    QByteArray shown;
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) {
            shown += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        } else {
            shown += c;
        }
    }
    return shown;
}

// Standard output is closed as the run ends and checked like every write before: a network disk
// may report a lost write only then. A failure ends the run as a file failure unless a kit failed.
int finishStandardOutput(QFile& out, QFile& err, const Output& output, int status)
{
    QString failure = output.outputWritten() ? QString() : output.outputError();
    out.close();
    if (failure.isEmpty() && out.error() != QFileDevice::NoError) {
        failure = out.errorString();
    }
    if (failure.isEmpty()) {
        return status;
    }
    err.write("mirelo-cli: standard output: cannot write: " + failure.toLocal8Bit() + '\n');
    return status == exitSuccess ? exitFileFailed : status;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    mirelo::setProgramNames();

    // Straight to the system, unbuffered: a write that fails (a full disk, a closed pipe) fails
    // where it is made and is seen, instead of being lost in stdio's buffer at exit.
    QFile out;
    QFile err;
#ifdef Q_OS_WIN
    out.open(_fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered,
             QFileDevice::AutoCloseHandle);
    err.open(_fileno(stderr), QIODevice::WriteOnly | QIODevice::Unbuffered);
#else
    out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered,
             QFileDevice::AutoCloseHandle);
    err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
#endif

    // A name is used exactly as the system gave it; one that this system's encoding cannot
    // carry would become another name on its way through the program, and is refused.
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        if (QFile::encodeName(QFile::decodeName(raw)) != raw) {
            err.write("mirelo-cli: " + printableArgument(raw) +
                      ": the file name is not valid in this system's encoding\n");
            return exitUsage;
        }
    }

    // The settings are read like any file from outside, before anything reads them; COM
    // numbers stand for what the editor's settings say.
    if (const std::optional<mirelo::SettingsFileProblem> problem =
            mirelo::Settings::checkFiles()) {
        err.write("mirelo-cli: " + settingsProblemText(*problem).toLocal8Bit() + '\n');
    }
    const mirelo::PortMapping mapping(mirelo::Settings().portDevices());

    const ParsedCommandLine parsed = parseCommandLine(QCoreApplication::arguments(), mapping);
    switch (parsed.outcome) {
    case ParsedCommandLine::Outcome::Print: {
        Output output(out, err, false, false, false);
        output.data(parsed.text.toUtf8());
        return finishStandardOutput(out, err, output, exitSuccess);
    }
    case ParsedCommandLine::Outcome::UsageError:
        err.write("mirelo-cli: " + parsed.text.toUtf8() + '\n');
        return exitUsage;
    case ParsedCommandLine::Outcome::Run:
        break;
    }

    Request request = parsed.request;
    request.portMapping = mapping;
    Output output(out, err, standardErrorIsTerminal(), request.quiet, request.json);
    int status = exitSuccess;
    switch (request.command) {
    case Command::Ports:
        if (!request.probe) {
            status = listPorts(mapping, output);
            break;
        }
        {
            PortProbing probing(output, mapping);
            QObject::connect(&probing, &PortProbing::finished, &app,
                             [](int result) { QCoreApplication::exit(result); });
            probing.start();
            status = app.exec();
        }
        break;
    case Command::Show:
        status = showPattern(request.files.at(0), request.lenient, output);
        break;
    case Command::Convert:
        status = convertPattern(request.files.at(0), request.files.at(1), request.lenient, output);
        break;
    case Command::Write:
        if (request.watch) {
            KitWatch watch(request, output);
            QObject::connect(&watch, &KitWatch::finished, &app,
                             [](int result) { QCoreApplication::exit(result); });
            watch.start();
            status = app.exec();
            break;
        }
        [[fallthrough]];
    case Command::Info:
    case Command::Read:
    case Command::Verify:
    case Command::Restore: {
        KitCommands commands(request, output);
        QObject::connect(&commands, &KitCommands::finished, &app,
                         [](int result) { QCoreApplication::exit(result); });
        commands.start();
        status = app.exec();
        break;
    }
    }
    output.endProgress();
    return finishStandardOutput(out, err, output, status);
}
