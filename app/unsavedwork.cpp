#include "unsavedwork.h"

#include "devicecommands.h"
#include "filecommands.h"
#include "mainwindow.h"
#include "messages.h"
#include "gridmodel.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSessionManager>

namespace mirelo {

UnsavedWork::UnsavedWork(MainWindow& main, GridModel& grid, FileCommands& files,
                         DeviceCommands& device, const QString& recoveryPath, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_grid(grid)
    , m_files(files)
    , m_saved(grid)
    , m_writer(grid, m_saved, recoveryPath)
{
    connect(&files, &FileCommands::patternMadeSafe, this, [this](const PatternBytes& pattern) {
        m_saved.setSavedPattern(SavedPattern::Place::File, pattern);
    });
    connect(&device, &DeviceCommands::patternMadeSafe, this, [this](const PatternBytes& pattern) {
        m_saved.setSavedPattern(SavedPattern::Place::Kit, pattern);
    });
    // What a failed read shows is not the user's: the work stays unsaved, and in the recovery
    // file, until the user changes the grid (one undo brings it back) or saves.
    connect(&device, &DeviceCommands::failedReadShowing, this, [this] { m_saved.keepWork(); });
    // Qt's own mark: the caption's "[*]" shows as "*" while there is unsaved work.
    connect(&m_saved, &SavedPattern::modifiedChanged, &m_main, &QWidget::setWindowModified);
    m_main.setWindowModified(m_saved.isModified());
    m_main.setCloseCheck([this] { return mayClose(); });
    files.setReplaceCheck([this] { return mayReplace(); });
    device.setReplaceCheck([this] { return mayReplace(); });
    // A clean exit: nothing to recover at the next start.
    connect(&m_main, &MainWindow::closing, this, [this] { m_writer.finish(m_keepRecovery); });
    connect(&m_writer, &RecoveryWriter::writeFailed, this, [this](const FileSaveResult& result) {
        m_recoveryFailureText =
            tr("復元用ファイルを保存できません（%1）").arg(result.systemError.isEmpty()
                                                         ? QDir::toNativeSeparators(m_writer.path())
                                                         : result.systemError);
        m_textBeforeRecoveryFailure = m_main.statusText(StatusPanel::Message);
        m_main.setStatusText(StatusPanel::Message, m_recoveryFailureText);
    });
    // Once it is written again the warning is no longer true; what it covered comes back,
    // unless something has been said since.
    connect(&m_writer, &RecoveryWriter::writeRecovered, this, [this] {
        if (m_main.statusText(StatusPanel::Message) == m_recoveryFailureText) {
            m_main.setStatusText(StatusPanel::Message, m_textBeforeRecoveryFailure);
        }
        m_recoveryFailureText.clear();
    });
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::commitDataRequest, this, &UnsavedWork::commitData,
                Qt::DirectConnection);
    }
}

void UnsavedWork::offerRecoveryAndStart()
{
    const RecoveryFileRead read = readRecoveryFile(m_writer.path());
    switch (read.outcome) {
    case RecoveryFileRead::Outcome::None:
        break;
    case RecoveryFileRead::Outcome::Damaged:
        // Never trusted, never asked about: one line says where it went.
        m_main.setStatusText(
            StatusPanel::Message,
            read.setAsideName.isEmpty()
                ? tr("復元用ファイル %1 を読めませんでした。")
                      .arg(QDir::toNativeSeparators(m_writer.path()))
                : tr("復元用ファイルが壊れていたため、%1 に移しました。")
                      .arg(QDir::toNativeSeparators(read.setAsideName)));
        break;
    case RecoveryFileRead::Outcome::Found: {
        // Closing the box keeps the work: it can still be undone, a discarded file cannot.
        const QMessageBox::StandardButton answer = askQuestion(
            &m_main, QMessageBox::Question, tr("ﾃﾞｰﾀ復元"),
            tr("前回終了時に保存されていなかったパターンがあります。\r復元しますか？"),
            {{QMessageBox::Yes, tr("復元(&R)")}, {QMessageBox::Discard, tr("破棄(&D)")}},
            QMessageBox::Yes, QMessageBox::Yes);
        if (answer == QMessageBox::Discard) {
            QFile::remove(m_writer.path());
            break;
        }
        std::vector<GridCellText> cells;
        cells.reserve(read.texts.size());
        for (std::size_t i = 0; i < read.texts.size(); ++i) {
            const int step = static_cast<int>(i) / 8;
            const int column = static_cast<int>(i) % 8 + 1;
            cells.push_back({GridModel::firstStepRow + step, column, read.texts[i]});
        }
        // One step to undo; the pattern stays unsaved, and the file stays until it is saved.
        m_grid.setCellTexts(cells);
        emit patternReplaced();
        m_main.setStatusText(StatusPanel::Message, tr("前回のパターンを復元しました。"));
        break;
    }
    }
    m_writer.start();
}

bool UnsavedWork::mayClose()
{
    // Whatever a session's end kept, the user decides now.
    m_keepRecovery = false;
    return !m_saved.isModified() ||
           askAboutUnsaved(tr("パターンの変更が、ファイルにもマイコンにも保存されていません。\r"
                              "保存してから終了しますか？"));
}

bool UnsavedWork::mayReplace()
{
    return !m_saved.isModified() ||
           askAboutUnsaved(tr("パターンの変更が、ファイルにもマイコンにも保存されていません。\r"
                              "保存してから続けますか？"));
}

bool UnsavedWork::askAboutUnsaved(const QString& text)
{
    const QMessageBox::StandardButton answer = askQuestion(
        &m_main, QMessageBox::Warning, tr("ﾃﾞｰﾀ未保存"), text,
        {{QMessageBox::Save, tr("保存(&S)")},
         {QMessageBox::Discard, tr("保存しない(&N)")},
         {QMessageBox::Cancel, tr("キャンセル")}},
        QMessageBox::Save, QMessageBox::Cancel);
    switch (answer) {
    case QMessageBox::Save:
        // Goes on only when it saved: a cancelled dialog or a failed save keeps the work.
        return m_files.saveWork() && !m_saved.isModified();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void UnsavedWork::commitData(QSessionManager& manager)
{
    // Asked for only when there is something to ask about: the session waits for the answer.
    const bool mayAsk = m_saved.isModified() && manager.allowsInteraction();
    if (!endOfSession(mayAsk)) {
        manager.cancel();
    }
    if (mayAsk) {
        manager.release();
    }
}

bool UnsavedWork::endOfSession(bool mayAsk)
{
    if (!m_saved.isModified()) {
        return true;
    }
    if (!mayAsk) {
        // No room for a question: the work goes into the recovery file, and the next start
        // offers it back, whatever exit follows.
        m_writer.writeNow();
        m_keepRecovery = true;
        return true;
    }
    // Qt 6 closes no window at the session's end: the same question as the close box's.
    if (!mayClose()) {
        return false;
    }
    // Saved, or not wanted: nothing to offer back, though the session may end the program
    // without a clean exit.
    QFile::remove(m_writer.path());
    return true;
}

} // namespace mirelo
