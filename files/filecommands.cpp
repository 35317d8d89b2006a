#include "files/filecommands.h"

#include "editor/gridmodel.h"
#include "editor/patterntable.h"
#include "files/eepcodec.h"
#include "files/rememberedfiles.h"
#include "shell/appstate.h"
#include "shell/busygate.h"
#include "shell/frmmain.h"
#include "shell/messages.h"
#include "shell/statussink.h"
#include "shell/utilities.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QToolButton>

namespace mirelo {

namespace {

QString savedText()
{
    return QStringLiteral("ファイルを保存しました．");
}

// Anything of that name that a save would replace. FileExists alone misses a file the user
// may write but not read, which would then be replaced without the question.
bool saveWouldReplace(const QString& name)
{
    const QFileInfo info(name);
    return FileExists(name) || (info.exists() && !info.isDir());
}

} // namespace

FileCommands::FileCommands(frmMain& main, AppState& state, GridModel& grid, BusyGate& gate,
                           QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_state(state)
    , m_grid(grid)
    , m_gate(gate)
{
    connect(m_main.mnuFileOpen, &QAction::triggered, this, &FileCommands::Open);
    connect(m_main.mnuFileSaveAs, &QAction::triggered, this, &FileCommands::SaveAs);
    connect(m_main.mnuFileSave, &QAction::triggered, this, &FileCommands::Save);
    // The picture buttons are only another way to the menu items.
    connect(m_main.Command_open, &QToolButton::clicked, m_main.mnuFileOpen, &QAction::trigger);
    connect(m_main.Command_save, &QToolButton::clicked, m_main.mnuFileSaveAs, &QAction::trigger);
}

std::optional<QString> FileCommands::askFileName(DialogKind kind, const QString& title,
                                                 const QString& rememberedName)
{
    // Qt's own dialog, not the desktop's: it behaves the same on every system, it is reachable
    // through the accessibility tree, and it can be told to leave the overwrite question to us.
    // The folder alone is passed, so the name field starts empty.
    QFileDialog dialog(&m_main, title, dialogFolderFor(rememberedName));
    dialog.setObjectName(QStringLiteral("dlgCommonDialog"));
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite |
                      QFileDialog::HideNameFilterDetails);
    // Any name may be typed, an absent one too: Open has its own answer for that. Qt's "*.*"
    // would hide files without a dot, so "All Files" matches everything, as it says.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(kind == DialogKind::Open ? QFileDialog::AcceptOpen
                                                  : QFileDialog::AcceptSave);
    const QStringList filters = {QStringLiteral("eep File (*.eep)"),
                                 QStringLiteral("All Files (*)")};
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

void FileCommands::Open()
{
    if (m_gate.isBusy()) {
        return;
    }
    const std::optional<QString> chosen =
        askFileName(DialogKind::Open, QStringLiteral("開く"), rememberedFileName(openDirKey));
    if (!chosen) {
        return;
    }
    m_state.OpenFileName = *chosen;

    if (!FileExists(m_state.OpenFileName)) {
        // The name stays: a later Save creates that file.
        m_main.SetStatusText(filePanel, QStringLiteral("EEP file Not found"));
        ClearPatternTable(m_state.PatternTable, m_main);
        TableToGrid(m_state.PatternTable, m_grid);
        return;
    }
    m_main.SetStatusText(filePanel, m_state.OpenFileName);
    ClearPatternTable(m_state.PatternTable, m_main);
    const EepLoadResult loaded = LoadEepFile(m_state, m_main);
    // Whatever the reader managed, the grid shows the table as it now is: a grid still showing
    // the previous pattern under this file's name would be saved over this file by Save.
    TableToGrid(m_state.PatternTable, m_grid);
    if (loaded.outcome == EepLoadOutcome::Failed) {
        reportLoadFailure(loaded);
        return;
    }
    rememberFileName(openDirKey, m_state.OpenFileName);
}

void FileCommands::SaveAs()
{
    if (m_gate.isBusy()) {
        return;
    }
    const std::optional<QString> chosen = askFileName(
        DialogKind::Save, QStringLiteral("名前を付けて保存"), rememberedFileName(saveDirKey));
    if (!chosen) {
        return;
    }
    m_state.SaveFileName = *chosen;

    if (saveWouldReplace(m_state.SaveFileName) &&
        showMessageBox(&m_main, QMessageBox::Warning, QString(),
                       QStringLiteral("ファイルが存在します。上書きしますか？"),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) != QMessageBox::Ok) {
        return;
    }

    const QString previousFilePanel = m_main.statusText(filePanel);
    m_main.SetStatusText(messagePanel, savedText());
    m_main.SetStatusText(filePanel, m_state.SaveFileName);
    GridToTable(m_grid, m_state.PatternTable);
    const EepSaveResult saved = SaveEepFile(m_state);
    if (!saved.saved) {
        // Nothing was written, so the file panel goes back to what it named before.
        m_main.SetStatusText(filePanel, previousFilePanel);
        reportSaveFailure(saved);
        return;
    }
    rememberFileName(saveDirKey, m_state.SaveFileName);
}

void FileCommands::Save()
{
    if (m_gate.isBusy()) {
        return;
    }
    if (m_state.OpenFileName.isEmpty()) {
        ShowInfoMessage(&m_main, 1, QStringLiteral("ファイルがオープンされていません．"));
        m_main.SetStatusText(messagePanel, QStringLiteral("ファイルがオープンされていません"));
        return;
    }
    m_state.SaveFileName = m_state.OpenFileName;
    GridToTable(m_grid, m_state.PatternTable);
    const EepSaveResult saved = SaveEepFile(m_state);
    if (!saved.saved) {
        reportSaveFailure(saved);
        return;
    }
    m_main.SetStatusText(messagePanel, savedText());
}

void FileCommands::reportLoadFailure(const EepLoadResult& result)
{
    // The panel has room for a short text only, like the reader's own one; the box says why.
    m_main.SetStatusText(messagePanel, QStringLiteral("EEP  ファイルの読込みエラー"));
    QString text = QStringLiteral("ファイル「%1」を最後まで読み込めませんでした。\n%2")
                       .arg(m_state.OpenFileName, result.reason);
    if (!result.systemError.isEmpty()) {
        text += QStringLiteral("\n（%1）").arg(result.systemError);
    }
    text += QStringLiteral("\n読み込めた所までを表示しています。");
    showMessageBox(&m_main, QMessageBox::Critical, QStringLiteral("ﾌｧｲﾙ読込み失敗"), text);
}

void FileCommands::reportSaveFailure(const EepSaveResult& result)
{
    m_main.SetStatusText(messagePanel, result.statusText());
    showMessageBox(&m_main, QMessageBox::Critical, QStringLiteral("ﾌｧｲﾙ保存失敗"),
                   result.messageText());
}

} // namespace mirelo
