#include "filecommands.h"

#include "commandtexts.h"
#include "filemessages.h"
#include "mainwindow.h"
#include "settings.h"
#include "busygate.h"
#include "messages.h"
#include "gridmodel.h"
#include "gridpattern.h"
#include "patterntable.h"
#include "eepcodec.h"
#include "examplepatterns.h"
#include "fileaccess.h"
#include "patternformats.h"
#include "recentfiles.h"
#include "rememberedfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <algorithm>

namespace mirelo {

namespace {

QString savedText()
{
    return FileCommands::tr("ファイルを保存しました．");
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
    connect(&m_main, &MainWindow::recentFileRequested, this, &FileCommands::openRecentFile);
    connect(&m_main, &MainWindow::clearRecentFilesRequested, this,
            &FileCommands::clearRecentFiles);
    showRecentFiles();
}

std::optional<QString> FileCommands::askFileName(DialogKind kind, const QString& title,
                                                 const QString& rememberedName,
                                                 PatternFormat* chosenFormat)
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
    // The file types Open reads and Save As writes, the program's own first.
    const QStringList filters = {tr("eep File (*.eep)"), tr("bin File (*.bin)"),
                                 tr("csv File (*.csv)"), tr("All Files (*)")};
    const PatternFormat filterFormats[] = {PatternFormat::Eep, PatternFormat::Bin,
                                           PatternFormat::Csv, PatternFormat::Eep};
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
    if (chosenFormat) {
        // Qt gives the filter as the list shows it, without its patterns.
        const QString selected = dialog.selectedNameFilter();
        *chosenFormat = PatternFormat::Eep;
        for (qsizetype i = 0; i < filters.size(); ++i) {
            if (filters[i] == selected || filters[i].startsWith(selected + QStringLiteral(" ("))) {
                *chosenFormat = filterFormats[i];
                break;
            }
        }
    }
    return QDir::toNativeSeparators(chosen.first());
}

void FileCommands::openFile()
{
    // The question before the dialog: the user decides about the work before choosing a file.
    if (m_gate.isBusy() || !mayReplaceWork()) {
        return;
    }
    const std::optional<QString> chosen =
        askFileName(DialogKind::Open, tr("開く"), Settings().lastOpenedFile());
    if (!chosen) {
        return;
    }
    openNamed(*chosen);
}

FileCommands::OpenOutcome FileCommands::openFileNamed(const QString& fileName)
{
    if (m_gate.isBusy() || fileName.isEmpty() || !mayReplaceWork()) {
        return OpenOutcome::NotRun;
    }
    return openNamed(fileName);
}

FileCommands::OpenOutcome FileCommands::openNamed(const QString& fileName)
{
    // The question may have run a Save As, whose dialog lets other things happen meanwhile.
    if (m_gate.isBusy() || fileName.isEmpty()) {
        return OpenOutcome::NotRun;
    }
    m_openFileName = QDir::toNativeSeparators(fileName);
    m_currentFileName = m_openFileName;

    // Whether the file can be opened for reading, found the way the reader opens it: without
    // waiting on a pipe, and without opening at all what it will not read.
    const ReadOpening opening = [this] {
        QFile probe;
        return openForReading(m_openFileName, probe);
    }();
    m_openFileUnread = false;
    m_openFileDamaged = false;
    if (opening.outcome == ReadOpening::Outcome::NotOpened) {
        // The name stays: a later Save creates that file.
        m_main.setStatusText(StatusPanel::File, tr("EEP file Not found"));
        clearTable();
        tableToGrid(m_table, m_grid);
        emit patternReplaced();
        if (!lookAtFile(m_openFileName).exists) {
            removeRecentFile(m_openFileName);
            showRecentFiles();
        }
        return OpenOutcome::NotFound;
    }
    m_main.setStatusText(StatusPanel::File, m_openFileName);
    clearTable();
    const PatternFormat format = editorFormatForName(m_openFileName);
    const EepLoadResult loaded = opening.outcome == ReadOpening::Outcome::Refused
                                     ? refusedLoad(opening)
                                 : format == PatternFormat::Eep
                                     ? loadEepFile(m_openFileName, m_table)
                                     : loadStrictly(format);
    if (loaded.outcome == EepLoadOutcome::StoppedAtBadLine) {
        m_main.setStatusText(StatusPanel::Message, tr("EEP  ファイルのオープンエラー"));
    }
    // Whatever the reader managed, the grid shows the table as it now is: a grid still showing
    // the previous pattern under this file's name would be saved over this file by Save.
    tableToGrid(m_table, m_grid);
    emit patternReplaced();
    // The grid is not what the file holds: Save is not to replace the file unasked.
    m_openFileUnread = loaded.outcome != EepLoadOutcome::Loaded;
    if (loaded.outcome == EepLoadOutcome::Failed || loaded.outcome == EepLoadOutcome::Refused) {
        if (!m_strictFailure.isEmpty()) {
            reportContentFailure();
        } else {
            reportLoadFailure(loaded);
        }
        return OpenOutcome::NotRead;
    }
    Settings().setLastOpenedFile(m_openFileName);
    addRecentFile(m_openFileName);
    showRecentFiles();
    if (loaded.outcome == EepLoadOutcome::StoppedAtBadLine) {
        // The panel's short text alone would let the user take a part for the whole.
        showMessageBox(&m_main, QMessageBox::Critical, tr("ﾌｧｲﾙ読込み失敗"),
                       tr("ファイル「%1」はパターンとして読み込めませんでした。\n"
                          "%2 行目が「:」で始まるレコードの行ではありません。\n"
                          "読み込めた所までを表示しています。")
                           .arg(m_openFileName)
                           .arg(loaded.lineNumber));
        return OpenOutcome::NotRead;
    }
    // As the grid holds it: a time 32 the file gave is cut to 31 by the grid's own rule.
    emit patternMadeSafe(patternFromGridTexts(m_grid));
    if (loaded.damage.any()) {
        // Loaded as any file is, but the user is to know that it is not whole, and Save is not
        // to put the grid over it unasked.
        m_openFileDamaged = true;
        showMessageBox(&m_main, QMessageBox::Warning, tr("ﾌｧｲﾙ読込み警告"),
                       tr("ファイル「%1」を読み込みましたが、壊れている所があります。\n%2\n"
                          "読み込めた内容を表示しています。")
                           .arg(m_openFileName, eepDamageText(loaded.damage)));
    }
    return OpenOutcome::Read;
}

EepLoadResult FileCommands::loadStrictly(PatternFormat format)
{
    m_strictFailure.clear();
    const PatternFileRead read = readPatternFile(m_openFileName, format);
    EepLoadResult result;
    if (read.ok()) {
        m_table = read.pattern;
        return result;
    }
    if (!read.file.ok()) {
        // Gone or changed since it was looked at: as the ".eep" reader reports it.
        result.outcome = EepLoadOutcome::Failed;
        result.problem = read.file.problem == ReadProblem::ReadFailed ? EepLoadProblem::ReadFailed
                                                                     : EepLoadProblem::CannotOpen;
        result.systemError = read.file.systemError;
        return result;
    }
    // Nothing of a file that is no pattern of its format goes into the grid.
    result.outcome = EepLoadOutcome::Refused;
    m_strictFailure = decodeProblemText(read.content, read.file.bytes.size());
    return result;
}

void FileCommands::reportContentFailure()
{
    m_main.setStatusText(StatusPanel::Message,
                         tr("%1  ファイルの読込みエラー")
                             .arg(patternFormatSuffix(editorFormatForName(m_openFileName)).toUpper()));
    showMessageBox(&m_main, QMessageBox::Critical, tr("ﾌｧｲﾙ読込み失敗"),
                   tr("ファイル「%1」はパターンとして読み込めませんでした。\n%2\n"
                      "ファイルからは何も読み込んでいません。")
                       .arg(m_openFileName, m_strictFailure));
    m_strictFailure.clear();
}

void FileCommands::openRecentFile(const QString& fileName)
{
    if (m_gate.isBusy() || fileName.isEmpty()) {
        return;
    }
    // Chosen from a list of files that were there: one that is gone is not a name to create,
    // and the pattern in the grid has nothing to do with it.
    if (!lookAtFile(fileName).exists) {
        removeRecentFile(fileName);
        showRecentFiles();
        showMessageBox(&m_main, QMessageBox::Warning, tr("ﾌｧｲﾙ読込み失敗"),
                       tr("「%1」が見つかりません。一覧から外します。")
                           .arg(QDir::toNativeSeparators(fileName)));
        return;
    }
    openFileNamed(fileName);
}

void FileCommands::clearRecentFiles()
{
    mirelo::clearRecentFiles();
    showRecentFiles();
}

void FileCommands::showRecentFiles()
{
    m_main.setRecentFiles(recentFiles());
}

bool FileCommands::mayReplaceOpenFile()
{
    if (!m_openFileUnread && !m_openFileDamaged) {
        return true;
    }
    const QString question =
        m_openFileUnread
            ? tr("「%1」はパターンとして読み込めなかったファイルです。置き換えますか？")
            : tr("「%1」は読み込んだときに壊れている所があったファイルです。置き換えますか？");
    return showMessageBox(&m_main, QMessageBox::Warning, QString(),
                          question.arg(m_currentFileName),
                          QMessageBox::Ok | QMessageBox::Cancel,
                          QMessageBox::Cancel) == QMessageBox::Ok;
}

void FileCommands::clearTable()
{
    clearPatternTable(m_table);
    m_main.setStatusText(StatusPanel::Message, tableClearedText());
}

bool FileCommands::saveAs()
{
    if (m_gate.isBusy()) {
        return false;
    }
    PatternFormat chosenFormat = PatternFormat::Eep;
    const std::optional<QString> chosen = askFileName(
        DialogKind::Save, tr("名前を付けて保存"), Settings().lastSavedFile(), &chosenFormat);
    if (!chosen) {
        return false;
    }
    const SaveTarget target = saveTargetFor(*chosen, chosenFormat);
    m_saveFileName = target.fileName;

    // Looked at, never opened: a pipe must not hold the window, and what is no file is not
    // replaced, so there is nothing to ask about.
    const FileLook look = lookAtFile(m_saveFileName);
    if (refusesReplacing(look)) {
        reportSaveFailure(refusedSave(m_saveFileName, look));
        return false;
    }
    // Any file there is asked about, one this user may write but not read included.
    if (look.exists &&
        showMessageBox(&m_main, QMessageBox::Warning, QString(),
                       tr("ファイルが存在します。上書きしますか？"),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) != QMessageBox::Ok) {
        return false;
    }

    const QString previousFilePanel = m_main.statusText(StatusPanel::File);
    m_main.setStatusText(StatusPanel::Message, savedText());
    m_main.setStatusText(StatusPanel::File, m_saveFileName);
    const EepSaveResult saved = saveGrid(m_saveFileName, target.format);
    if (!saved.saved) {
        // Nothing was written, so the file panel goes back to what it named before.
        m_main.setStatusText(StatusPanel::File, previousFilePanel);
        reportSaveFailure(saved);
        return false;
    }
    Settings().setLastSavedFile(m_saveFileName);
    // The file the panel names is the one Save writes from now on, and it holds a pattern.
    m_currentFileName = m_saveFileName;
    m_openFileUnread = false;
    m_openFileDamaged = false;
    return true;
}

bool FileCommands::save()
{
    if (m_gate.isBusy()) {
        return false;
    }
    if (m_currentFileName.isEmpty()) {
        showInfoMessage(&m_main, tr("ファイルがオープンされていません．"));
        m_main.setStatusText(StatusPanel::Message, tr("ファイルがオープンされていません"));
        return false;
    }
    if (!mayReplaceOpenFile()) {
        return false;
    }
    m_saveFileName = m_currentFileName;
    const EepSaveResult saved = saveGrid(m_saveFileName, editorFormatForName(m_saveFileName));
    if (!saved.saved) {
        reportSaveFailure(saved);
        return false;
    }
    m_openFileUnread = false;
    m_openFileDamaged = false;
    m_main.setStatusText(StatusPanel::Message, savedText());
    return true;
}

bool FileCommands::saveWork()
{
    return m_currentFileName.isEmpty() ? saveAs() : save();
}

EepSaveResult FileCommands::saveGrid(const QString& fileName, PatternFormat format)
{
    gridToTable(m_grid, m_table);
    const EepSaveResult saved = format == PatternFormat::Eep
                                    ? saveEepFile(fileName, m_table)
                                    : saveFileReported(fileName, encodePattern(m_table, format));
    if (saved.saved) {
        addRecentFile(fileName);
        showRecentFiles();
        emit patternMadeSafe(m_table);
    }
    return saved;
}

void FileCommands::openExample(std::size_t index)
{
    if (m_gate.isBusy() || index >= examplePatterns().size() || !mayReplaceWork()) {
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
    if (!read.ok() || read.damaged()) {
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
    m_currentFileName.clear();
    m_openFileUnread = false;
    m_openFileDamaged = false;
    m_main.setStatusText(StatusPanel::File, tr("サンプル「%1」").arg(name));
    clearTable();
    m_table = read.pattern;
    tableToGrid(m_table, m_grid);
    emit patternReplaced();
    // Nothing is lost when it is closed: it is still there to open again.
    emit patternMadeSafe(patternFromGridTexts(m_grid));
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
