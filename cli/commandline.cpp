/*
 * Turns the program's argument list into one of three results: a checked request, text to print,
 * or a usage error. A constant table of commands drives both the help texts and the checks, so
 * what a command accepts is decided by its row, with --probe and --watch tied to single commands
 * in the parser function. Parsing picks the command first, then reads the options, refuses those
 * the command does not take, and last resolves files, ports and output names. Output names come
 * after the ports because they are built from them. The first problem found ends the parse.
 */
#include "commandline.h"

#include "serialline.h"
#include "versioninfo.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <optional>

namespace mirelo::cli {

namespace {

// What a command takes besides the options every command has.
struct CommandInfo
{
    Command command;
    const char* name;
    const char* synopsis;
    const char* brief;
    const char* summary;
    // The exact number of file arguments, 0 to 2. Any number above 0 also lets the command take
    // --lenient and adds the file formats to its help.
    int fileCount;
    // Makes --port required as well as allowed: a command with this set is refused when no port is
    // named.
    bool takesPorts;
    // Counts on takesPorts being set too: output names are made from the ports, so a row with this
    // alone would accept -o and then drop it.
    bool takesOutput;
    bool takesNoVerify;
};

// The rows stand in the order the general help lists them. The array's size is written out, so a
// new command needs it raised, and also a row here and its name in the message that 'help' gives
// for an unknown command. A size larger than the number of rows would leave entries with null
// texts.
constexpr std::array<CommandInfo, 8> commands{{
    {Command::Ports, "ports", "ports [--probe]",
     "the devices behind COM1 to COM4, and the serial devices the system lists",
     "List COM1 to COM4 with the device behind each and whether it is present, then the\n"
     "serial devices the system lists.\n\n"
     "With --probe, ask every device that may be a kit (those behind COM1 to COM4 and the\n"
     "USB serial adapters the system lists; MIRELO_PROBE_DEVICES=DEV,DEV... names others in\n"
     "their place) for its firmware text, all at once, and print for each its COM number,\n"
     "device and description, and its firmware text or why it is not a kit: not present,\n"
     "busy (another program holds it; it is not asked), cannot open, no answer. Exit status\n"
     "0 when a kit was found, 1 when none was.",
     0, false, false, false},
    {Command::Info, "info", "info --port PORT...", "the kit's firmware text",
     "Print the firmware text of the kit.", 0, true, false, false},
    {Command::Read, "read", "read --port PORT... [-o FILE]",
     "the kit's pattern into FILE, or as .eep text to standard output",
     "Read the kit's 256 bytes into FILE (.eep, .bin or .csv), or print them as .eep text\n"
     "when no FILE is given. With several ports FILE is needed, and each port's file gets\n"
     "the port's name before the extension: kit.eep becomes kit-COM1.eep, kit-COM2.eep.",
     0, true, true, false},
    {Command::Write, "write", "write --port PORT... [--no-verify] [--lenient] [--watch] FILE",
     "FILE into the kit, then read back and compared",
     "Write the pattern of FILE into the kit, then read all 256 bytes back and compare them\n"
     "(--no-verify leaves the read-back out). With --port all --watch, every kit found and\n"
     "every kit plugged in later is written and verified, a line for each as it ends, until\n"
     "Ctrl+C; then a summary, and exit status 0 when no kit failed.",
     1, true, false, true},
    {Command::Verify, "verify", "verify --port PORT... [--lenient] FILE",
     "the kit's pattern compared with FILE",
     "Read the kit and compare its 256 bytes with the pattern of FILE.", 1, true, false, false},
    {Command::Restore, "restore", "restore --port PORT...",
     "the kit's default pattern into the kit, read back and compared",
     "Write the kit's default pattern (256 bytes of 0xFF), then read it back and compare.", 0, true,
     false, false},
    {Command::Show, "show", "show [--lenient] FILE", "the pattern of FILE as a table",
     "Print the pattern of FILE as a table: step, then mode "
     "and time of each LED.",
     1, false, false, false},
    {Command::Convert, "convert", "convert [--lenient] IN OUT",
     "the pattern file IN converted into OUT",
     "Convert the pattern file IN into OUT; the extensions (.eep, .bin, .csv) give the\n"
     "formats.",
     2, false, false, false},
}};

// Matches the exact name, case included, and gives nullptr for an unknown one. The pointer leads
// into the constant table, so it stays valid as long as the program runs.
const CommandInfo* findCommand(const QString& name)
{
    for (const CommandInfo& info : commands) {
        if (name == QLatin1String(info.name)) {
            return &info;
        }
    }
    return nullptr;
}

const CommandInfo& infoOf(Command command)
{
    for (const CommandInfo& info : commands) {
        if (info.command == command) {
            return info;
        }
    }
    // Reached only by a Command value that has no row; the first row then keeps the returned
    // reference valid.
    return commands.front();
}

const char* const formatsText =
    "A pattern file is .eep (Intel-HEX text, as the editor saves it), .bin (the 256 bytes)\n"
    "or .csv (a header line, then 64 lines, one a step, of eight numbers: LED1 mode, LED1\n"
    "time, ... LED4 time; mode 0 to 7, time 1 to 32). A file to read that has no extension\n"
    "is taken by its content: .eep when it begins with ':', .bin when it is 256 bytes, else\n"
    ".csv. A .eep whose records are damaged (a wrong checksum, slots named twice or by no\n"
    "record) is refused unless --lenient is given.\n";

// Shown in the general help only. The help of a single command relies on its synopsis and summary
// to name its options, so a new option has to be described in both places.
const char* const optionsText =
    "  -p, --port PORT    COM1 to COM4 (the editor's mapping; see 'ports'), or a device such\n"
    "                     as /dev/ttyACM0. Repeat it to work on several kits at once.\n"
    "                     'all': every kit found (as 'ports --probe' finds them), all at once.\n"
    "      --probe        ports: ask each device whether it is a kit\n"
    "  -o, --output FILE  read: the file to write\n"
    "      --no-verify    write: leave out the read-back\n"
    "      --lenient      show, write, verify, convert: read a damaged .eep as the editor\n"
    "                     does, with a warning, instead of refusing it\n"
    "      --watch        write --port all: also every kit plugged in later, until Ctrl+C\n"
    "  -q, --quiet        no progress bar and no messages on success\n"
    "      --json         one JSON object a line for each port or file\n"
    "  -h, --help         this help; 'mirelo-cli COMMAND --help' for one command\n"
    "      --version      the version\n";

const char* const exitText =
    "Exit status: 0 success; 1 a kit exchange or a verification failed on some port;\n"
    "2 wrong usage; 3 a file could not be read or written, or is a damaged .eep.\n";

QString generalHelp()
{
    QString text = QStringLiteral("Usage: mirelo-cli COMMAND [OPTIONS] [FILE...]\n\n"
                                  "Moves the blink pattern of the four-LED kit between the kit "
                                  "and files, and converts\npattern files.\n\nCommands:\n");
    // Built from the table, so a new row appears here without further work. The two-argument arg()
    // fills both places in one pass, so a percent sign in a synopsis could not be taken for a
    // placeholder.
    for (const CommandInfo& info : commands) {
        text += QStringLiteral("  %1\n      %2\n")
                    .arg(QLatin1String(info.synopsis), QLatin1String(info.brief));
    }
    text += QStringLiteral("\nOptions:\n") + QLatin1String(optionsText) + u'\n' +
            QLatin1String(formatsText) + u'\n' + QLatin1String(exitText);
    return text;
}

QString commandHelp(const CommandInfo& info)
{
    QString text = QStringLiteral("Usage: mirelo-cli %1\n\n%2\n\n")
                       .arg(QLatin1String(info.synopsis), QLatin1String(info.summary));
    // 'read' has a fileCount of 0 but writes a file, hence the second test. Only ports, info and
    // restore go without the formats.
    if (info.fileCount > 0 || info.takesOutput) {
        text += QLatin1String(formatsText) + u'\n';
    }
    text += QLatin1String(exitText);
    return text;
}

// The request in the result keeps its defaults; a caller must look at the outcome before using it.
ParsedCommandLine print(QString text)
{
    ParsedCommandLine parsed;
    parsed.outcome = ParsedCommandLine::Outcome::Print;
    parsed.text = std::move(text);
    return parsed;
}

// The text ends without a line break, unlike the help and version texts, which bring their own.
ParsedCommandLine usageError(const QString& what)
{
    ParsedCommandLine parsed;
    parsed.outcome = ParsedCommandLine::Outcome::UsageError;
    parsed.text = what + QStringLiteral("\nTry 'mirelo-cli --help'.");
    return parsed;
}

// Decides whether a name without an extension will do: a file to read can be judged by its
// content, one to write cannot.
enum class FileUse
{
    Read,
    Write,
};

// Fills error only when it returns nothing; on success error keeps what it held.
std::optional<PatternFileName> patternFileName(const QString& name, FileUse use, QString& error)
{
    if (const std::optional<PatternFormat> format = patternFormatForName(name)) {
        return PatternFileName{name, *format};
    }
    // QFileInfo looks at the last part of the path only, so 'dir.d/pattern' has no suffix and
    // passes, while 'pattern.txt' has an unknown one and is refused. Eep is only a provisional
    // format here: the true beside it sets the name apart from one whose extension settled the
    // format.
    if (use == FileUse::Read && !name.isEmpty() && QFileInfo(name).suffix().isEmpty()) {
        return PatternFileName{name, PatternFormat::Eep, true};
    }
    error = QStringLiteral("%1: unknown kind of file; the name must end in .eep, .bin or .csv")
                .arg(name.isEmpty() ? QStringLiteral("''") : name);
    return std::nullopt;
}

// Resolves one --port value other than 'all'. As above, error is filled only on failure. Whether
// the device exists is not checked here.
std::optional<KitPort> kitPort(const QString& text, const PortMapping& mapping, QString& error)
{
    if (text.isEmpty()) {
        error = QStringLiteral("--port needs a port: COM1 to COM4, or a device");
        return std::nullopt;
    }
    // At most three digits keeps the number well inside an int. A longer one such as COM1234 does
    // not match and falls through to the code for other names.
    static const QRegularExpression comName(QStringLiteral("^COM(\\d{1,3})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch match = comName.match(text); match.hasMatch()) {
        const int number = match.captured(1).toInt();
#ifdef Q_OS_WIN
        constexpr int highest = 255;
#else
        constexpr int highest = 4;
#endif
        // The name is rebuilt from the number, so 'com2' and 'COM02' both become COM2 in messages
        // and file names. COM0 matches the expression but is refused here.
        if (number >= 1 && number <= highest) {
            const QString name = QStringLiteral("COM%1").arg(number);
            return KitPort{name, mapping.devicePath(number), number};
        }
        error = QStringLiteral("%1: only COM1 to COM4 stand for a device; name the device "
                               "itself, for example --port /dev/ttyACM0")
                    .arg(text);
        return std::nullopt;
    }
#ifdef Q_OS_WIN
    error = QStringLiteral("%1: name the port as COM1 to COM255").arg(text);
    return std::nullopt;
#else
    // A path like every file name here: a relative one is taken from the current folder, never
    // from /dev, where the serial port would look it up.
    const QString device = QDir::isRelativePath(text) ? QFileInfo(text).absoluteFilePath() : text;
    // Name and device are the same and the number is 0, since no COM number was given.
    // outputNameForPort recognises a port named by its path by that equality.
    return KitPort{device, device, 0};
#endif
}

// The same device named twice (as COM1 and as its path, or through a link) would be two
// exchanges on one line at once.
QString deviceIdentity(const QString& device)
{
    const QString canonical = QFileInfo(device).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist. The name itself then serves, so
    // two absent devices are not mistaken for one another because both came out empty.
    return canonical.isEmpty() ? device : canonical;
}

} // namespace

// Needs a name with an extension, since it cuts off the suffix and one character for the dot. The
// parser ensures this by passing the name through patternFileName for writing first.
QString outputNameForPort(const QString& name, const KitPort& port)
{
    const QString suffix = QFileInfo(name).suffix();
    // A port given by its path contributes only the last part: /dev/ttyACM0 gives ttyACM0, so the
    // tag brings no folders into the file name.
    QString tag = port.name == port.device ? QFileInfo(port.device).fileName() : port.name;
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    tag.replace(unsafe, QStringLiteral("_"));
    // For kit.eep and COM1: 7 characters less 3 for the suffix and 1 for the dot leave 'kit',
    // giving kit-COM1.eep. A folder in front of the name is kept.
    return name.left(name.size() - suffix.size() - 1) + u'-' + tag + u'.' + suffix;
}

QString commandName(Command command)
{
    return QLatin1String(infoOf(command).name);
}

// Expects the program's own name as the first argument and the command as the second. Nothing is
// printed and the program is not ended here; the caller acts on the outcome.
ParsedCommandLine parseCommandLine(const QStringList& arguments, const PortMapping& mapping)
{
    if (arguments.size() < 2) {
        return usageError(QStringLiteral("no command given"));
    }
    const QString first = arguments.at(1);
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        return print(generalHelp());
    }
    if (first == QLatin1String("--version")) {
        return print(
            QStringLiteral("mirelo-cli %1\n").arg(versionNumberText(programVersionInfo())));
    }
    if (first == QLatin1String("help")) {
        if (arguments.size() == 2) {
            return print(generalHelp());
        }
        // There is a third argument by now: shorter lists have returned above.
        const CommandInfo* info = findCommand(arguments.at(2));
        if (info == nullptr || arguments.size() > 3) {
            return usageError(QStringLiteral("help: give one command: ports, info, read, write, "
                                             "verify, restore, show or convert"));
        }
        return print(commandHelp(*info));
    }
    const CommandInfo* info = findCommand(first);
    if (info == nullptr) {
        return usageError(first.startsWith(u'-')
                              ? QStringLiteral("the command comes first, before %1").arg(first)
                              : QStringLiteral("unknown command '%1'").arg(first));
    }

    // Knows every option whatever the command, so that a misplaced one gets a message naming the
    // command instead of 'unknown option'. The descriptions are empty because the help texts are
    // written in this file.
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")}, {},
                                  QStringLiteral("PORT"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")}, {},
                                    QStringLiteral("FILE"));
    const QCommandLineOption noVerify(QStringLiteral("no-verify"), {});
    const QCommandLineOption quiet({QStringLiteral("q"), QStringLiteral("quiet")}, {});
    const QCommandLineOption json(QStringLiteral("json"), {});
    const QCommandLineOption probe(QStringLiteral("probe"), {});
    const QCommandLineOption lenient(QStringLiteral("lenient"), {});
    const QCommandLineOption watch(QStringLiteral("watch"), {});
    parser.addOptions({help, port, output, noVerify, quiet, json, probe, lenient, watch});
    QStringList rest = arguments.mid(2);
    // parse() skips the first entry as the program's name. 'mirelo-cli read -p COM1' is therefore
    // passed on as 'mirelo-cli -p COM1'; without this line the first option would be lost.
    rest.prepend(arguments.first());
    // parse() returns false on an error, where process() would print a message and end the program
    // itself.
    if (!parser.parse(rest)) {
        return usageError(QStringLiteral("%1: %2").arg(first, parser.errorText()));
    }
    // Comes before the checks below, so that 'write --help' works with no port and no file. An
    // unknown option beside it is still an error.
    if (parser.isSet(help)) {
        return print(commandHelp(*info));
    }

    const QString usage = QStringLiteral("usage: mirelo-cli %1").arg(QLatin1String(info->synopsis));
    auto refuse = [&](const QString& what) { return usageError(what + u'\n' + usage); };
    if (parser.isSet(port) && !info->takesPorts) {
        return refuse(QStringLiteral("%1 takes no --port").arg(first));
    }
    if (parser.isSet(output) && !info->takesOutput) {
        return refuse(QStringLiteral("%1 takes no --output").arg(first));
    }
    if (parser.isSet(noVerify) && !info->takesNoVerify) {
        return refuse(QStringLiteral("%1 takes no --no-verify").arg(first));
    }
    // Every command that reads a pattern file takes it.
    if (parser.isSet(lenient) && info->fileCount == 0) {
        return refuse(QStringLiteral("%1 takes no --lenient").arg(first));
    }
    if (parser.isSet(probe) && info->command != Command::Ports) {
        return refuse(QStringLiteral("%1 takes no --probe").arg(first));
    }
    if (parser.isSet(watch) && info->command != Command::Write) {
        return refuse(QStringLiteral("%1 takes no --watch").arg(first));
    }
    if (parser.isSet(watch) && parser.isSet(noVerify)) {
        return refuse(QStringLiteral("--watch verifies every kit; it takes no --no-verify"));
    }
    // value() gives only the last of several, so the earlier names would be dropped without a
    // word.
    if (parser.values(output).size() > 1) {
        return refuse(QStringLiteral("%1: --output given more than once").arg(first));
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != info->fileCount) {
        const QString what = info->fileCount == 0   ? QStringLiteral("takes no file")
                             : info->fileCount == 1 ? QStringLiteral("takes one file")
                                                    : QStringLiteral("takes two files, IN and OUT");
        return refuse(QStringLiteral("%1 %2").arg(first, what));
    }

    // The outcome is not set on this path: a successful parse reports the default that
    // ParsedCommandLine gives it.
    ParsedCommandLine parsed;
    Request& request = parsed.request;
    request.command = info->command;
    // True for every command but a 'write' with --no-verify, as no other command gets past the
    // check above with that option.
    request.verify = !parser.isSet(noVerify);
    request.lenient = parser.isSet(lenient);
    request.quiet = parser.isSet(quiet);
    request.json = parser.isSet(json);
    request.probe = parser.isSet(probe);
    QString error;
    for (const QString& name : positional) {
        // convert's second file is the one it writes.
        const FileUse use = request.files.isEmpty() ? FileUse::Read : FileUse::Write;
        const std::optional<PatternFileName> file = patternFileName(name, use, error);
        if (!file) {
            return refuse(error);
        }
        request.files.append(*file);
    }

    if (info->takesPorts) {
        const QStringList names = parser.values(port);
        if (names.isEmpty()) {
            return refuse(QStringLiteral("%1 needs --port").arg(first));
        }
        const bool all = std::any_of(names.cbegin(), names.cend(), [](const QString& name) {
            return name.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
        });
        // Counts the names, so 'all' given twice is refused too.
        if (all && names.size() > 1) {
            return refuse(QStringLiteral("--port all stands for every kit found; name no other "
                                         "port with it"));
        }
        request.allKits = all;
        // Every use of --watch passes here, because only 'write' takes it and 'write' takes ports.
        if (parser.isSet(watch) && !all) {
            return refuse(QStringLiteral("--watch needs --port all: it writes every kit found"));
        }
        request.watch = parser.isSet(watch);
        QSet<QString> devices;
        // With 'all' the loop runs over nothing and the port list stays empty; allKits is then the
        // only sign of which kits are meant. Otherwise 'all' would be looked up as a device path.
        for (const QString& name : all ? QStringList() : names) {
            const std::optional<KitPort> kit = kitPort(name, mapping, error);
            if (!kit) {
                return refuse(error);
            }
            // If COM1 stands for /dev/ttyACM0, naming both gives the same identity and the second
            // is refused.
            const QString identity = deviceIdentity(kit->device);
            if (devices.contains(identity)) {
                return refuse(
                    QStringLiteral("%1: the device %2 is named twice").arg(kit->name, kit->device));
            }
            devices.insert(identity);
            request.ports.append(*kit);
        }
    }

    if (parser.isSet(output)) {
        const std::optional<PatternFileName> file =
            patternFileName(parser.value(output), FileUse::Write, error);
        if (!file) {
            return refuse(error);
        }
        // A single port writes to the name as given. With 'all' the ports are not known yet, so
        // the one name is handed on for the per-kit names to be made from later.
        if (request.ports.size() == 1 || request.allKits) {
            request.outputs.append(*file);
        } else {
            QSet<QString> names;
            for (const KitPort& kit : std::as_const(request.ports)) {
                const QString name = outputNameForPort(file->name, kit);
                // Two devices can share a tag: /dev/a/tty0 and /dev/b/tty0 both give kit-tty0.eep,
                // and so can names that differ only in replaced characters. The second kit's
                // pattern would overwrite the first.
                if (names.contains(name)) {
                    return refuse(QStringLiteral("two ports would both be read into %1").arg(name));
                }
                names.insert(name);
                // Added in step with the ports, so the output at an index belongs to the port at
                // the same index.
                request.outputs.append({name, file->format});
            }
        }
    } else if (info->takesOutput && request.allKits) {
        return refuse(QStringLiteral("%1 --port all needs --output FILE: each kit is read into a "
                                     "file of its own")
                          .arg(first));
    } else if (info->takesOutput && request.ports.size() > 1) {
        // A single port without --output gets this far and passes; its list of outputs stays
        // empty, which for 'read' means standard output.
        return refuse(QStringLiteral("%1 from several ports needs --output FILE").arg(first));
    }
    return parsed;
}

} // namespace mirelo::cli
