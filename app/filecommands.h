#pragma once

#include "common/pattern.h"

#include <QObject>
#include <QString>

#include <cstddef>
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

    // openAction: a file chosen in the open dialog into the table and the grid.
    void openFile();
    // saveAsAction: the grid into a file chosen in the save dialog, after asking before an
    // existing file is replaced.
    void saveFileAs();
    // saveAction: the grid into the file last chosen in Open, without any question, unless
    // Open could not read that file as a pattern: then only after the user said to replace it.
    void saveFile();
    // exampleActions[index]: an example pattern into the table and the grid, as Open fills
    // them. It is not the user's file: it does not become the open file, so Save then asks for
    // a file as with none open, and the example is never written over.
    void openExample(std::size_t index);

    // The file last chosen in Open (Save's target), and the one Save As or Save wrote last;
    // both empty at first.
    QString openFileName() const { return m_openFileName; }
    QString saveFileName() const { return m_saveFileName; }
    // The open file did not read as a pattern (a line that is no record, a record past the
    // table, a file that could not be read or was refused): Save asks before replacing it.
    bool openFileDidNotRead() const { return m_openFileUnread; }

private:
    enum class DialogKind
    {
        Open,
        Save,
    };
    // The chosen file's full name, or nothing when the user cancelled.
    std::optional<QString> askFileName(DialogKind kind, const QString& title,
                                       const QString& rememberedName);
    // The table cleared, as Open does before it reads, and the message panel says so.
    void clearTable();
    void reportLoadFailure(const EepLoadResult& result);
    // True when the user wants the file that did not read replaced (or it read well).
    bool mayReplaceOpenFile();
    void reportSaveFailure(const EepSaveResult& result);

    MainWindow& m_main;
    PatternBytes& m_table;
    GridModel& m_grid;
    BusyGate& m_gate;
    QString m_appFolder;
    QString m_openFileName;
    QString m_saveFileName;
    bool m_openFileUnread = false;
};

} // namespace mirelo
