#include "commandline.h"
#include "exitstatus.h"
#include "kitcommands.h"
#include "kitfinder.h"
#include "output.h"
#include "patterncommands.h"
#include "portlisting.h"
#include "programnames.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using namespace mirelo::cli;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    mirelo::setProgramNames();

    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);

    const ParsedCommandLine parsed = parseCommandLine(QCoreApplication::arguments());
    switch (parsed.outcome) {
    case ParsedCommandLine::Outcome::Print:
        out.write(parsed.text.toUtf8());
        return exitSuccess;
    case ParsedCommandLine::Outcome::UsageError:
        err.write("mirelo-cli: " + parsed.text.toUtf8() + '\n');
        return exitUsage;
    case ParsedCommandLine::Outcome::Run:
        break;
    }

    const Request& request = parsed.request;
    Output output(out, err, standardErrorIsTerminal(), request.quiet, request.json);
    int status = exitSuccess;
    switch (request.command) {
    case Command::Ports:
        if (!request.probe) {
            status = listPorts(output);
            break;
        }
        {
            PortProbing probing(output);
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
    case Command::Info:
    case Command::Read:
    case Command::Write:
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
    // What went to standard output is part of the result: a pipe or a file that did not take
    // it all fails the run like any other file.
    if (!output.outputWritten() && status == exitSuccess) {
        err.write("mirelo-cli: standard output: cannot write\n");
        status = exitFileFailed;
    }
    return status;
}
