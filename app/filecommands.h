#pragma once

#include "pattern.h"
#include "patternformats.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

namespace mirelo {

class BusyGate;
class GridModel;
class MainWindow;
struct EepLoadResult;
struct EepSaveResult;

// Wires the file commands to the main window: the File menu's "開く(&O)...",
// "名前を付けて保存(&A)..." and "上書き保存(&S)", and the picture buttons "開く" and "保存",
// which run the first two; and "サンプルを開く(&E)" with its example patterns. Constructed once the
// main window exists; the main window, the pattern table, the grid model and the gate must
// outlive it.
class FileCommands : public QObject
{
    Q_OBJECT
public:
    // `appFolder` is the program's folder with a separator at its end: the example patterns
    // are looked for from there.
    FileCommands(MainWindow& main, PatternBytes& table, GridModel& grid, BusyGate& gate,
                 const QString& appFolder, QObject* parent = nullptr);

    // Asked before anything puts another pattern in the grid (Open in every way, an example),
    // before any dialog: false ends the command with nothing changed. None at first: nothing
    // is asked.
    void setReplaceCheck(std::function<bool()> check) { m_replaceCheck = std::move(check); }

    // openAction: a file chosen in the open dialog into the table and the grid.
    void openFile();
    // What Open did with a name.
    enum class OpenOutcome
    {
        // Nothing: the gate is held, or the user cancelled the question or the dialog.
        NotRun,
        // The file was read to its end into the grid; a box named any damage in its records.
        Read,
        // No file of that name (or none this user may read): the table and the grid cleared,
        // and the name kept for a later Save.
        NotFound,
        // There was something, but not a pattern the grid could show whole: the box said why.
        NotRead,
    };
    // Open's whole path after the dialog, for a name from anywhere (the command line, a second
    // start, a drop, the recent files): read in its format (".bin" and ".csv" by their
    // extension, ".eep" for every other name), with Open's texts, remembered names and
    // refusals, one undo step; a name that is gone leaves the recent files. The replace check
    // comes first.
    OpenOutcome openFileNamed(const QString& fileName);
    // "最近使ったファイル(&R)": one of the list, opened as Open does; and "一覧を消去(&C)". One
    // that is gone is said to be so and leaves the list, and nothing else changes.
    void openRecentFile(const QString& fileName);
    void clearRecentFiles();
    // saveAsAction: the grid into a file chosen in the save dialog, after asking before an
    // existing file is replaced; in the format of the name's extension, or else of the file type
    // chosen in the dialog (saveTargetFor).
    void saveFileAs() { saveAs(); }
    // saveAction: the grid into the file the file panel names (the one last opened, or last
    // written by Save As), in that file's format, without any question, unless Open could not
    // read that file as a pattern or found it damaged: then only after the user said to
    // replace it.
    void saveFile() { save(); }
    // What the unsaved-work question's "保存(&S)" runs: Save when there is a file to save to,
    // else Save As. True when it saved.
    bool saveWork();
    // exampleActions[index]: an example pattern into the table and the grid, as Open fills
    // them. It is not the user's file: it does not become the open file, so Save then asks for
    // a file as with none open, and the example is never written over.
    void openExample(std::size_t index);

    // The file last chosen in Open, and the one Save As or Save wrote last; both empty at first.
    QString openFileName() const { return m_openFileName; }
    QString saveFileName() const { return m_saveFileName; }
    // Save's target: the file last opened, or the one a later Save As wrote; empty at first and
    // after an example.
    QString currentFileName() const { return m_currentFileName; }
    // Save's target is a file that did not read as a pattern (a line that is no record, a record
    // past the table, a file that could not be read or was refused): Save asks before replacing
    // it.
    bool openFileDidNotRead() const { return m_openFileUnread; }
    // Save's target was read, but its records were damaged (a wrong checksum, a slot named
    // twice or by none): Save asks before replacing it too.
    bool openFileWasDamaged() const { return m_openFileDamaged; }

signals:
    // A pattern is safe in a file now: read whole from it, written into it, or an example
    // opened (which is never written over).
    void patternMadeSafe(const mirelo::PatternBytes& pattern);
    // The grid holds a new pattern (Open, an example), not an edit of the one before.
    void patternReplaced();

private:
    enum class DialogKind
    {
        Open,
        Save,
    };
    // The chosen file's full name, or nothing when the user cancelled.
    std::optional<QString> askFileName(DialogKind kind, const QString& title,
                                       const QString& rememberedName,
                                       PatternFormat* chosenFormat = nullptr);
    // Open's path after the question and the dialog.
    OpenOutcome openNamed(const QString& fileName);
    bool mayReplaceWork() const { return !m_replaceCheck || m_replaceCheck(); }
    // The table cleared, as Open does before it reads, and the message panel says so.
    void clearTable();
    void reportLoadFailure(const EepLoadResult& result);
    // Save As and Save: whether they saved.
    bool saveAs();
    bool save();
    // A ".bin" or ".csv" file into the table: read whole and strictly, or nothing of it.
    EepLoadResult loadStrictly(PatternFormat format);
    void reportContentFailure();
    void showRecentFiles();
    // The grid into `fileName` in `format`; on success the file is safe and recent.
    EepSaveResult saveGrid(const QString& fileName, PatternFormat format);
    // True when the user wants the file that did not read replaced (or it read well).
    bool mayReplaceOpenFile();
    void reportSaveFailure(const EepSaveResult& result);

    MainWindow& m_main;
    PatternBytes& m_table;
    GridModel& m_grid;
    BusyGate& m_gate;
    QString m_appFolder;
    std::function<bool()> m_replaceCheck;
    QString m_openFileName;
    QString m_saveFileName;
    QString m_currentFileName;
    bool m_openFileUnread = false;
    bool m_openFileDamaged = false;
    // Why the ".bin" or ".csv" file being opened is no pattern, for its box.
    QString m_strictFailure;
};

} // namespace mirelo
