#pragma once

#include "kitport.h"
#include "patternformats.h"
#include "portmapping.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mirelo::cli {

enum class Command
{
    Ports,
    Info,
    Read,
    Write,
    Verify,
    Restore,
    Show,
    Convert,
};

// A file named on the command line, with the format its extension stands for. A file to read
// that has no extension at all is read as what its content is (the editor saves a name as it
// was typed); a file to write always needs one.
struct PatternFileName
{
    QString name;
    PatternFormat format = PatternFormat::Eep;
    bool formatByContent = false;
};

// One run of mirelo-cli, checked: every name and number in it is usable as it stands.
struct Request
{
    Command command = Command::Ports;
    // show, write, verify: the file; convert: the input and then the output.
    QList<PatternFileName> files;
    // The kit commands: the ports in the order given, each device once. Empty with `allKits`.
    QList<KitPort> ports;
    // --port all: every candidate that answers as a kit, found before the command runs.
    bool allKits = false;
    // read: one output file per port, in the order of `ports`; empty for standard output. With
    // `allKits`, the one file named, each kit's name made from it once the kits are known.
    QList<PatternFileName> outputs;
    // ports --probe: every candidate asked whether it is a kit.
    bool probe = false;
    bool verify = true;
    // write --port all --watch: every kit there and every kit plugged in later, until Ctrl+C.
    bool watch = false;
    // --lenient: a damaged ".eep" is read as the editor reads it, with a warning, not refused.
    bool lenient = false;
    bool quiet = false;
    bool json = false;
    // Which device each COM number stands for, as the editor maps them.
    PortMapping portMapping;
};

struct ParsedCommandLine
{
    enum class Outcome
    {
        Run,
        // `text` goes to standard output and the run ends with success: --help, --version.
        Print,
        // `text` says what is wrong; the run ends with the usage status.
        UsageError,
    };
    Outcome outcome = Outcome::Run;
    QString text;
    Request request;
};

// The arguments as QCoreApplication::arguments() gives them, the program first. The command
// comes first, then its options and files in any order. COM numbers are taken through `mapping`.
ParsedCommandLine parseCommandLine(const QStringList& arguments,
                                   const PortMapping& mapping = PortMapping());

QString commandName(Command command);

// The file one port of several is read into: "kit.eep" for the port COM2 becomes
// "kit-COM2.eep"; a port named by its device gives the device's last part.
QString outputNameForPort(const QString& name, const KitPort& port);

} // namespace mirelo::cli
