#include "app/filecommands.h"

#include "app/commandtexts.h"
#include "app/filemessages.h"
#include "app/mainwindow.h"
#include "common/busygate.h"
#include "common/messages.h"
#include "editor/gridmodel.h"
#include "editor/patterntable.h"
#include "files/eepcodec.h"
#include "files/examplepatterns.h"
#include "files/fileaccess.h"
#include "files/patternformats.h"
#include "files/rememberedfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

namespace mirelo {

namespace {

QString savedText()
{
    return FileCommands::tr("ファイルを保存しました．");
}

// Two names for one file: the same text, or the same file on the disk (through a link, or
// written another way).
bool sameFile(const QString& a, const QString& b)
{
    if (a == b) {
        return true;
    }
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

} // namespace

FileCommands::FileCommands(MainWindow& main, PatternBytes& table, GridModel& grid, BusyGate& gate,
                           const QString& appFolder, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_table(table)
    , m_grid(grid)
    , m_gate(gate)
    , m_appFolder(appFolder)
{
    connect(&m_main, &MainWindow::openRequested, this, &FileCommands::openFile);
    connect(&m_main, &MainWindow::saveAsRequested, this, &FileCommands::saveFileAs);
    connect(&m_main, &MainWindow::saveRequested, this, &FileCommands::saveFile);
    connect(&m_main, &MainWindow::exampleRequested, this,
            [this](int index) { openExample(static_cast<std::size_t>(index)); });
}

std::optional<QString> FileCommands::askFileName(DialogKind kind, const QString& title,
                                                 const QString& rememberedName)
{
    // Qt's own dialog, not the desktop's: it behaves the same on every system, it is reachable
    // through the accessibility tree, and it can be told to leave the overwrite question to us.
    // The folder alone is passed, so the name field starts empty.
    QFileDialog dialog(&m_main, title, dialogFolderFor(rememberedName));
    dialog.setObjectName(QStringLiteral("fileDialog"));
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite |
                      QFileDialog::HideNameFilterDetails);
    // Any name may be typed, an absent one too: Open has its own answer for that. Qt's "*.*"
    // would hide files without a dot, so "All Files" matches everything, as it says.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(kind == DialogKind::Open ? QFileDialog::AcceptOpen
                                                  : QFileDialog::AcceptSave);
    const QStringList filters = {tr("eep File (*.eep)"), tr("All Files (*)")};
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    // A name typed without an extension is used as typed.
    dialog.setDefaultSuffix(QString());
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(chosen.first());
}

void FileCommands::openFile()
{
    if (m_gate.isBusy()) {
        return;
    }
    const std::optional<QString> chosen =
        askFileName(DialogKind::Open, tr("開く"), rememberedFileName(openDirKey));
    if (!chosen) {
        return;
    }
    m_openFileName = *chosen;

    // Whether the file can be opened for reading, found the way the reader opens it: without
    // waiting on a pipe, and without opening at all what it will not read.
    const ReadOpening opening = [this] {
        QFile probe;
        return openForReading(m_openFileName, probe);
    }();
    m_openFileUnread = false;
    if (opening.outcome == ReadOpening::Outcome::NotOpened) {
        // The name stays: a later Save creates that file.
        m_main.setStatusText(StatusPanel::File, tr("EEP file Not found"));
        clearTable();
        tableToGrid(m_table, m_grid);
        return;
    }
    m_main.setStatusText(StatusPanel::File, m_openFileName);
    clearTable();
    const EepLoadResult loaded = opening.outcome == ReadOpening::Outcome::Refused
                                     ? refusedLoad(opening)
                                     : loadEepFile(m_openFileName, m_table);
    if (loaded.outcome == EepLoadOutcome::StoppedAtBadLine) {
        m_main.setStatusText(StatusPanel::Message, tr("EEP  ファイルのオープンエラー"));
    }
    // Whatever the reader managed, the grid shows the table as it now is: a grid still showing
    // the previous pattern under this file's name would be saved over this file by Save.
    tableToGrid(m_table, m_grid);
    // The grid is not what the file holds: Save is not to replace the file unasked.
    m_openFileUnread = loaded.outcome != EepLoadOutcome::Loaded;
    if (loaded.outcome == EepLoadOutcome::Failed || loaded.outcome == EepLoadOutcome::Refused) {
        reportLoadFailure(loaded);
        return;
    }
    rememberFileName(openDirKey, m_openFileName);
    if (loaded.outcome == EepLoadOutcome::StoppedAtBadLine) {
        // The panel's short text alone would let the user take a part for the whole.
        showMessageBox(&m_main, QMessageBox::Critical, tr("ﾌｧｲﾙ読込み失敗"),
                       tr("ファイル「%1」はパターンとして読み込めませんでした。\n"
                          "%2 行目が「:」で始まるレコードの行ではありません。\n"
                          "読み込めた所までを表示しています。")
                           .arg(m_openFileName)
                           .arg(loaded.lineNumber));
    }
}

bool FileCommands::mayReplaceOpenFile()
{
    if (!m_openFileUnread) {
        return true;
    }
    return showMessageBox(&m_main, QMessageBox::Warning, QString(),
                          tr("「%1」はパターンとして読み込めなかったファイルです。置き換えますか？")
                              .arg(m_openFileName),
                          QMessageBox::Ok | QMessageBox::Cancel,
                          QMessageBox::Cancel) == QMessageBox::Ok;
}

void FileCommands::clearTable()
{
    clearPatternTable(m_table);
    m_main.setStatusText(StatusPanel::Message, tableClearedText());
}

void FileCommands::saveFileAs()
{
    if (m_gate.isBusy()) {
        return;
    }
    const std::optional<QString> chosen =
        askFileName(DialogKind::Save, tr("名前を付けて保存"), rememberedFileName(saveDirKey));
    if (!chosen) {
        return;
    }
    m_saveFileName = *chosen;

    // Looked at, never opened: a pipe must not hold the window, and what is no file is not
    // replaced, so there is nothing to ask about.
    const FileLook look = lookAtFile(m_saveFileName);
    if (refusesReplacing(look)) {
        reportSaveFailure(refusedSave(m_saveFileName, look));
        return;
    }
    // Any file there is asked about, one this user may write but not read included.
    if (look.exists &&
        showMessageBox(&m_main, QMessageBox::Warning, QString(),
                       tr("ファイルが存在します。上書きしますか？"),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) != QMessageBox::Ok) {
        return;
    }

    const QString previousFilePanel = m_main.statusText(StatusPanel::File);
    m_main.setStatusText(StatusPanel::Message, savedText());
    m_main.setStatusText(StatusPanel::File, m_saveFileName);
    gridToTable(m_grid, m_table);
    const EepSaveResult saved = saveEepFile(m_saveFileName, m_table);
    if (!saved.saved) {
        // Nothing was written, so the file panel goes back to what it named before.
        m_main.setStatusText(StatusPanel::File, previousFilePanel);
        reportSaveFailure(saved);
        return;
    }
    rememberFileName(saveDirKey, m_saveFileName);
    // Written over the file that did not read, after the question: it holds a pattern now.
    if (m_openFileUnread && sameFile(m_saveFileName, m_openFileName)) {
        m_openFileUnread = false;
    }
}

void FileCommands::saveFile()
{
    if (m_gate.isBusy()) {
        return;
    }
    if (m_openFileName.isEmpty()) {
        showInfoMessage(&m_main, 1, tr("ファイルがオープンされていません．"));
        m_main.setStatusText(StatusPanel::Message, tr("ファイルがオープンされていません"));
        return;
    }
    if (!mayReplaceOpenFile()) {
        return;
    }
    m_saveFileName = m_openFileName;
    gridToTable(m_grid, m_table);
    const EepSaveResult saved = saveEepFile(m_saveFileName, m_table);
    if (!saved.saved) {
        reportSaveFailure(saved);
        return;
    }
    m_openFileUnread = false;
    m_main.setStatusText(StatusPanel::Message, savedText());
}

void FileCommands::openExample(std::size_t index)
{
    if (m_gate.isBusy() || index >= examplePatterns().size()) {
        return;
    }
    const ExamplePattern& example = examplePatterns()[index];
    const QString name = QCoreApplication::translate(exampleContext, example.name);
    auto fail = [&](const QString& reason) {
        // Nothing has changed yet: the grid keeps the user's pattern.
        m_main.setStatusText(StatusPanel::Message, tr("サンプルを開けませんでした"));
        showMessageBox(&m_main, QMessageBox::Critical, tr("ﾌｧｲﾙ読込み失敗"),
                       tr("サンプル「%1」を開けませんでした。\n%2\nパターンは変わっていません。")
                           .arg(name, reason));
    };

    const QString folder = findExampleFolder(m_appFolder);
    if (folder.isEmpty()) {
        fail(tr("サンプルのフォルダーが見つかりません（%1）。")
                 .arg(QDir::toNativeSeparators(
                     exampleFolderCandidates(m_appFolder).join(tr("、")))));
        return;
    }
    const QString fileName =
        QDir::toNativeSeparators(QDir(folder).filePath(QString::fromUtf8(example.fileName)));
    // Read strictly, whole, before anything changes: an installed file that is damaged or gone
    // leaves the user's pattern as it was.
    const PatternFileRead read = readPatternFile(fileName, PatternFormat::Eep);
    if (!read.ok()) {
        QString reason = read.file.problem == ReadProblem::NotFound
                             ? tr("ファイル %1 がありません。").arg(fileName)
                         : read.file.ok()
                             ? tr("ファイル %1 はサンプルのパターンではありません。").arg(fileName)
                             : tr("ファイル %1 を読み込めません。").arg(fileName);
        if (!read.file.systemError.isEmpty()) {
            reason += tr("\n（%1）").arg(read.file.systemError);
        }
        fail(reason);
        return;
    }

    // As Open fills them, so it is one step to undo; but the example is no file of the user's.
    m_openFileName.clear();
    m_openFileUnread = false;
    m_main.setStatusText(StatusPanel::File, tr("サンプル「%1」").arg(name));
    clearTable();
    m_table = read.pattern;
    tableToGrid(m_table, m_grid);
}

void FileCommands::reportLoadFailure(const EepLoadResult& result)
{
    // The panel has room for a short text only, like the reader's own one; the box says why.
    m_main.setStatusText(StatusPanel::Message, tr("EEP  ファイルの読込みエラー"));
    const bool refused = result.outcome == EepLoadOutcome::Refused;
    QString text = refused ? tr("ファイル「%1」は読み込みませんでした。\n%2")
                                 .arg(m_openFileName, loadProblemText(result))
                   : result.lineNumber > 0
                       ? tr("ファイル「%1」はパターンとして読み込めませんでした。\n%2 行目: %3")
                             .arg(m_openFileName)
                             .arg(result.lineNumber)
                             .arg(loadProblemText(result))
                       : tr("ファイル「%1」を最後まで読み込めませんでした。\n%2")
                             .arg(m_openFileName, loadProblemText(result));
    if (!result.systemError.isEmpty()) {
        text += tr("\n（%1）").arg(result.systemError);
    }
    text += refused ? tr("\nファイルからは何も読み込んでいません。")
                    : tr("\n読み込めた所までを表示しています。");
    showMessageBox(&m_main, QMessageBox::Critical, tr("ﾌｧｲﾙ読込み失敗"), text);
}

void FileCommands::reportSaveFailure(const EepSaveResult& result)
{
    m_main.setStatusText(StatusPanel::Message, saveStatusText(result));
    showMessageBox(&m_main, QMessageBox::Critical, tr("ﾌｧｲﾙ保存失敗"), saveFailureText(result));
}

} // namespace mirelo
