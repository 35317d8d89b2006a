/*
 * Drives the pattern editor's file commands through a real window and checks what they leave
 * behind: the table, the grid, two status panels, the settings and the bytes on disk. A test
 * queues its answers with the ModalWatcher before it starts a command, because a command runs its
 * dialogs to the end before it returns. Fixture holds the window, the commands and the one table
 * and one grid they share; init() empties settings and test folder before the next test or row.
 * Saves that need a user without root's rights run in a copy of this program, which reports back
 * as JSON.
 */
#include "editorcommands.h"
#include "filecommands.h"
#include "mainwindow.h"
#include "busygate.h"
#include "pattern.h"
#include "gridmodel.h"
#include "patterntable.h"
#include "eepcodec.h"
#include "fileaccess.h"
#include "patternformats.h"
#include "rememberedfiles.h"
#include "modalwatcher.h"
#include "pipeguard.h"
#include "testmain.h"
#include "unprivileged.h"
#include "windowparts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using mirelo::PatternBytes;
using mirelo::test::ModalWatcher;
using mirelo::test::parts;

// Lets PatternFormat travel in a QVariant, which is how QTest keeps the values of a data column
// for QFETCH. The macro has to stand outside a namespace, so it comes before the unnamed one.
Q_DECLARE_METATYPE(mirelo::PatternFormat)

namespace {

// The texts are compared whole, so their punctuation counts: this one ends in 「。」 while savedText
// ends in 「．」. Making them alike here would fail the tests unless the program changes too.
const QString clearedText = QStringLiteral("バッファーをクリアしました。");
const QString savedText = QStringLiteral("ファイルを保存しました．");
const QString notSavedText = QStringLiteral("保存できませんでした．");
const QString overwriteQuestion = QStringLiteral("ファイルが存在します。上書きしますか？");

// Opens the settings the commands store in, so that a test can plant a remembered folder or read
// back what was stored. A QSettings cannot be copied; returning the fresh object works because it
// is built directly in the caller's place. Other QSettings objects of the process see a change at
// once.
QSettings settings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Mirelo"),
                     QStringLiteral("Mirelo"));
}

// A key that was not stored reads as an empty string, which is how the tests check that a command
// remembered nothing.
QString setting(const char* key)
{
    return settings().value(QStringLiteral("Settings/") + QLatin1String(key)).toString();
}

// Gives an empty array both for an empty file and for one that cannot be opened, so a comparison
// with expected bytes fails in either case as long as those bytes are not empty themselves.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing creates the file or cuts an existing one to nothing, so a shorter content
// leaves no old tail behind it. A missing folder on the way is not created: the answer is then
// false.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// With one value in the whole table a single leftover entry shows in a comparison. 0x1F is what a
// cleared table holds in these tests; values such as 0x00 and 0xA5 serve as content that is to be
// replaced.
PatternBytes filledTable(quint8 value)
{
    PatternBytes table;
    table.fill(value);
    return table;
}

// What a file dialog looked like when the test answered it.
struct SeenDialog
{
    QString title;
    QString folder;
    // Holds a marker in angle brackets when the dialog has no such field, so that this differs
    // from a field that was found empty.
    QString nameField;
    QStringList filters;
    QString selectedFilter;
    QStringList shownFilters; // as the filter list shows them
    QString defaultSuffix;
    QFileDialog::Options options;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::ExistingFile;
};

// The difference matters for a folder: HandOver lets its name reach the command, which the tests
// of Open and Save As on a folder depend on.
enum class DialogEnd
{
    // As the dialog's Open or Save button does.
    Accept,
    // Ends the dialog with the typed name whatever it names: Qt's own dialog enters a folder
    // instead of returning it, another (a desktop's) may return it.
    HandOver,
};

// Answers the next file dialog: types `name` into its name field (as a user would, a whole path
// or a bare name) and accepts, or cancels when `name` is empty.
void answerFileDialog(ModalWatcher& watcher, const QString& name, SeenDialog* seen = nullptr,
                      DialogEnd end = DialogEnd::Accept, const QString& filter = QString())
{
    // The handler runs later, inside the command's own dialog loop, so the texts are captured by
    // value. `seen` is captured as a pointer: the caller's SeenDialog has to live until the
    // watcher is done.
    watcher.onNext([name, seen, end, filter](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (!dialog) {
            // QFAIL returns from this handler and not from the test function; the failure is still
            // recorded for the running test.
            QFAIL(qPrintable(QStringLiteral("expected a file dialog, got %1")
                                 .arg(QString::fromLatin1(widget->metaObject()->className()))));
            return;
        }
        // These are the object names of children inside Qt's own dialog. A native dialog has no
        // such children to find, so the program has to ask for Qt's, which dialogsAreSetUpAlike()
        // checks.
        auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* filterList = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        // Recorded before a type is picked or a name typed, so these are the values the command
        // itself set up.
        if (seen) {
            seen->title = dialog->windowTitle();
            seen->folder = dialog->directory().absolutePath();
            seen->nameField = nameEdit ? nameEdit->text() : QStringLiteral("<no name field>");
            seen->filters = dialog->nameFilters();
            seen->selectedFilter = dialog->selectedNameFilter();
            for (int i = 0; filterList && i < filterList->count(); ++i) {
                seen->shownFilters << filterList->itemText(i);
            }
            seen->defaultSuffix = dialog->defaultSuffix();
            seen->options = dialog->options();
            seen->acceptMode = dialog->acceptMode();
            seen->fileMode = dialog->fileMode();
        }
        // An empty name means Cancel. A dialog without a name field is rejected as well, so that
        // the command's loop ends instead of waiting.
        if (name.isEmpty() || !nameEdit) {
            dialog->reject();
            return;
        }
        if (!filter.isEmpty()) {
            // As the user picks a file type from the list.
            const int index = filterList ? filterList->findText(filter) : -1;
            if (index < 0) {
                QFAIL(qPrintable(QStringLiteral("no file type %1").arg(filter)));
            }
            // setCurrentIndex() does not count as a choice by the user: the combo box emits
            // activated() for such a choice, and the dialog changes its filter on that signal. So
            // it is emitted by hand.
            filterList->setCurrentIndex(index);
            filterList->activated(index);
        }
        // Typed after the type is picked, because in a save dialog Qt may rewrite the ending of a
        // name already in the field when the type changes.
        nameEdit->setText(name);
        if (end == DialogEnd::HandOver) {
            // QFileDialog makes done() and accept() protected while QDialog has them public;
            // through the base pointer the virtual call still runs the file dialog's version.
            // done() skips the checks that accept() makes on the typed name.
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        } else {
            static_cast<QDialog*>(dialog)->accept();
        }
    });
}

// The main window with the editor's and the file commands wired, as start-up leaves it.
struct Fixture
{
    Fixture()
    {
        // As start-up does it, the message panel included.
        editor.clearBuffer();
        // The window has to be visible, since some tests press keys and wait for it to become the
        // active one.
        main.show();
    }

    // Shows `table` in the grid, as a read from the kit would leave it.
    void showTable(const PatternBytes& table)
    {
        // The commands were built on this member, so the copy goes into it and the grid is then
        // filled from it. Afterwards table and grid agree.
        this->table = table;
        mirelo::tableToGrid(this->table, grid);
    }

    // Types a mode digit into a cell, as the user does.
    void typeMode(int row, int col, char digit)
    {
        // Changes the grid and not the table, which keeps its old bytes until the grid is carried
        // over. Columns go in pairs, mode then time: a mode at row r, odd column c belongs to byte
        // (r - 1) * 4 + (c - 1) / 2. Cell 1,1 is byte 0 and cell 64,7 is byte 63 * 4 + 3 = 255.
        grid.setCurrentCell(row, col);
        grid.keyPress(digit);
    }

    // The grid shows exactly `table`, as tableToGrid would have left it.
    bool gridShows(const PatternBytes& table) const
    {
        // The expected texts come from a second grid filled by the same function, so the check
        // covers the 64 by 8 cells without knowing how a byte is written out in them.
        mirelo::GridModel expected;
        mirelo::tableToGrid(table, expected);
        for (int row = 1; row <= 64; ++row) {
            for (int col = 1; col <= 8; ++col) {
                if (grid.cellText(row, col) != expected.cellText(row, col)) {
                    // The result tells a test no more than that something differs, so the first
                    // cell that does is named in the log.
                    qWarning("cell %d,%d reads %s, expected %s", row, col,
                             qPrintable(grid.cellText(row, col)),
                             qPrintable(expected.cellText(row, col)));
                    return false;
                }
            }
        }
        return true;
    }

    // Runs a command and waits until every dialog queued for it was answered.
    bool run(void (mirelo::FileCommands::*command)())
    {
        (files.*command)();
        // False when a queued answer is still unused. A run() inside QVERIFY therefore also fails
        // when a dialog the test expected did not come.
        return watcher.waitUntilDone();
    }

    // The number is the value of a StatusPanel: 1 is the message panel and 2 the file panel.
    QString panel(int n) const { return main.statusText(static_cast<mirelo::StatusPanel>(n)); }

    // The shown texts row by row, 64 * 8 = 512 entries, for comparing the grid before and after a
    // command that should not touch it.
    QStringList gridTexts() const
    {
        QStringList texts;
        for (int row = 1; row <= 64; ++row) {
            for (int col = 1; col <= 8; ++col) {
                texts << grid.cellText(row, col);
            }
        }
        return texts;
    }

    // Members are built in this order, and later ones are given the earlier: the window needs the
    // gate, both command objects need window, table, grid and gate. Moving a command object up
    // would hand it something not yet built. The watcher is built last and so destroyed first.
    PatternBytes table{};
    mirelo::BusyGate gate;
    mirelo::GridModel grid;
    mirelo::MainWindow main{gate};
    mirelo::EditorCommands editor{main, table, grid, gate};
    mirelo::FileCommands files{main, table, grid, gate, QString()};
    ModalWatcher watcher;
};

// What the two failing saves of failingSaves() showed, for a comparison in the parent process.
QJsonObject failingSaves(const QString& path)
{
    // Opens the file at `path`, changes one cell, then tries Save and Save As on the same name.
    // The result is JSON because in readOnlyFolderKeepsTheOldFile() it crosses over from a child
    // process; fullDiskKeepsTheOldFile() calls the function directly.
    Fixture f;
    answerFileDialog(f.watcher, path);
    f.run(&mirelo::FileCommands::openFile);
    f.typeMode(1, 1, '3');
    auto boxOf = [&f](const QString& prefix, QJsonObject& out) {
        // value() gives a default box when none was shown, so a missing box turns into empty
        // fields and a failed comparison instead of an index out of range.
        const mirelo::test::SeenMessageBox box = f.watcher.seen.value(f.watcher.seen.size() - 1);
        out[prefix + "Title"] = box.title;
        out[prefix + "Text"] = box.text;
        // The icon goes out as a number, since JSON cannot hold the enum; checkFailingSaves()
        // compares it with int(QMessageBox::Critical).
        out[prefix + "Icon"] = int(box.icon);
        out[prefix + "Panel1"] = f.panel(1);
        out[prefix + "Panel2"] = f.panel(2);
    };
    QJsonObject out;
    f.watcher.answerMessageBox();
    f.run(&mirelo::FileCommands::saveFile);
    boxOf("save", out);

    answerFileDialog(f.watcher, path);
    f.watcher.answerMessageBox(QMessageBox::Ok); // the overwrite question
    f.watcher.answerMessageBox();
    f.run(&mirelo::FileCommands::saveFileAs);
    // By now the last box seen is the failure of Save As, so the question is the one before it.
    out["question"] = f.watcher.seen.value(f.watcher.seen.size() - 2).text;
    boxOf("saveAs", out);
    out["boxes"] = int(f.watcher.seen.size());
    out["saveDir"] = setting("SAVE_DIR");
    return out;
}

// Save As onto an existing file, answered Cancel at the overwrite question if there is one.
QJsonObject saveAsCancelled(const QString& path)
{
    Fixture f;
    answerFileDialog(f.watcher, path);
    f.watcher.answerMessageBox(QMessageBox::Cancel);
    // The command runs its dialogs to the end before it returns; without a question the box's
    // handler is simply left unused.
    f.files.saveFileAs();
    QJsonObject out;
    out["boxes"] = int(f.watcher.seen.size());
    out["question"] = f.watcher.seen.value(0).text;
    return out;
}

// The child process that runs a scenario as an unprivileged user: "--child SCENARIO PATH".
int scenarioChild(int argc, char** argv)
{
    // The four arguments are the program's name, "--child", the scenario and the path. Exit code 2
    // stands for a wrong call and for an unknown scenario, whose object stays empty;
    // OtherUserSetUp::run() parses the output on exit code 0 alone.
    if (argc != 4) {
        return 2;
    }
    mirelo::test::prepareTestEnvironment();
    QApplication app(argc, argv);
    const QString scenario = QString::fromLatin1(argv[2]);
    const QString path = QString::fromLocal8Bit(argv[3]);
    const QJsonObject seen = scenario == "failing-saves"       ? failingSaves(path)
                             : scenario == "save-as-cancelled" ? saveAsCancelled(path)
                                                               : QJsonObject();
    // The parent parses the child's output as one JSON document, so printing anything more to
    // standard output here would break it.
    std::fputs(QJsonDocument(seen).toJson(QJsonDocument::Compact).constData(), stdout);
    return seen.isEmpty() ? 2 : 0;
}

// A temporary folder that the unprivileged user can enter, with a copy of this test program in
// it (the build folder may be out of that user's reach).
struct OtherUserSetUp
{
    OtherUserSetUp()
    {
        // QTemporaryDir makes its folder for the owner alone, so without new permissions the other
        // user could not reach the program in it. The steps are joined with &&: `ok` is true when
        // the copy exists and that user can run it.
        ok = dir.isValid() && QFile::setPermissions(dir.path(), enter) &&
             QFile::copy(QCoreApplication::applicationFilePath(), program) &&
             QFile::setPermissions(program, enter);
    }

    // What the scenario saw, or an empty object with `whyNot` set when it could not run.
    QJsonObject run(const char* scenario, const QString& path)
    {
        const mirelo::test::UnprivilegedRun ran = mirelo::test::runUnprivileged(
            program, {QStringLiteral("--child"), QString::fromLatin1(scenario), path}, 60000);
        // Two kinds of failure are kept apart. With whyNot set the scenario could not run, and the
        // test is skipped; an empty object without whyNot means the child ended in an error, and
        // the test fails and shows `output`.
        if (!ran.ran) {
            whyNot = ran.whyNot;
            return {};
        }
        output = ran.output;
        return ran.exitCode == 0 ? QJsonDocument::fromJson(ran.output).object() : QJsonObject();
    }

    // This is mode 0755: everyone may read and enter or run, and the owner alone may write. Taking
    // WriteOwner away therefore leaves a folder that nobody but root can write to.
    static constexpr QFile::Permissions enter =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QTemporaryDir dir;
    // Built from dir, so it has to stay declared after it.
    QString program = dir.filePath("test_filecommands");
    bool ok = false;
    QString whyNot;
    QByteArray output;
};

// Answers -1 where there is no exit code to give: the program did not start, did not end within 30
// seconds, or crashed. In the first two cases `err` is left as it was.
int runTool(const QString& program, const QStringList& arguments, QByteArray* err = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        return -1;
    }
    if (err) {
        *err = process.readAllStandardError();
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// What may stand under a name that the user types into Open or Save As.
enum class DiskThing
{
    Pipe,
    Socket,
    Device,
    Folder,
    // One byte more than largestReadableFileSize. Open refuses such a file, while a save replaces
    // it all the same: the bound is for reading.
    FileAboveTheBound,
    FileAtTheBound,
    LinkToAFile,
    LinkToAPipe,
};

// A pattern file padded to `size` bytes with the tail of an end record, which the reader passes
// over: the same file is a pattern at the bound and too large one byte above it.
QByteArray paddedPatternFile(const PatternBytes& table, qint64 size)
{
    // The filler carries on the end record with more F, so no further line begins. `size` has to
    // be at least the length of the pattern and that record together, or the count of the filler
    // would fall below zero.
    QByteArray bytes = mirelo::eepFileText(table) + ":00000001FF";
    bytes += QByteArray(size - bytes.size(), 'F');
    return bytes;
}

// Makes `thing` in `folder` and answers its name; `pipe` names the pipe behind it, if any.
// A device that a save might replace (through a fault) is the test's own where it may make one,
// never the system's: root could replace /dev/zero itself.
std::optional<QString> makeDiskThing(DiskThing thing, const QString& folder, bool forSaving,
                                     QString& pipe, int& socketFd)
{
    // The name under which the thing itself is made, whatever its kind; what a link points to goes
    // beside it as target.eep or pipe.
    const QString path = folder + QStringLiteral("/thing");
    // Sets `pipe` so that the caller can put a PipeGuard on it. For a link this is the pipe behind
    // the link and not the link.
    auto makePipe = [&](const QString& name) {
        pipe = name;
        return ::mkfifo(QFile::encodeName(name).constData(), 0644) == 0;
    };
    switch (thing) {
    case DiskThing::Pipe:
        return makePipe(path) ? std::optional(path) : std::nullopt;
    case DiskThing::Socket: {
        // The descriptor goes to the caller, who has to close it, also when one of the steps below
        // fails. SOCK_CLOEXEC keeps it from being passed on to programs that the test starts.
        socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        // sun_path is a small fixed array. A name as long as the array is refused too, since there
        // would be no room for the zero byte after it, which comes from the zeroed structure.
        if (socketFd < 0 || name.size() >= qsizetype(sizeof address.sun_path)) {
            return std::nullopt;
        }
        std::copy(name.cbegin(), name.cend(), address.sun_path);
        if (::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            return std::nullopt;
        }
        return path;
    }
    case DiskThing::Device:
        // Opening the system's device for reading changes nothing about it, so a test of Open
        // needs no device of its own.
        if (!forSaving) {
            return QStringLiteral("/dev/zero");
        }
        // On Linux 1, 5 is the number pair of /dev/zero, so the device made here is of the same
        // kind as the one named below.
        if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 5)) == 0) {
            return path;
        }
        // Who may not make a device may not replace the system's either.
        return ::geteuid() == 0 ? std::nullopt : std::optional(QStringLiteral("/dev/zero"));
    case DiskThing::Folder:
        // The file inside gives thingAt() a name to list, so a folder that was emptied or made
        // anew shows in the comparison.
        return QDir(folder).mkdir("thing") && writeBytes(path + "/inside.eep", "x")
                   ? std::optional(path)
                   : std::nullopt;
    case DiskThing::FileAboveTheBound:
    case DiskThing::FileAtTheBound:
        // The comparison in the size counts as 1 or 0: above the bound the file gets 1,048,576 + 1
        // bytes, at the bound exactly 1,048,576.
        return writeBytes(path, paddedPatternFile(filledTable(0x42),
                                                  mirelo::largestReadableFileSize +
                                                      (thing == DiskThing::FileAboveTheBound)))
                   ? std::optional(path)
                   : std::nullopt;
    case DiskThing::LinkToAFile:
        // QFile::link() takes the target first and the link's name second, so `path` is the link.
        return writeBytes(folder + "/target.eep", mirelo::eepFileText(filledTable(0x42))) &&
                       QFile::link(folder + "/target.eep", path)
                   ? std::optional(path)
                   : std::nullopt;
    case DiskThing::LinkToAPipe:
        return makePipe(folder + "/pipe") && QFile::link(folder + "/pipe", path)
                   ? std::optional(path)
                   : std::nullopt;
    }
    return std::nullopt;
}

// What stands at `path`, for a comparison before and after a command: the kind of thing, where
// a link points, a device's number, a file's bytes, a folder's names.
QString thingAt(const QString& path)
{
    // lstat() looks at a link itself instead of following it and does not open what stands there,
    // so a pipe cannot block the check. The octal mode carries the type as well as the rights: a
    // regular file may read 100644, a pipe with the same rights 10644.
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        return QStringLiteral("nothing");
    }
    QString what = QStringLiteral("mode %1").arg(st.st_mode, 0, 8);
    if (S_ISLNK(st.st_mode)) {
        what += " -> " + QFile::symLinkTarget(path);
    } else if (S_ISCHR(st.st_mode)) {
        what += QStringLiteral(" device %1").arg(st.st_rdev);
    } else if (S_ISREG(st.st_mode)) {
        // The hash keeps the text short for a file of a megabyte and still changes with a single
        // byte. Content is read for regular files alone, as reading a pipe could block and reading
        // /dev/zero would not end.
        what += " " +
                QString::fromLatin1(
                    QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256).toHex());
    } else if (S_ISDIR(st.st_mode)) {
        // Lists the names in the folder and does not look into the files behind them.
        what +=
            " [" + QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(',') + "]";
    }
    return what;
}

// Everything in `folder` (a save that went wrong might leave a file of its own there), and the
// thing at `path`, which may lie elsewhere.
QStringList onDisk(const QString& folder, const QString& path)
{
    // `path` gets an entry of its own because a device may be /dev/zero, outside the folder. A
    // thing inside the folder appears twice, with its full path and with its bare name, which does
    // not disturb a comparison of two such lists.
    QStringList seen{path + ": " + thingAt(path)};
    const QDir dir(folder);
    // Without System the pipes, sockets and devices would be left out, without Hidden the names
    // that begin with a dot.
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        seen << name + ": " + thingAt(dir.filePath(name));
    }
    return seen;
}

} // namespace

// QTest runs the private slots in the order they are declared, and a slot whose name adds _data to
// another's supplies that one's rows. m_dir is shared by all of them, so a test may not count on
// what an earlier one left there. Q_OBJECT in a .cpp file is the reason for including the moc
// output at the end.
class TestFileCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void dialogsAreSetUpAlike_data();
    void dialogsAreSetUpAlike();
    void filtersListWhatTheySay();
    void dialogOpensInTheRememberedFolder_data();
    void dialogOpensInTheRememberedFolder();
    void cancelLeavesEverythingAlone_data();
    void cancelLeavesEverythingAlone();

    void openLoadsTheFile();
    void openOfAMissingNameClearsAndSaveCreatesIt();
    void openOfAPartlyReadableFile_data();
    void openOfAPartlyReadableFile();
    void saveOverAFileThatDidNotReadAsks_data();
    void saveOverAFileThatDidNotReadAsks();
    void saveOverAFileThatReadAsksNothing();
    void openOfADamagedFileWarnsAndSaveAsks_data();
    void openOfADamagedFileWarnsAndSaveAsks();
    void openReadsRegularFilesOnly_data();
    void openReadsRegularFilesOnly();

    void saveAsOntoANewNameDoesNotAsk_data();
    void saveAsOntoANewNameDoesNotAsk();
    void saveAsOntoAnExistingFileAsks_data();
    void saveAsOntoAnExistingFileAsks();
    void saveWithoutAnOpenFile();
    void saveWritesTheFileLastSavedAs_data();
    void saveWritesTheFileLastSavedAs();

    void failedSaveSaysWhy();
    void fullDiskKeepsTheOldFile();
    void readOnlyFolderKeepsTheOldFile();
    void saveAsAsksAboutAFileItCannotRead();
    void savesReplaceRegularFilesOnly_data();
    void savesReplaceRegularFilesOnly();

    void openReadsEachFormat_data();
    void openReadsEachFormat();
    void openRefusesABinOrCsvThatIsNoPattern_data();
    void openRefusesABinOrCsvThatIsNoPattern();
    void saveAsWritesTheChosenType_data();
    void saveAsWritesTheChosenType();
    void saveKeepsTheFormatOfItsFile();
    void onlyWhatIsSafeInAFileIsReported();
    void recentFiles();

    void pictureButtonsRunTheirMenuCommands();
    void commandsWaitForTheGate();

private:
    QTemporaryDir m_dir;
};

void TestFileCommands::init()
{
    // The tests share one settings store. Without this the remembered folders and recent files of
    // one test would steer the dialogs and menus of the next.
    settings().clear();
    QVERIFY(m_dir.isValid());
    // Pipes, sockets and devices are "system" entries to Qt.
    for (const QString& name :
         QDir(m_dir.path())
             .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString path = m_dir.filePath(name);
        const QFileInfo info(path);
        // isDir() follows a link, so isSymLink() has to sort out a link to a folder: the link
        // itself is then deleted and not the content it points to.
        info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
    }
}

void TestFileCommands::dialogsAreSetUpAlike_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("title");
    QTest::newRow("open") << true << QStringLiteral("開く");
    QTest::newRow("save as") << false << QStringLiteral("名前を付けて保存");
}

void TestFileCommands::dialogsAreSetUpAlike()
{
    QFETCH(bool, open);
    QFETCH(QString, title);
    Fixture f;
    SeenDialog seen;
    // An empty name cancels the dialog, so its set-up is looked at without a file being read or
    // written.
    answerFileDialog(f.watcher, QString(), &seen);
    QVERIFY(f.run(open ? &mirelo::FileCommands::openFile : &mirelo::FileCommands::saveFileAs));

    QCOMPARE(seen.title, title);
    QCOMPARE(seen.acceptMode, open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Any name may be typed: Open answers an absent one itself.
    QCOMPARE(seen.fileMode, QFileDialog::AnyFile);
    QCOMPARE(seen.filters, (QStringList{"eep File (*.eep)", "bin File (*.bin)", "csv File (*.csv)",
                                        "All Files (*)"}));
    QCOMPARE(seen.shownFilters, (QStringList{"eep File", "bin File", "csv File", "All Files"}));
    QCOMPARE(seen.selectedFilter, QStringLiteral("eep File"));
    // The dialog has to hand over a name as it was typed, because adding an ending is left to the
    // command, which does so for some file types and not for others.
    QCOMPARE(seen.defaultSuffix, QString());
    QCOMPARE(seen.nameField, QString());
    // Qt's own dialog everywhere; the overwrite question is the program's.
    QVERIFY(seen.options.testFlag(QFileDialog::DontUseNativeDialog));
    QVERIFY(seen.options.testFlag(QFileDialog::DontConfirmOverwrite));
    // First run: nothing remembered yet.
    QCOMPARE(seen.folder, QDir::homePath());
}

void TestFileCommands::filtersListWhatTheySay()
{
    for (const char* name : {"a.eep", "b.txt", "no-extension", "c.bin", "d.csv"}) {
        QVERIFY(writeBytes(m_dir.filePath(name), "x"));
    }
    // Open starts in the folder of the remembered file, so planting the path of a.eep brings the
    // dialog to the five files.
    settings().setValue("Settings/OPEN_DIR", m_dir.filePath("a.eep"));
    Fixture f;
    QMap<QString, QStringList> listed;
    // What each type is to list, in the list's order; "*.*" would leave out the name without a
    // dot.
    const QList<QStringList> expected = {{"a.eep"},
                                         {"c.bin"},
                                         {"d.csv"},
                                         {"a.eep", "b.txt", "c.bin", "d.csv", "no-extension"}};
    // answerFileDialog() does not fit here, as this dialog has to stay open while its types are
    // tried one after another. Capturing by reference works because run() waits for the handler
    // before `listed` and `expected` go out of scope.
    f.watcher.onNext([&listed, &expected](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        auto* filterList = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        QVERIFY(filterList && view);
        for (int i = 0; i < filterList->count(); ++i) {
            filterList->setCurrentIndex(i);
            filterList->activated(i);
            QStringList names;
            // The folder is read in the background.
            (void)QTest::qWaitFor([&] {
                // The list is built anew at each poll and sorted, as the order in the view is not
                // what is tested. If the wait runs out, the last names seen are kept and the
                // comparisons below show them.
                names.clear();
                const QModelIndex root = view->rootIndex();
                for (int row = 0; row < view->model()->rowCount(root); ++row) {
                    names << view->model()->index(row, 0, root).data().toString();
                }
                names.sort();
                return names == expected.value(i);
            });
            listed[filterList->itemText(i)] = names;
        }
        dialog->reject();
    });
    QVERIFY(f.run(&mirelo::FileCommands::openFile));
    // The texts are keys of a map, so four keys also mean that no two types are shown under the
    // same text.
    QCOMPARE(listed.keys().size(), 4);
    QCOMPARE(listed.value("eep File"), expected[0]);
    QCOMPARE(listed.value("bin File"), expected[1]);
    QCOMPARE(listed.value("csv File"), expected[2]);
    QCOMPARE(listed.value("All Files"), expected[3]);
}

void TestFileCommands::dialogOpensInTheRememberedFolder_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("remembered"); // "@" stands for the test's folder
    QTest::addColumn<QString>("folder");     // "~" is the home folder
    QTest::newRow("open: a file that is there") << true << "@/pattern.eep"
                                                << "@";
    QTest::newRow("save as: a file that is there") << false << "@/pattern.eep"
                                                   << "@";
    QTest::newRow("a file gone from a folder that is there") << true << "@/gone.eep"
                                                             << "@";
    QTest::newRow("a folder that is gone") << true << "@/gone/pattern.eep"
                                           << "~";
    // Here the setting names a folder and not a file in one. The dialog is expected in that folder
    // itself, not in its parent.
    QTest::newRow("a folder, written by hand") << true << "@/sub"
                                               << "@/sub";
    QTest::newRow("a relative name") << false << "pattern.eep"
                                     << "~";
    // On Linux the drive letter and the backslashes are ordinary characters, so this is a relative
    // name and falls back to the home folder like the row before it.
    QTest::newRow("a name of another system") << true << "C:\\patterns\\pattern.eep"
                                              << "~";
}

void TestFileCommands::dialogOpensInTheRememberedFolder()
{
    QFETCH(bool, open);
    QFETCH(QString, remembered);
    QFETCH(QString, folder);
    QVERIFY(writeBytes(m_dir.filePath("pattern.eep"), mirelo::eepFileText(filledTable(0))));
    QVERIFY(QDir(m_dir.path()).mkdir("sub"));
    // absolutePath() is also the form in which SeenDialog records its folder, so the two can be
    // compared as texts.
    const QString here = QDir(m_dir.path()).absolutePath();
    remembered.replace('@', here);
    folder.replace('@', here).replace('~', QDir::homePath());
    settings().setValue(QStringLiteral("Settings/") + (open ? "OPEN_DIR" : "SAVE_DIR"), remembered);

    Fixture f;
    SeenDialog seen;
    answerFileDialog(f.watcher, QString(), &seen);
    QVERIFY(f.run(open ? &mirelo::FileCommands::openFile : &mirelo::FileCommands::saveFileAs));
    QCOMPARE(seen.folder, folder);
    QCOMPARE(seen.nameField, QString());
}

void TestFileCommands::cancelLeavesEverythingAlone_data()
{
    QTest::addColumn<bool>("open");
    QTest::newRow("open") << true;
    QTest::newRow("save as") << false;
}

void TestFileCommands::cancelLeavesEverythingAlone()
{
    QFETCH(bool, open);
    const QString opened = m_dir.filePath("opened.eep");
    const QByteArray openedBytes = mirelo::eepFileText(filledTable(0x00));
    QVERIFY(writeBytes(opened, openedBytes));
    Fixture f;
    answerFileDialog(f.watcher, opened);
    QVERIFY(f.run(&mirelo::FileCommands::openFile));
    // The edit is in the grid and not in the table. A Save As that carried the grid over before
    // its dialog was answered would change byte (5 - 1) * 4 + 1 = 17 of f.table and fail the
    // comparison below.
    f.typeMode(5, 3, '4');
    const PatternBytes table = f.table;
    const QString cell = f.grid.cellText(5, 3);
    const QString panel1 = f.panel(1);
    const QString panel2 = f.panel(2);

    answerFileDialog(f.watcher, QString());
    QVERIFY(f.run(open ? &mirelo::FileCommands::openFile : &mirelo::FileCommands::saveFileAs));
    QCOMPARE(f.files.openFileName(), QDir::toNativeSeparators(opened));
    QCOMPARE(f.files.saveFileName(), QString());
    QVERIFY(f.table == table);
    QCOMPARE(f.grid.cellText(5, 3), cell);
    QCOMPARE(f.panel(1), panel1);
    QCOMPARE(f.panel(2), panel2);
    QCOMPARE(setting("OPEN_DIR"), QDir::toNativeSeparators(opened));
    QCOMPARE(setting("SAVE_DIR"), QString());
    QCOMPARE(fileBytes(opened), openedBytes);
    // `seen` lists message boxes; the two file dialogs answered here do not count in it.
    QVERIFY(f.watcher.seen.isEmpty());
}

void TestFileCommands::openLoadsTheFile()
{
    // Byte i holds the value i, so a byte loaded to the wrong place or swapped with its neighbour
    // is caught, which a table of equal bytes would not show.
    PatternBytes counting{};
    for (int i = 0; i < 256; ++i) {
        counting[std::size_t(i)] = quint8(i);
    }
    const QString path = m_dir.filePath("counting.eep");
    QVERIFY(writeBytes(path, mirelo::eepFileText(counting)));
    Fixture f;
    // The file holds 0xA5 at one place, number 165, so at the other 255 a byte that Open did not
    // load would be seen.
    f.showTable(filledTable(0xA5));

    answerFileDialog(f.watcher, path);
    QVERIFY(f.run(&mirelo::FileCommands::openFile));
    const QString name = QDir::toNativeSeparators(path);
    QCOMPARE(f.files.openFileName(), name);
    QCOMPARE(f.files.saveFileName(), QString());
    for (int i = 0; i < 256; ++i) {
        QCOMPARE(f.table[std::size_t(i)], quint8(i));
    }
    QVERIFY(f.gridShows(f.table));
    QCOMPARE(f.panel(1), clearedText);
    QCOMPARE(f.panel(2), name);
    QCOMPARE(setting("OPEN_DIR"), name);
    QVERIFY(f.watcher.seen.isEmpty());

    // The next Open starts in that file's folder.
    SeenDialog seen;
    answerFileDialog(f.watcher, QString(), &seen);
    QVERIFY(f.run(&mirelo::FileCommands::openFile));
    QCOMPARE(seen.folder, QDir(m_dir.path()).absolutePath());
}

void TestFileCommands::openOfAMissingNameClearsAndSaveCreatesIt()
{
    // A value from before lets the check below tell an Open that left the setting alone from one
    // that stored the absent name or emptied it.
    settings().setValue("Settings/OPEN_DIR", "/earlier/file.eep");
    const QString path = m_dir.filePath("new pattern");
    Fixture f;
    f.showTable(filledTable(0x00));

    answerFileDialog(f.watcher, path);
    QVERIFY(f.run(&mirelo::FileCommands::openFile));
    const QString name = QDir::toNativeSeparators(path);
    QCOMPARE(f.files.openFileName(), name);
    // An absent file counts as a new pattern: the table holds the cleared value 0x1F and the
    // earlier 0x00 is gone.
    QVERIFY(f.table == filledTable(0x1F));
    QVERIFY(f.gridShows(filledTable(0x1F)));
    QCOMPARE(f.panel(1), clearedText);
    QCOMPARE(f.panel(2), QStringLiteral("EEP file Not found"));
    QCOMPARE(setting("OPEN_DIR"), QStringLiteral("/earlier/file.eep"));
    QVERIFY(!QFile::exists(path));

    // Save creates it, as typed (no extension added), with what the grid shows.
    f.typeMode(1, 1, '3');
    QVERIFY(f.run(&mirelo::FileCommands::saveFile));
    PatternBytes expected = filledTable(0x1F);
    // Cell 1,1 is the mode of byte 0. Typing it leaves the time alone, and a cleared byte has time
    // 1, so the new byte is mode 3, time 1.
    expected[0] = mirelo::patternByte(3, 1);
    QCOMPARE(fileBytes(path), mirelo::eepFileText(expected));
    QCOMPARE(f.files.saveFileName(), name);
    QCOMPARE(f.panel(1), savedText);
    // Save writes the message panel and not the file panel, so the words from Open stay even
    // though the file now exists.
    QCOMPARE(f.panel(2), QStringLiteral("EEP file Not found"));
    QVERIFY(f.watcher.seen.isEmpty());
}

void TestFileCommands::openOfAPartlyReadableFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("remembered");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("says");
    // Both files fill slots 0 and 1 before they stop, on their second line.
    QTest::newRow("a line without a colon: shown, remembered, and said with its line")
        << QByteArray(":02000000ABCD86\r\nXYZ\r\n:02000200EF010C\r\n") << true
        << QStringLiteral("EEP  ファイルのオープンエラー")
        << QStringLiteral("2 行目が「:」で始まるレコードの行ではありません。");
    // The second record is well formed, but at address 0200 its two bytes run past the buffer. Its
    // checksum is right: 02 + 02 + 00 + 00 + AB + CD = 17C in hex, and 100 - 7C = 84. So the row
    // tests the range and not the checksum.
    QTest::newRow("a record past the table: shown, said with its line, not remembered")
        << QByteArray(":02000000ABCD86\r\n:02020000ABCD84\r\n:02000200EF010C\r\n") << false
        << QStringLiteral("EEP  ファイルの読込みエラー")
        << QStringLiteral("2 行目: 番地 0200 のレコードがバッファーの範囲（0000～0200）を超えてい"
                          "ます。");
}

void TestFileCommands::openOfAPartlyReadableFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, remembered);
    QFETCH(QString, panel);
    QFETCH(QString, says);
    const QString path = m_dir.filePath("partly.eep");
    QVERIFY(writeBytes(path, content));
    Fixture f;
    // The pattern the grid showed before must not survive under the new file's name.
    f.showTable(filledTable(0x00));

    answerFileDialog(f.watcher, path);
    f.watcher.answerMessageBox();
    QVERIFY(f.run(&mirelo::FileCommands::openFile));
    const QString name = QDir::toNativeSeparators(path);
    QCOMPARE(f.table[0], quint8{0xCD});
    QCOMPARE(f.table[1], quint8{0xAB});
    QCOMPARE(f.table[2], quint8{0x1F});
    QVERIFY(f.gridShows(f.table));
    QCOMPARE(f.files.openFileName(), name);
    // Set in both rows, although one of them remembers the folder and the other does not. This
    // state is what makes a later Save ask before it writes.
    QVERIFY(f.files.openFileDidNotRead());
    QCOMPARE(f.panel(1), panel);
    QCOMPARE(f.panel(2), name);
    QCOMPARE(setting("OPEN_DIR"), remembered ? name : QString());
    QCOMPARE(f.watcher.seen.size(), 1);
    const mirelo::test::SeenMessageBox box = f.watcher.seen.first();
    QCOMPARE(box.title, QStringLiteral("ﾌｧｲﾙ読込み失敗"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The text has one statement to a line: which file, what is wrong with it, what is being
    // shown. The first two are compared whole, the last by its sentence.
    QCOMPARE(box.text.section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("ファイル「%1」はパターンとして読み込めませんでした。").arg(name));
    QCOMPARE(box.text.section(QLatin1Char('\n'), 1, 1), says);
    QVERIFY(box.text.contains(QStringLiteral("読み込めた所までを表示しています。")));
}

void TestFileCommands::saveOverAFileThatDidNotReadAsks_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("replace"); // the answer to the question
    const QByteArray badLine(":02000000ABCD86\r\nXYZ\r\n");
    const QByteArray pastTable(":02000000ABCD86\r\n:02020000ABCD84\r\n");
    QTest::newRow("a line without a colon, OK: written") << badLine << true;
    QTest::newRow("a line without a colon, Cancel: nothing written") << badLine << false;
    QTest::newRow("a record past the table, OK: written") << pastTable << true;
    QTest::newRow("a record past the table, Cancel: nothing written") << pastTable << false;
}

// Opened with Ctrl+O and saved with Ctrl+S, as the user does. A file that did not read is not
// replaced by Save until the user says so; once it holds the grid, Save asks no more.
void TestFileCommands::saveOverAFileThatDidNotReadAsks()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, replace);
    const QString path = m_dir.filePath("other-kind.eep");
    QVERIFY(writeBytes(path, content));
    const QString name = QDir::toNativeSeparators(path);
    Fixture f;
    f.main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.main));
    // Keys go where the focus is, as they do when the user presses them; a closed dialog gives
    // the window back its keys (a window manager does that; offscreen, the test does).
    const auto press = [&f](const char* keys) {
        f.main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.main));
        // When no widget has the focus the window itself takes the keys, so keySequence() is not
        // given a null pointer.
        QWidget* focus = QApplication::focusWidget();
        QTest::keySequence(focus ? focus : &f.main, QKeySequence(QString::fromLatin1(keys)));
    };
    answerFileDialog(f.watcher, path);
    f.watcher.answerMessageBox(); // ﾌｧｲﾙ読込み失敗
    press("Ctrl+O");
    QVERIFY(f.watcher.waitUntilDone());
    f.typeMode(5, 1, '3');
    // Taken after the failed Open, so it holds that failure's words. A Save that is cancelled has
    // to leave them standing.
    const QString panelBefore = f.panel(1);

    f.watcher.answerMessageBox(replace ? QMessageBox::Ok : QMessageBox::Cancel);
    press("Ctrl+S");
    QVERIFY(f.watcher.waitUntilDone());
    QCOMPARE(f.watcher.seen.size(), 2);
    const mirelo::test::SeenMessageBox question = f.watcher.seen.last();
    QCOMPARE(question.text,
             QStringLiteral("「%1」はパターンとして読み込めなかったファイルです。置き換えますか？")
                 .arg(name));
    QCOMPARE(question.buttons, QMessageBox::StandardButtons(QMessageBox::Ok | QMessageBox::Cancel));
    QCOMPARE(question.icon, QMessageBox::Warning);
    if (!replace) {
        QCOMPARE(fileBytes(path), content);
        QCOMPARE(f.panel(1), panelBefore);
        QVERIFY(f.files.openFileDidNotRead());
        return;
    }
    // The edit was typed into the grid, so the table is brought up to date from it before it
    // serves as the expected content. The unqualified name is found through its argument of type
    // mirelo::GridModel.
    gridToTable(f.grid, f.table);
    QCOMPARE(fileBytes(path), mirelo::eepFileText(f.table));
    QCOMPARE(f.panel(1), savedText);
    QVERIFY(!f.files.openFileDidNotRead());
    // The file holds a pattern now: the next Save writes without a question.
    f.typeMode(6, 1, '2');
    // No answer is queued for this Ctrl+S. The count staying at 2 is the check that no further box
    // came.
    press("Ctrl+S");
    QCOMPARE(f.watcher.seen.size(), 2);
    gridToTable(f.grid, f.table);
    QCOMPARE(fileBytes(path), mirelo::eepFileText(f.table));
}

// A file that read whole, a name that did not exist, an example: Save asks nothing.
void TestFileCommands::saveOverAFileThatReadAsksNothing()
{
    const QString bad = m_dir.filePath("bad.eep");
    const QString good = m_dir.filePath("good.eep");
    QVERIFY(writeBytes(bad, ":02000000ABCD86\r\nXYZ\r\n"));
    QVERIFY(writeBytes(good, mirelo::eepFileText(filledTable(0x21))));
    Fixture f;
    answerFileDialog(f.watcher, bad);
    f.watcher.answerMessageBox();
    QVERIFY(f.run(&mirelo::FileCommands::openFile));
    QVERIFY(f.files.openFileDidNotRead());
    // Another Open, of a file that reads: that one is the target now, and nothing is asked.
    answerFileDialog(f.watcher, good);
    QVERIFY(f.run(&mirelo::FileCommands::openFile));
    QVERIFY(!f.files.openFileDidNotRead());
    f.typeMode(2, 1, '5');
    QVERIFY(f.run(&mirelo::FileCommands::saveFile));
    // The one box is the failed read of bad.eep. Save added none and wrote good.eep, and bad.eep
    // is checked to hold its old bytes.
    QCOMPARE(f.watcher.seen.size(), 1);
    QCOMPARE(fileBytes(bad), QByteArray(":02000000ABCD86\r\nXYZ\r\n"));
    // Save As onto the file that did not read asks its own question only.
    answerFileDialog(f.watcher, bad);
    f.watcher.answerMessageBox(); // ﾌｧｲﾙ読込み失敗
    QVERIFY(f.run(&mirelo::FileCommands::openFile));
    answerFileDialog(f.watcher, bad);
    f.watcher.answerMessageBox(QMessageBox::Ok); // ファイルが存在します。上書きしますか？
    QVERIFY(f.run(&mirelo::FileCommands::saveFileAs));
    QCOMPARE(f.watcher.seen.last().text, overwriteQuestion);
    // Written over by Save As: it holds a pattern, and Save does not ask either.
    QVERIFY(!f.files.openFileDidNotRead());
    // Three by now: two failed reads of bad.eep and the overwrite question.
    const int boxes = f.watcher.seen.size();
    QVERIFY(f.run(&mirelo::FileCommands::saveFile));
    QCOMPARE(f.watcher.seen.size(), boxes);
}

void TestFileCommands::openOfADamagedFileWarnsAndSaveAsks_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problems"); // the box's lines between its first and its last
    QTest::addColumn<bool>("replace");     // the answer to Save's question
    PatternBytes counting{};
    for (int i = 0; i < 256; ++i) {
        counting[std::size_t(i)] = quint8(i);
    }
    // The encoder puts 16 bytes in a record, so 256 bytes give the lines with index 0 to 15, and
    // index 16 is the end record. Splitting at the newline alone keeps the other characters of a
    // line, and joining with it gives the same file back.
    const QList<QByteArray> lines = mirelo::eepFileText(counting).split('\n');
    QList<QByteArray> checksum = lines;
    checksum[2][41] = '9';
    checksum[6][41] = '9';
    QList<QByteArray> twice = lines;
    // The record for 0010 takes the place of the one for 0040. So 16 addresses are written twice
    // and 16 others, from 0040 on, not at all, and the box reports both.
    twice[4] = lines[1];
    // Eight records of 16 bytes cover 0000 to 007F, which leaves 128 addresses from 0080 on
    // without a record. The end record is kept, so the gap is the one thing to report.
    const QByteArray halfMissing = lines.mid(0, 8).join('\n') + '\n' + lines[16] + '\n';
    QTest::newRow("wrong checksums, Cancel: nothing written")
        << checksum.join('\n') << "3 行目のチェックサムが合いません（ほかに 1 行）。" << false;
    QTest::newRow("a record named twice, OK: written")
        << twice.join('\n')
        << "5 行目のレコード（番地 0010）は、前のレコードが書いた番地にもう一度書いています。\n"
           "どのレコードにも書かれていない番地が 16 個あります（最初は 0040）。"
           "消去したときの値のままです。"
        << true;
    QTest::newRow("half the records missing, OK: written")
        << halfMissing
        << "どのレコードにも書かれていない番地が 128 個あります（最初は 0080）。"
           "消去したときの値のままです。"
        << true;
}

// Opened with Ctrl+O and saved with Ctrl+S, as the user does. A damaged file loads as any file
// does, and a box says what is damaged; Save does not put the grid over it until the user says
// so, and once it holds the grid it opens without a word.
void TestFileCommands::openOfADamagedFileWarnsAndSaveAsks()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problems);
    QFETCH(bool, replace);
    const QString path = m_dir.filePath("damaged.eep");
    QVERIFY(writeBytes(path, content));
    const QString name = QDir::toNativeSeparators(path);
    // The same loader, run on a cleared table, gives the content to expect: addresses without a
    // record keep what was there before. The outcome is Loaded even here, as damage of these kinds
    // does not stop the reading.
    PatternBytes expected = filledTable(mirelo::clearedPatternByte);
    QCOMPARE(mirelo::loadEepFile(path, expected).outcome, mirelo::EepLoadOutcome::Loaded);
    Fixture f;
    f.main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.main));
    const auto press = [&f](const char* keys) {
        f.main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.main));
        QWidget* focus = QApplication::focusWidget();
        QTest::keySequence(focus ? focus : &f.main, QKeySequence(QString::fromLatin1(keys)));
    };
    answerFileDialog(f.watcher, path);
    f.watcher.answerMessageBox();
    press("Ctrl+O");
    QVERIFY(f.watcher.waitUntilDone());
    QCOMPARE(f.watcher.seen.size(), 1);
    const mirelo::test::SeenMessageBox warning = f.watcher.seen.first();
    QCOMPARE(warning.title, QStringLiteral("ﾌｧｲﾙ読込み警告"));
    QCOMPARE(warning.icon, QMessageBox::Warning);
    QCOMPARE(warning.text,
             QStringLiteral("ファイル「%1」を読み込みましたが、壊れている所があります。\n%2\n"
                            "読み込めた内容を表示しています。")
                 .arg(name, problems));
    // Loaded as Open loads every file.
    QVERIFY(f.table == expected);
    QVERIFY(f.gridShows(expected));
    QCOMPARE(f.panel(1), clearedText);
    QCOMPARE(f.panel(2), name);
    QCOMPARE(setting("OPEN_DIR"), name);
    // Damaged and did not read are two states, and Save words its question differently for each. A
    // file that loaded with damage is in the first and not in the second.
    QVERIFY(f.files.openFileWasDamaged());
    QVERIFY(!f.files.openFileDidNotRead());

    f.typeMode(5, 1, '3');
    f.watcher.answerMessageBox(replace ? QMessageBox::Ok : QMessageBox::Cancel);
    press("Ctrl+S");
    QVERIFY(f.watcher.waitUntilDone());
    QCOMPARE(f.watcher.seen.size(), 2);
    const mirelo::test::SeenMessageBox question = f.watcher.seen.last();
    QCOMPARE(question.text,
             QStringLiteral("「%1」は読み込んだときに壊れている所があったファイルです。置き換えますか？")
                 .arg(name));
    QCOMPARE(question.buttons, QMessageBox::StandardButtons(QMessageBox::Ok | QMessageBox::Cancel));
    QCOMPARE(question.icon, QMessageBox::Warning);
    if (!replace) {
        QCOMPARE(fileBytes(path), content);
        QVERIFY(f.files.openFileWasDamaged());
        return;
    }
    gridToTable(f.grid, f.table);
    QCOMPARE(fileBytes(path), mirelo::eepFileText(f.table));
    QCOMPARE(f.panel(1), savedText);
    QVERIFY(!f.files.openFileWasDamaged());
    // What the program wrote is whole: opened again, no box, and Save asks nothing.
    answerFileDialog(f.watcher, path);
    press("Ctrl+O");
    QVERIFY(f.watcher.waitUntilDone());
    QVERIFY(!f.files.openFileWasDamaged());
    // The edit gives the second Save something new to write, so the comparison at the end cannot
    // pass on the bytes of the first.
    f.typeMode(6, 1, '2');
    press("Ctrl+S");
    QCOMPARE(f.watcher.seen.size(), 2);
    gridToTable(f.grid, f.table);
    QCOMPARE(fileBytes(path), mirelo::eepFileText(f.table));
}

void TestFileCommands::openReadsRegularFilesOnly_data()
{
    QTest::addColumn<DiskThing>("thing");
    QTest::addColumn<QString>("reason"); // empty: read as a pattern file
    const QString notAFile = QStringLiteral("%1で、普通のファイルではありません。");
    QTest::newRow("a named pipe") << DiskThing::Pipe << notAFile.arg("名前付きパイプ");
    QTest::newRow("a socket") << DiskThing::Socket << notAFile.arg("ソケット");
    QTest::newRow("/dev/zero, which never ends") << DiskThing::Device << notAFile.arg("デバイス");
    QTest::newRow("a folder") << DiskThing::Folder
                              << QStringLiteral("フォルダーで、ファイルではありません。");
    QTest::newRow("a file one byte above 1 MiB")
        << DiskThing::FileAboveTheBound
        << QStringLiteral("大きさが 1,048,577 バイトあり、読み込める大きさ（1,048,576 バイトまで）"
                          "を超えています。");
    QTest::newRow("a link to a pipe") << DiskThing::LinkToAPipe << notAFile.arg("名前付きパイプ");
    QTest::newRow("a file of exactly 1 MiB: read") << DiskThing::FileAtTheBound << QString();
    QTest::newRow("a link to a file: read") << DiskThing::LinkToAFile << QString();
}

// Open reads regular files within the bound; anything else takes the read-failure path before
// anything is read from it, and a pipe is not even opened, so nothing can hold the window.
void TestFileCommands::openReadsRegularFilesOnly()
{
    QFETCH(DiskThing, thing);
    QFETCH(QString, reason);
    QString pipe;
    int socketFd = -1;
    // Set up before makeDiskThing(), so the socket is closed also when that function fails after
    // opening it or when a check below leaves the test early.
    const auto closeSocket = qScopeGuard([&] {
        if (socketFd >= 0) {
            ::close(socketFd);
        }
    });
    const std::optional<QString> path = makeDiskThing(thing, m_dir.path(), false, pipe, socketFd);
    QVERIFY(path);
    // A command that opened the pipe would wait there for a writer: the guard is that writer,
    // so such an open is counted instead of hanging the test.
    std::unique_ptr<mirelo::test::PipeGuard> guard;
    if (!pipe.isEmpty()) {
        guard = std::make_unique<mirelo::test::PipeGuard>(pipe);
    }
    // Taken with the guard in place and just before the command, so whatever Open makes, removes
    // or changes on the disk shows in the second list.
    const QStringList before = onDisk(m_dir.path(), *path);

    Fixture f;
    // An earlier pattern in the grid, with an edit not yet in the table.
    f.showTable(filledTable(0x00));
    // Open has to discard this edit as well: afterwards the grid is expected to show the file or
    // the cleared pattern, without the mode 3.
    f.typeMode(1, 1, '3');
    answerFileDialog(f.watcher, *path, nullptr,
                     thing == DiskThing::Folder ? DialogEnd::HandOver : DialogEnd::Accept);
    if (!reason.isEmpty()) {
        f.watcher.answerMessageBox();
    }
    QVERIFY(f.run(&mirelo::FileCommands::openFile));

    if (guard) {
        QCOMPARE(guard->readerOpens(), 0);
    }
    const QString name = QDir::toNativeSeparators(*path);
    QCOMPARE(f.files.openFileName(), name);
    QCOMPARE(f.panel(2), name);
    // Cleared before the read, as every Open of a name that is there clears it.
    PatternBytes expected = filledTable(0x1F);
    if (reason.isEmpty()) {
        // Both readable things hold 256 bytes of 0x42, which are written over the cleared values.
        std::fill_n(expected.begin(), 256, quint8{0x42});
    }
    QVERIFY(f.table == expected);
    QVERIFY(f.gridShows(expected));
    QCOMPARE(onDisk(m_dir.path(), *path), before);
    if (reason.isEmpty()) {
        QVERIFY(f.watcher.seen.isEmpty());
        QCOMPARE(f.panel(1), clearedText);
        QCOMPARE(setting("OPEN_DIR"), name);
        return;
    }
    QCOMPARE(f.watcher.seen.size(), 1);
    const mirelo::test::SeenMessageBox box = f.watcher.seen.first();
    QCOMPARE(box.title, QStringLiteral("ﾌｧｲﾙ読込み失敗"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.text, QStringLiteral("ファイル「%1」は読み込みませんでした。\n%2\n"
                                      "ファイルからは何も読み込んでいません。")
                           .arg(name, reason));
    QCOMPARE(f.panel(1), QStringLiteral("EEP  ファイルの読込みエラー"));
    QCOMPARE(setting("OPEN_DIR"), QString());
}

void TestFileCommands::saveAsOntoANewNameDoesNotAsk_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("with an extension") << QStringLiteral("new.eep");
    QTest::newRow("without one: used as typed") << QStringLiteral("new");
}

void TestFileCommands::saveAsOntoANewNameDoesNotAsk()
{
    QFETCH(QString, typed);
    // earlier.eep does not exist but its folder does, which is enough for the dialog to open
    // there. The bare name typed below relies on that.
    settings().setValue("Settings/SAVE_DIR", m_dir.filePath("earlier.eep"));
    Fixture f;
    f.typeMode(64, 7, '5');

    // A bare name, typed into the dialog that opened in the remembered folder.
    answerFileDialog(f.watcher, typed);
    QVERIFY(f.run(&mirelo::FileCommands::saveFileAs));
    const QString name = QDir::toNativeSeparators(m_dir.filePath(typed));
    PatternBytes expected = filledTable(0x1F);
    // Row 64, column 7 is the mode of the last byte, 63 * 4 + 3 = 255, so the save is shown to
    // reach the end of the grid.
    expected[255] = mirelo::patternByte(5, 1);
    QCOMPARE(fileBytes(name), mirelo::eepFileText(expected));
    // The folder holds this one file, so no ending was added to the name and no second file was
    // left beside it.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{typed});
    QVERIFY(f.watcher.seen.isEmpty());
    QCOMPARE(f.files.saveFileName(), name);
    QCOMPARE(f.files.openFileName(), QString());
    QCOMPARE(f.panel(1), savedText);
    QCOMPARE(f.panel(2), name);
    QCOMPARE(setting("SAVE_DIR"), name);
}

void TestFileCommands::saveAsOntoAnExistingFileAsks_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("OK writes") << true;
    QTest::newRow("Cancel leaves the file") << false;
}

void TestFileCommands::saveAsOntoAnExistingFileAsks()
{
    QFETCH(bool, overwrite);
    const QString path = m_dir.filePath("existing.eep");
    const QByteArray old = mirelo::eepFileText(filledTable(0x00));
    QVERIFY(writeBytes(path, old));
    Fixture f;
    // A text of its own in the file panel shows whether the command wrote there: after Cancel it
    // has to be standing still.
    f.main.setStatusText(mirelo::StatusPanel::File, QStringLiteral("earlier panel"));
    f.typeMode(1, 1, '2');

    answerFileDialog(f.watcher, path);
    f.watcher.answerMessageBox(overwrite ? QMessageBox::Ok : QMessageBox::Cancel);
    QVERIFY(f.run(&mirelo::FileCommands::saveFileAs));
    QCOMPARE(f.watcher.seen.size(), 1);
    const mirelo::test::SeenMessageBox question = f.watcher.seen.first();
    QCOMPARE(question.text, overwriteQuestion);
    QCOMPARE(question.title, QString());
    QCOMPARE(question.icon, QMessageBox::Warning);
    QCOMPARE(question.buttons, QMessageBox::Ok | QMessageBox::Cancel);

    const QString name = QDir::toNativeSeparators(path);
    // The name is taken before the question, whatever the answer.
    QCOMPARE(f.files.saveFileName(), name);
    if (overwrite) {
        // What is written is the grid, here the cleared pattern with the typed mode in byte 0.
        // Nothing of the 0x00 content that was in the file comes in.
        PatternBytes expected = filledTable(0x1F);
        expected[0] = mirelo::patternByte(2, 1);
        QCOMPARE(fileBytes(path), mirelo::eepFileText(expected));
        QCOMPARE(f.panel(1), savedText);
        QCOMPARE(f.panel(2), name);
        QCOMPARE(setting("SAVE_DIR"), name);
    } else {
        QCOMPARE(fileBytes(path), old);
        // This is still the message from the Fixture's clearBuffer(): a cancelled Save As puts
        // none of its own in its place.
        QCOMPARE(f.panel(1), clearedText);
        QCOMPARE(f.panel(2), QStringLiteral("earlier panel"));
        QCOMPARE(setting("SAVE_DIR"), QString());
    }
}

void TestFileCommands::saveWithoutAnOpenFile()
{
    Fixture f;
    f.typeMode(1, 1, '1');

    f.watcher.answerMessageBox();
    QVERIFY(f.run(&mirelo::FileCommands::saveFile));
    QCOMPARE(f.watcher.seen.size(), 1);
    const mirelo::test::SeenMessageBox box = f.watcher.seen.first();
    QCOMPARE(box.title, QStringLiteral("ｲﾝﾌｫﾒｰｼｮﾝ"));
    // Box and panel carry the same sentence, but the box ends it with 「．」 and the panel without a
    // mark. Both are compared as they stand.
    QCOMPARE(box.text, QStringLiteral("ファイルがオープンされていません．"));
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(f.panel(1), QStringLiteral("ファイルがオープンされていません"));
    QVERIFY(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

void TestFileCommands::saveWritesTheFileLastSavedAs_data()
{
    QTest::addColumn<bool>("openedFirst");
    QTest::newRow("after an Open: the saved-as file, the opened one left alone") << true;
    QTest::newRow("with nothing opened: the saved-as file, no word of a missing file") << false;
}

// The file panel names the file Save As wrote: Save writes that one, as the user expects,
// never the one opened before it.
void TestFileCommands::saveWritesTheFileLastSavedAs()
{
    QFETCH(bool, openedFirst);
    const QString opened = m_dir.filePath("opened.eep");
    const QByteArray openedBytes = mirelo::eepFileText(filledTable(0x00));
    QVERIFY(writeBytes(opened, openedBytes));
    const QString savedAs = m_dir.filePath("saved-as.eep");
    Fixture f;
    if (openedFirst) {
        answerFileDialog(f.watcher, opened);
        QVERIFY(f.run(&mirelo::FileCommands::openFile));
    }
    answerFileDialog(f.watcher, savedAs);
    QVERIFY(f.run(&mirelo::FileCommands::saveFileAs));
    // The opened file holds 0x00 and yet Save As writes 0x01. The grid keeps times from 1 to 31,
    // and 0x00 does not come through it unchanged: it is saved as the byte with time 31. The
    // cleared 0x1F, with time 1, comes through as it was.
    const PatternBytes before = openedFirst ? filledTable(0x01) : filledTable(0x1F);
    QCOMPARE(fileBytes(savedAs), mirelo::eepFileText(before));

    // An existing file, and no dialog nor question.
    f.typeMode(1, 1, '4');
    // Emptied because Save As has already put savedText there. Found again further down, it can
    // then come from this Save alone.
    f.main.setStatusText(mirelo::StatusPanel::Message, QString());
    QVERIFY(f.run(&mirelo::FileCommands::saveFile));
    QVERIFY(f.watcher.seen.isEmpty());
    PatternBytes expected = before;
    // Typing a mode keeps the time of the byte: 31 where the 0x00 file was opened, 1 where the
    // table was cleared.
    expected[0] = mirelo::patternByte(4, openedFirst ? 31 : 1);
    QCOMPARE(fileBytes(savedAs), mirelo::eepFileText(expected));
    QCOMPARE(fileBytes(opened), openedBytes);
    const QString name = QDir::toNativeSeparators(savedAs);
    QCOMPARE(f.files.saveFileName(), name);
    QCOMPARE(f.files.currentFileName(), name);
    QCOMPARE(f.panel(1), savedText);
    QCOMPARE(f.panel(2), name);
    QCOMPARE(setting("SAVE_DIR"), name);
    // Open's own memory is Open's.
    QCOMPARE(setting("OPEN_DIR"), openedFirst ? QDir::toNativeSeparators(opened) : QString());
}

void TestFileCommands::failedSaveSaysWhy()
{
    // A folder that is not there fails for anyone, root included.
    const QString path = m_dir.filePath("gone/pattern.eep");
    Fixture f;
    f.main.setStatusText(mirelo::StatusPanel::File, QStringLiteral("earlier panel"));
    answerFileDialog(f.watcher, path);
    f.watcher.answerMessageBox();
    QVERIFY(f.run(&mirelo::FileCommands::saveFileAs));

    QCOMPARE(f.watcher.seen.size(), 1);
    const mirelo::test::SeenMessageBox box = f.watcher.seen.first();
    QCOMPARE(box.title, QStringLiteral("ﾌｧｲﾙ保存失敗"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(box.text.contains(QDir::toNativeSeparators(path)));
    QVERIFY(box.text.contains(QStringLiteral("保存先のフォルダーが見つかりません。")));
    QCOMPARE(f.panel(1), notSavedText);
    // No file was written, so the panel does not name one.
    QCOMPARE(f.panel(2), QStringLiteral("earlier panel"));
    // The name is taken before the write is tried and stays after the failure, whereas the file
    // panel and SAVE_DIR change after a success.
    QCOMPARE(f.files.saveFileName(), QDir::toNativeSeparators(path));
    QCOMPARE(setting("SAVE_DIR"), QString());
    // The save has to fail without making the missing folder on the way.
    QVERIFY(!QFileInfo::exists(m_dir.filePath("gone")));
}

namespace {

// The checks on what failingSaves() saw, wherever it ran.
void checkFailingSaves(const QJsonObject& seen, const QString& path, const QString& reason)
{
    const QString name = QDir::toNativeSeparators(path);
    // The three are Save's failure box, then the question and the failure box of Save As. A failed
    // check returns from this function and not from its caller, so the caller's own checks on the
    // disk still run.
    QCOMPARE(seen["boxes"].toInt(), 3);
    QCOMPARE(seen["question"].toString(), overwriteQuestion);
    // The prefixes are those that failingSaves() gave to boxOf(). A key spelled otherwise would
    // read as an empty value or 0.
    for (const QString& command : {QStringLiteral("save"), QStringLiteral("saveAs")}) {
        QCOMPARE(seen[command + "Title"].toString(), QStringLiteral("ﾌｧｲﾙ保存失敗"));
        QCOMPARE(seen[command + "Icon"].toInt(), int(QMessageBox::Critical));
        const QString text = seen[command + "Text"].toString();
        QVERIFY2(text.contains(reason), qPrintable(text));
        QVERIFY(text.contains(name));
        QVERIFY(text.contains(QStringLiteral("元のファイルは変更されていません。")));
        QCOMPARE(seen[command + "Panel1"].toString(), notSavedText);
        // The file panel names the opened file as before: the old one, still whole.
        QCOMPARE(seen[command + "Panel2"].toString(), name);
    }
    QCOMPARE(seen["saveDir"].toString(), QString());
}

} // namespace

void TestFileCommands::fullDiskKeepsTheOldFile()
{
    const QString disk = m_dir.filePath("disk");
    QVERIFY(QDir(m_dir.path()).mkdir("disk"));
    QByteArray err;
    // With memory pages of 4 KiB, 8 KiB is room for two: the pattern file takes one and the filler
    // the other.
    if (runTool("mount", {"-t", "tmpfs", "-o", "size=8k", "tmpfs", disk}, &err) != 0) {
        QSKIP(qPrintable("a full disk is a small tmpfs, and mounting one failed (it needs root): " +
                         QString::fromLocal8Bit(err).trimmed()));
    }
    // Made after the mount succeeded, so a skipped test does not unmount anything. It has to run
    // before init() empties the folder for the next test, because a mount point cannot be removed.
    const auto unmount = qScopeGuard([&] { runTool("umount", {disk}); });
    const QString path = disk + "/pattern.eep";
    const QByteArray old = mirelo::eepFileText(filledTable(0x00));
    QVERIFY(writeBytes(path, old));
    {
        // The inner scope closes the filler before the saves. flush() after each 512 bytes is
        // needed because QFile collects writes in a buffer: without it write() could report
        // success for bytes that no longer fit on the disk.
        QFile filler(disk + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(512, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    // The test depends on this: with room left on the disk the saves might succeed.
    QCOMPARE(QStorageInfo(disk).bytesAvailable(), qint64(0));

    checkFailingSaves(failingSaves(path), path, QStringLiteral("ディスクの空き容量が足りません。"));
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(QDir(disk).entryList(QDir::Files), (QStringList{"filler", "pattern.eep"}));
}

void TestFileCommands::readOnlyFolderKeepsTheOldFile()
{
    // Root may write anywhere, so the saves run in a child process as an unprivileged user.
    OtherUserSetUp other;
    QVERIFY(other.ok);
    const QString folder = other.dir.filePath("patterns");
    QVERIFY(QDir(other.dir.path()).mkdir("patterns"));
    const QString path = folder + "/pattern.eep";
    const QByteArray old = mirelo::eepFileText(filledTable(0x00));
    QVERIFY(writeBytes(path, old));
    // Everyone may write the file itself, so the refusal has to come from the folder.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::WriteGroup | QFile::ReadOther |
                                            QFile::WriteOther));
    // `enter` gives the right to write to the owner alone. Without it nobody but root may create,
    // rename or delete a file in the folder.
    QVERIFY(QFile::setPermissions(folder, other.enter & ~QFile::WriteOwner));
    // Gives the right back at the end of the test. It is declared after `other` and so runs first,
    // while the folder still exists; otherwise removing the temporary folder could fail on
    // pattern.eep.
    const auto restore = qScopeGuard([&] { QFile::setPermissions(folder, other.enter); });

    const QJsonObject seen = other.run("failing-saves", path);
    if (!other.whyNot.isEmpty()) {
        QSKIP(qPrintable(QStringLiteral("needs an unprivileged user: ") + other.whyNot));
    }
    QVERIFY2(!seen.isEmpty(), other.output.constData());
    checkFailingSaves(seen, path, QStringLiteral("保存先のフォルダーに書き込めません。"));
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"pattern.eep"});
}

void TestFileCommands::saveAsAsksAboutAFileItCannotRead()
{
    // A file the user may write but not read is still a file that Save As would replace.
    OtherUserSetUp other;
    QVERIFY(other.ok);
    const QString folder = other.dir.filePath("patterns");
    QVERIFY(QDir(other.dir.path()).mkdir("patterns"));
    // In QFile::Permissions a hex digit is a set of read, write and run rights, one digit each for
    // owner, user, group and others, so 0x7777 allows everything to everyone. The folder is thus
    // no obstacle, and the missing right is the one to read the file.
    QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7777)));
    const QString path = folder + "/write-only.eep";
    const QByteArray old = mirelo::eepFileText(filledTable(0x00));
    QVERIFY(writeBytes(path, old));
    QVERIFY(QFile::setPermissions(path, QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));

    const QJsonObject seen = other.run("save-as-cancelled", path);
    if (!other.whyNot.isEmpty()) {
        QSKIP(qPrintable(QStringLiteral("needs an unprivileged user: ") + other.whyNot));
    }
    QVERIFY2(!seen.isEmpty(), other.output.constData());
    // The one box is the overwrite question. It was answered with Cancel, so the file has to keep
    // its bytes.
    QCOMPARE(seen["boxes"].toInt(), 1);
    QCOMPARE(seen["question"].toString(), overwriteQuestion);
    QCOMPARE(fileBytes(path), old);
}

void TestFileCommands::savesReplaceRegularFilesOnly_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<DiskThing>("thing");
    QTest::addColumn<QString>("reason"); // empty: saved
    const QString notReplaced =
        QStringLiteral("同じ名前の%1があります。ファイルではないので置き換えません。");
    // Each thing is tried with both commands. addRow() formats the command into the row's name, so
    // a failure tells which of the two it was.
    for (const bool saveAs : {true, false}) {
        const char* command = saveAs ? "save as" : "save";
        QTest::addRow("%s: a named pipe", command)
            << saveAs << DiskThing::Pipe << notReplaced.arg("名前付きパイプ");
        QTest::addRow("%s: a socket", command)
            << saveAs << DiskThing::Socket << notReplaced.arg("ソケット");
        QTest::addRow("%s: a device", command)
            << saveAs << DiskThing::Device << notReplaced.arg("デバイス");
        QTest::addRow("%s: a folder", command)
            << saveAs << DiskThing::Folder << QStringLiteral("同じ名前のフォルダーがあります。");
        QTest::addRow("%s: a link to a pipe", command)
            << saveAs << DiskThing::LinkToAPipe << notReplaced.arg("名前付きパイプ");
        QTest::addRow("%s: a link to a file, saved through", command)
            << saveAs << DiskThing::LinkToAFile << QString();
        QTest::addRow("%s: a file above 1 MiB, replaced", command)
            << saveAs << DiskThing::FileAboveTheBound << QString();
    }
}

// Save and Save As put a file in the place of a regular file only (or of a link to one, which
// stays a link); anything else takes the save-failure path and is left as it was, with no
// question asked first and without being opened.
void TestFileCommands::savesReplaceRegularFilesOnly()
{
    QFETCH(bool, saveAs);
    QFETCH(DiskThing, thing);
    QFETCH(QString, reason);
    QString pipe;
    int socketFd = -1;
    const auto closeSocket = qScopeGuard([&] {
        if (socketFd >= 0) {
            ::close(socketFd);
        }
    });
    const std::optional<QString> path = makeDiskThing(thing, m_dir.path(), true, pipe, socketFd);
    // For a device an empty answer means root without the right to make one, and the test is
    // skipped. For the other things a missing path is a failure of the set-up.
    if (!path && thing == DiskThing::Device) {
        QSKIP("root that may not make a device node: the system's own is not put at risk");
    }
    QVERIFY(path);
    const QString name = QDir::toNativeSeparators(*path);

    Fixture f;
    if (!saveAs) {
        // Save writes the file Open chose last: a pattern file of that name was opened, and the
        // thing came to stand in its place afterwards.
        const QByteArray aside = QFile::encodeName(*path + QStringLiteral(".aside"));
        // The thing is moved aside and back and not made anew, so the same pipe, socket or link
        // stands there at the save. In between Open finds a regular file under the name and takes
        // it as the one to save to.
        QVERIFY(::rename(QFile::encodeName(*path).constData(), aside.constData()) == 0);
        // 0x1F is also what a cleared grid writes, so the expected bytes further down are the same
        // for Save and for Save As.
        QVERIFY(writeBytes(*path, mirelo::eepFileText(filledTable(0x1F))));
        answerFileDialog(f.watcher, *path);
        QVERIFY(f.run(&mirelo::FileCommands::openFile));
        QCOMPARE(f.files.openFileName(), name);
        QVERIFY(QFile::remove(*path));
        QVERIFY(::rename(aside.constData(), QFile::encodeName(*path).constData()) == 0);
    }
    std::unique_ptr<mirelo::test::PipeGuard> guard;
    if (!pipe.isEmpty()) {
        guard = std::make_unique<mirelo::test::PipeGuard>(pipe);
    }
    const QStringList before = onDisk(m_dir.path(), *path);
    f.main.setStatusText(mirelo::StatusPanel::File, QStringLiteral("earlier panel"));
    f.typeMode(1, 1, '2');
    if (saveAs) {
        answerFileDialog(f.watcher, *path, nullptr,
                         thing == DiskThing::Folder ? DialogEnd::HandOver : DialogEnd::Accept);
        // The question before a file is replaced. Where nothing may be replaced the one box is
        // the failure box, and a question in its place is answered Cancel, so that a fault
        // cannot write.
        f.watcher.answerMessageBox(reason.isEmpty() ? QMessageBox::Ok : QMessageBox::Cancel);
    } else {
        if (!reason.isEmpty()) {
            f.watcher.answerMessageBox();
        }
    }
    QVERIFY(f.run(saveAs ? &mirelo::FileCommands::saveFileAs : &mirelo::FileCommands::saveFile));

    if (guard) {
        QCOMPARE(guard->readerOpens(), 0);
    }
    QCOMPARE(f.files.saveFileName(), name);
    // Save As shows one box either way, the question or the failure. Save asks nothing here and
    // shows one when it fails.
    QCOMPARE(f.watcher.seen.size(), saveAs || !reason.isEmpty() ? 1 : 0);
    if (reason.isEmpty()) {
        PatternBytes expected = filledTable(0x1F);
        expected[0] = mirelo::patternByte(2, 1);
        QCOMPARE(fileBytes(*path), mirelo::eepFileText(expected));
        if (thing == DiskThing::LinkToAFile) {
            // The link still points where it did. Reading `path` above followed it, so the new
            // bytes are in target.eep.
            QCOMPARE(QFile::symLinkTarget(*path), m_dir.filePath("target.eep"));
        }
        if (saveAs) {
            QCOMPARE(f.watcher.seen.first().text, overwriteQuestion);
        }
        QCOMPARE(f.panel(1), savedText);
        // A Save leaves both the file panel and SAVE_DIR as they were; Save As sets the two.
        QCOMPARE(f.panel(2), saveAs ? name : QStringLiteral("earlier panel"));
        QCOMPARE(setting("SAVE_DIR"), saveAs ? name : QString());
        return;
    }
    QCOMPARE(onDisk(m_dir.path(), *path), before);
    const mirelo::test::SeenMessageBox box = f.watcher.seen.first();
    QCOMPARE(box.title, QStringLiteral("ﾌｧｲﾙ保存失敗"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.text,
             QStringLiteral("ファイル「%1」を保存できませんでした。\n%2").arg(name, reason));
    QCOMPARE(f.panel(1), notSavedText);
    QCOMPARE(f.panel(2), QStringLiteral("earlier panel"));
    QCOMPARE(setting("SAVE_DIR"), QString());
}

// Every mode and every time the grid keeps (1 to 31), so that it saves back byte for byte.
PatternBytes countingTable()
{
    // i % 8 runs through the modes 0 to 7 and 1 + i % 31 through the times 1 to 31: byte 30 has
    // time 31, byte 31 has time 1 again, byte 255 has mode 7 and time 8. As 8 and 31 have no
    // common factor, the first 248 bytes contain each pair of mode and time once.
    PatternBytes counting{};
    for (int i = 0; i < 256; ++i) {
        counting[std::size_t(i)] = mirelo::patternByte(i % 8, 1 + i % 31);
    }
    return counting;
}

void TestFileCommands::openReadsEachFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<mirelo::PatternFormat>("format");
    QTest::newRow(".eep") << "p.eep" << mirelo::PatternFormat::Eep;
    QTest::newRow(".bin") << "p.bin" << mirelo::PatternFormat::Bin;
    QTest::newRow(".csv") << "p.csv" << mirelo::PatternFormat::Csv;
    QTest::newRow(".BIN, in capitals") << "P.BIN" << mirelo::PatternFormat::Bin;
    QTest::newRow("no extension: .eep, as the editor saves it") << "p" << mirelo::PatternFormat::Eep;
}

void TestFileCommands::openReadsEachFormat()
{
    QFETCH(QString, name);
    QFETCH(mirelo::PatternFormat, format);
    const QString path = m_dir.filePath(name);
    // The file is made by the encoder for `format`, so loading it without loss shows that Open
    // chose the matching reader from the name.
    QVERIFY(writeBytes(path, mirelo::encodePattern(countingTable(), format)));
    Fixture f;
    f.showTable(filledTable(0xA5));
    answerFileDialog(f.watcher, path);
    QVERIFY(f.run(&mirelo::FileCommands::openFile));
    QVERIFY(f.table == countingTable());
    QVERIFY(f.gridShows(countingTable()));
    QCOMPARE(f.panel(1), clearedText);
    QCOMPARE(f.panel(2), QDir::toNativeSeparators(path));
    QCOMPARE(setting("OPEN_DIR"), QDir::toNativeSeparators(path));
    QVERIFY(!f.files.openFileDidNotRead());
    QVERIFY(f.watcher.seen.isEmpty());
}

void TestFileCommands::openRefusesABinOrCsvThatIsNoPattern_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("panel");
    QTest::newRow(".bin, 255 bytes") << "p.bin" << QByteArray(255, '\x1f')
                                     << "大きさが 255 バイトです。.bin のパターンはちょうど 256 バイトです。"
                                     << "BIN  ファイルの読込みエラー";
    const QByteArray csv = mirelo::encodePattern(countingTable(), mirelo::PatternFormat::Csv);
    QList<QByteArray> lines = csv.split('\n');
    lines[1] = "9,1,0,1,0,1,0,1";
    QTest::newRow(".csv, a mode of 9")
        << "p.csv" << lines.join('\n')
        << "2 行目の 1 列目のモードが 0～7 の範囲にありません。" << "CSV  ファイルの読込みエラー";
    QTest::newRow(".csv, a step short")
        << "p.csv" << csv.left(csv.lastIndexOf('\n', csv.size() - 2) + 1)
        << "64 行目でファイルが終わっています。パターンは 64 ステップです。"
        << "CSV  ファイルの読込みエラー";
    QTest::newRow(".csv, an .eep's text")
        << "p.csv" << mirelo::eepFileText(countingTable())
        << "1 行目が見出しの行「LED1 mode,LED1 time,LED2 mode,LED2 time,LED3 mode,LED3 time,LED4 "
           "mode,LED4 time」ではありません。"
        << "CSV  ファイルの読込みエラー";
}

// Read strictly: nothing of the file reaches the grid, the box says why, and Save asks before it
// writes over the file.
void TestFileCommands::openRefusesABinOrCsvThatIsNoPattern()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QFETCH(QString, panel);
    const QString path = m_dir.filePath(name);
    QVERIFY(writeBytes(path, content));
    Fixture f;
    f.showTable(filledTable(0xA5));
    answerFileDialog(f.watcher, path);
    f.watcher.answerMessageBox();
    QVERIFY(f.run(&mirelo::FileCommands::openFile));
    QCOMPARE(f.watcher.seen.size(), 1);
    const mirelo::test::SeenMessageBox box = f.watcher.seen.first();
    QCOMPARE(box.title, QStringLiteral("ﾌｧｲﾙ読込み失敗"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, QStringLiteral("ファイル「%1」はパターンとして読み込めませんでした。\n%2\n"
                                      "ファイルからは何も読み込んでいません。")
                           .arg(QDir::toNativeSeparators(path), reason));
    QCOMPARE(f.panel(1), panel);
    // Cleared although the file was refused: neither the old 0xA5 nor the 255 bytes that the short
    // .bin does hold may show.
    QVERIFY(f.gridShows(filledTable(0x1F)));
    QVERIFY(f.files.openFileDidNotRead());
    QCOMPARE(setting("OPEN_DIR"), QString());

    f.watcher.answerMessageBox(QMessageBox::Cancel);
    QVERIFY(f.run(&mirelo::FileCommands::saveFile));
    QCOMPARE(f.watcher.seen.size(), 2);
    QCOMPARE(fileBytes(path), content);
}

void TestFileCommands::saveAsWritesTheChosenType_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<mirelo::PatternFormat>("format");
    QTest::newRow("eep File, no extension: as typed")
        << "kit" << "eep File" << "kit" << mirelo::PatternFormat::Eep;
    QTest::newRow("bin File: .bin added") << "kit" << "bin File" << "kit.bin"
                                          << mirelo::PatternFormat::Bin;
    QTest::newRow("csv File: .csv added") << "kit" << "csv File" << "kit.csv"
                                          << mirelo::PatternFormat::Csv;
    QTest::newRow("csv File, named .csv") << "kit.csv" << "csv File" << "kit.csv"
                                          << mirelo::PatternFormat::Csv;
    QTest::newRow("All Files, named .bin: the name decides")
        << "kit.bin" << "All Files" << "kit.bin" << mirelo::PatternFormat::Bin;
    // An ending that the program knows outranks the chosen type, so the pattern is written in the
    // .eep format and the name does not become kit.eep.bin.
    QTest::newRow("bin File, named .eep: the name decides")
        << "kit.eep" << "bin File" << "kit.eep" << mirelo::PatternFormat::Eep;
}

void TestFileCommands::saveAsWritesTheChosenType()
{
    QFETCH(QString, typed);
    QFETCH(QString, type);
    QFETCH(QString, saved);
    QFETCH(mirelo::PatternFormat, format);
    Fixture f;
    f.showTable(countingTable());
    answerFileDialog(f.watcher, m_dir.filePath(typed), nullptr, DialogEnd::Accept, type);
    QVERIFY(f.run(&mirelo::FileCommands::saveFileAs));
    const QString path = m_dir.filePath(saved);
    QCOMPARE(fileBytes(path), mirelo::encodePattern(countingTable(), format));
    // One file under the expected name: where an ending was added, nothing was written under the
    // name as typed.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{saved});
    QCOMPARE(f.files.saveFileName(), QDir::toNativeSeparators(path));
    QCOMPARE(f.panel(2), QDir::toNativeSeparators(path));
    QCOMPARE(setting("SAVE_DIR"), QDir::toNativeSeparators(path));
    QVERIFY(f.watcher.seen.isEmpty());
}

void TestFileCommands::saveKeepsTheFormatOfItsFile()
{
    for (const char* name : {"p.csv", "p.bin"}) {
        const QString path = m_dir.filePath(name);
        // Taken from the name by the program's own function, so the loop needs no table of
        // formats. What is tested is that a file opened in a format is written back in it.
        const mirelo::PatternFormat format = mirelo::editorFormatForName(path);
        QVERIFY(writeBytes(path, mirelo::encodePattern(filledTable(0x1F), format)));
        // A Fixture for each name, so the second file starts from a cleared grid with no open file
        // behind it.
        Fixture f;
        answerFileDialog(f.watcher, path);
        QVERIFY(f.run(&mirelo::FileCommands::openFile));
        f.typeMode(1, 1, '4');
        QVERIFY(f.run(&mirelo::FileCommands::saveFile));
        PatternBytes expected = filledTable(0x1F);
        expected[0] = mirelo::patternByte(4, 1);
        QCOMPARE(fileBytes(path), mirelo::encodePattern(expected, format));
        QCOMPARE(f.panel(1), savedText);
    }
}

void TestFileCommands::onlyWhatIsSafeInAFileIsReported()
{
    const QString good = m_dir.filePath("good.eep");
    const QString partial = m_dir.filePath("partial.eep");
    QVERIFY(writeBytes(good, mirelo::eepFileText(countingTable())));
    QVERIFY(writeBytes(partial, ":02000000ABCD86\r\nXYZ\r\n"));
    Fixture f;
    QSignalSpy safe(&f.files, &mirelo::FileCommands::patternMadeSafe);
    // Reads the pattern that the latest signal carried, so a test can check which bytes were
    // reported and not just that something was. last() needs an entry, so the count is checked
    // before this is called.
    const auto lastSafe = [&safe] { return safe.last().at(0).value<PatternBytes>(); };

    answerFileDialog(f.watcher, good);
    QVERIFY(f.run(&mirelo::FileCommands::openFile));
    QCOMPARE(safe.count(), 1);
    QVERIFY(lastSafe() == countingTable());

    // What a file only partly gave, or no file at all, is safe nowhere.
    answerFileDialog(f.watcher, partial);
    f.watcher.answerMessageBox();
    QVERIFY(f.run(&mirelo::FileCommands::openFile));
    answerFileDialog(f.watcher, m_dir.filePath("missing.eep"));
    QVERIFY(f.run(&mirelo::FileCommands::openFile));
    QCOMPARE(safe.count(), 1);

    // Saved: what was written.
    f.typeMode(2, 1, '5');
    // missing.eep was the last name opened, so that is the file this Save creates.
    QVERIFY(f.run(&mirelo::FileCommands::saveFile));
    QCOMPARE(safe.count(), 2);
    QVERIFY(lastSafe() == f.table);
    QCOMPARE(fileBytes(m_dir.filePath("missing.eep")), mirelo::eepFileText(lastSafe()));

    // A save that failed is not.
    answerFileDialog(f.watcher, m_dir.filePath("no-such-folder/x.eep"));
    f.watcher.answerMessageBox();
    QVERIFY(f.run(&mirelo::FileCommands::saveFileAs));
    QCOMPARE(safe.count(), 2);
}

void TestFileCommands::recentFiles()
{
    // The ampersand is there on purpose: in a menu text a single one marks the access key, so the
    // item has to double it to show it.
    const QString a = QDir::toNativeSeparators(m_dir.filePath("a & b.eep"));
    const QString b = QDir::toNativeSeparators(m_dir.filePath("b.csv"));
    QVERIFY(writeBytes(a, mirelo::eepFileText(countingTable())));
    Fixture f;
    const mirelo::test::MainWindowParts p = parts(f.main);
    QVERIFY(p.recentMenu && p.clearRecentAction);
    QVERIFY(!p.recentMenu->menuAction()->isEnabled());
    const auto items = [&p] {
        QStringList texts;
        for (QAction* item : p.recentMenu->actions()) {
            texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
        }
        return texts;
    };

    // Opened, then saved as: newest first, the whole name as status tip.
    answerFileDialog(f.watcher, a);
    QVERIFY(f.run(&mirelo::FileCommands::openFile));
    answerFileDialog(f.watcher, b);
    QVERIFY(f.run(&mirelo::FileCommands::saveFileAs));
    QCOMPARE(items(), (QStringList{"&1 b.csv", "&2 a && b.eep", "-", "一覧を消去(&C)"}));
    QCOMPARE(p.recentMenu->actions().at(0)->statusTip(), b);
    QCOMPARE(p.recentMenu->actions().at(1)->statusTip(), a);
    QVERIFY(p.recentMenu->menuAction()->isEnabled());

    // Chosen: Open on it, which puts it first.
    f.typeMode(1, 1, '4');
    // The typed mode makes the check below count: byte 0 of countingTable() has mode 0, so a grid
    // that still showed 4 would mean the file was not read again.
    p.recentMenu->actions().at(1)->trigger();
    QVERIFY(f.watcher.waitUntilDone());
    QVERIFY(f.gridShows(countingTable()));
    QCOMPARE(f.files.openFileName(), a);
    QCOMPARE(items().mid(0, 2), (QStringList{"&1 a && b.eep", "&2 b.csv"}));

    // One that is gone: a box says so, it leaves the list, and nothing else changes.
    QVERIFY(QFile::remove(b));
    f.typeMode(2, 1, '5');
    const QStringList texts = f.gridTexts();
    const QString panel1 = f.panel(1);
    const QString panel2 = f.panel(2);
    f.watcher.answerMessageBox();
    p.recentMenu->actions().at(1)->trigger();
    QVERIFY(f.watcher.waitUntilDone());
    QCOMPARE(f.watcher.seen.size(), 1);
    QCOMPARE(f.watcher.seen.first().text,
             QStringLiteral("「%1」が見つかりません。一覧から外します。").arg(b));
    QCOMPARE(f.watcher.seen.first().icon, QMessageBox::Warning);
    // Emptied so that the last check of the test speaks of what happens after this box.
    f.watcher.seen.clear();
    QCOMPARE(f.gridTexts(), texts);
    QCOMPARE(f.panel(1), panel1);
    QCOMPARE(f.panel(2), panel2);
    QCOMPARE(f.files.openFileName(), a);
    QCOMPARE(f.files.currentFileName(), a);
    QCOMPARE(items(), (QStringList{"&1 a && b.eep", "-", "一覧を消去(&C)"}));

    // Remembered for the next run.
    {
        // A second window in the same process reads the stored list while the first is still open.
        // Its scope ends before the list is cleared below.
        Fixture next;
        QCOMPARE(parts(next.main).recentMenu->actions().at(0)->statusTip(), a);
    }

    p.clearRecentAction->trigger();
    QCOMPARE(items(), (QStringList{"-", "一覧を消去(&C)"}));
    QVERIFY(!p.recentMenu->menuAction()->isEnabled());
    QVERIFY(f.watcher.seen.isEmpty());
}

void TestFileCommands::pictureButtonsRunTheirMenuCommands()
{
    Fixture f;
    SeenDialog open;
    SeenDialog save;
    answerFileDialog(f.watcher, QString(), &open);
    parts(f.main).openButton->click();
    QVERIFY(f.watcher.waitUntilDone());
    answerFileDialog(f.watcher, QString(), &save);
    // This button stands for Save As and not for Save: the title expected below is that of the
    // Save As dialog.
    parts(f.main).saveButton->click();
    QVERIFY(f.watcher.waitUntilDone());
    QCOMPARE(open.title, QStringLiteral("開く"));
    QCOMPARE(save.title, QStringLiteral("名前を付けて保存"));

    // And the menu items themselves.
    answerFileDialog(f.watcher, QString(), &open);
    parts(f.main).openAction->trigger();
    answerFileDialog(f.watcher, QString(), &save);
    parts(f.main).saveAsAction->trigger();
    // No file is open, so Save answers with its message box and writes nothing.
    f.watcher.answerMessageBox();
    parts(f.main).saveAction->trigger();
    QVERIFY(f.watcher.waitUntilDone());
    QCOMPARE(open.title, QStringLiteral("開く"));
    QCOMPARE(save.title, QStringLiteral("名前を付けて保存"));
    QCOMPARE(f.watcher.seen.first().text, QStringLiteral("ファイルがオープンされていません．"));
}

void TestFileCommands::commandsWaitForTheGate()
{
    Fixture f;
    // The result is kept to the end of the test so that the gate stays held through the three
    // calls.
    const auto hold = f.gate.tryHold();
    answerFileDialog(f.watcher, QString());
    // The window disables these while the gate is held; a late call shows nothing.
    f.files.openFile();
    f.files.saveFileAs();
    f.files.saveFile();
    // A dialog would have run in its own loop inside the call, where the watcher answers it.
    QCOMPARE(f.watcher.pending(), 1);
    // No box came, not even Save's word that no file is open, and the message panel still has the
    // text from start-up.
    QVERIFY(f.watcher.seen.isEmpty());
    QCOMPARE(f.panel(1), clearedText);
}

// Started with "--child", as OtherUserSetUp::run() does it, the program runs scenarioChild() in
// place of the tests.
MIRELO_TEST_MAIN_WITH_CHILD(QApplication, TestFileCommands, scenarioChild)
#include "test_filecommands.moc"
