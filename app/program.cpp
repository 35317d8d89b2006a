#include "program.h"

#include "kitbatchwindow.h"

#include "commandtexts.h"
#include "devicecommands.h"
#include "editorcommands.h"
#include "filecommands.h"
#include "infocommands.h"
#include "languagecommands.h"
#include "mainwindow.h"
#include "outsiderequests.h"
#include "previewcommands.h"
#include "translations.h"
#include "unsavedwork.h"
#include "windowplace.h"
#include "onscreen.h"
#include "fonts.h"
#include "handover.h"
#include "messages.h"
#include "platform.h"
#include "settings.h"
#include "singleinstance.h"
#include "utilities.h"
#include "versioninfo.h"
#include "kitprotocol.h"
#include "serialline.h"
#include "patterntable.h"
#include "aboutbox.h"
#include "aboutlabels.h"

#include <QApplication>
#include <QDir>
#include <QLocale>

#include <cstdio>

namespace mirelo {

namespace {

// Why a file did not reach the running program, for the box and standard error.
QString handOverFailureText(const HandOverOutcome& outcome)
{
    switch (outcome.kind) {
    case HandOverOutcome::Kind::Taken:
        break;
    case HandOverOutcome::Kind::NameNotCarried:
        return Program::tr("このファイル名は渡せません");
    case HandOverOutcome::Kind::NoSocket:
        return Program::tr("受け渡し用の専用フォルダーがありません");
    case HandOverOutcome::Kind::NotReached:
        return outcome.systemError;
    case HandOverOutcome::Kind::NotAnswered:
        return Program::tr("起動している MIRELO から応答がありません");
    }
    return {};
}

// What the settings file was, for the message panel: what it means for the user first, since a
// narrow panel shows only the beginning.
QString settingsProblemText(const SettingsFileProblem& problem)
{
    const QString file = QDir::toNativeSeparators(problem.fileName);
    const bool tooLarge = problem.kind == SettingsFileProblem::Kind::TooLarge;
    if (problem.setAsideName.isEmpty()) {
        return tooLarge ? Program::tr("設定ファイルを読めないため、既定の設定で起動しました。"
                                      "%1 は大きすぎ、移動もできません。")
                              .arg(file)
                        : Program::tr("設定ファイルを読めないため、既定の設定で起動しました。"
                                      "%1 は通常のファイルではなく、移動もできません。")
                              .arg(file);
    }
    const QString setAside = QDir::toNativeSeparators(problem.setAsideName);
    return tooLarge ? Program::tr("設定ファイルを読めないため、既定の設定で起動しました。"
                                  "%1 は大きすぎるため、%2 に移しました。")
                          .arg(file, setAside)
                    : Program::tr("設定ファイルを読めないため、既定の設定で起動しました。"
                                  "%1 は通常のファイルではないため、%2 に移しました。")
                          .arg(file, setAside);
}

} // namespace

Program::Program() = default;

Program::~Program()
{
    // Until the main window adopts it, the About box has no owner to delete it.
    if (m_about && !m_about->parent()) {
        delete m_about;
    }
}

std::optional<int> Program::startUp(const QString& fileToOpen, bool nameRepresentable)
{
    // The settings are read like any file from outside, before anything reads them.
    const std::optional<SettingsFileProblem> settingsProblem = Settings::checkFiles();
    installFontSubstitutions();
    QApplication::setFont(proportionalFont(9));
    // Every window, the boxes and the file dialogs included, whole on the screen.
    keepWindowsOnScreen();
    // The language before the first window: the user's choice, else the system's; Qt's own
    // texts (the file dialog, standard buttons) speak the same.
    const QStringList uiLanguages = QLocale::system().uiLanguages();
    m_language = languageFor(rememberedLanguageChoice(), uiLanguages);
    m_translations = std::make_unique<Translations>(m_language);

    if (!nameRepresentable) {
        std::fprintf(stderr, "mirelo: %s: the file name is not valid in this system's encoding\n",
                     qPrintable(fileToOpen));
        showMessageBox(nullptr, QMessageBox::Critical, tr("ﾌｧｲﾙ読込み失敗"),
                       tr("ファイル名「%1」は、このシステムの文字コードでは正しく表せません。")
                           .arg(QDir::toNativeSeparators(fileToOpen)));
        return 1;
    }

    // One instance only. A second start hands its file (or only the wish to see the window) to
    // the one that runs, and ends.
    m_instance = std::make_unique<SingleInstance>();
    m_handOver = std::make_unique<HandOverServer>();
    switch (m_instance->tryAcquire()) {
    case SingleInstance::Outcome::HeldElsewhere: {
        const HandOverOutcome handedOver =
            sendHandOver(platform::handOverSocketName(), HandOverRequest{fileToOpen});
        if (handedOver.taken() || fileToOpen.isEmpty()) {
            return 0;
        }
        const QString why = handOverFailureText(handedOver);
        std::fprintf(stderr, "mirelo: %s could not be handed to the running program: %s\n",
                     qPrintable(fileToOpen), qPrintable(why));
        showMessageBox(nullptr, QMessageBox::Critical, tr("ﾌｧｲﾙ読込み失敗"),
                       tr("ファイル「%1」を、起動している MIRELO に渡せませんでした。\n（%2）")
                           .arg(QDir::toNativeSeparators(fileToOpen), why));
        return 1;
    }
    case SingleInstance::Outcome::Unavailable:
        // Nothing in the shared temp folder may decide whether the program starts: it starts,
        // alone, and a second start will start as well.
        std::fprintf(stderr, "mirelo: no private runtime folder for the single-instance lock; "
                             "starting without hand-over to a second start\n");
        break;
    case SingleInstance::Outcome::Acquired: {
        const QString handOverName = platform::handOverSocketName();
        if (!m_handOver->listen(handOverName)) {
            // The program runs without: a second start then cannot reach it, and says so.
            std::fprintf(stderr, "mirelo: no hand-over for a second start: %s\n",
                         qPrintable(handOverName.isEmpty() ? QStringLiteral("no private folder")
                                                           : m_handOver->errorString()));
        }
        break;
    }
    }

    // The About box is loaded (not shown) and its labels filled.
    const VersionInfo info = programVersionInfo();
    m_about = new AboutBox(info);
    fillAboutLabels(*m_about, info);

    // The temp folder in the Windows folder must exist.
    m_tempFolder = windowsFolderPath() + QDir::separator() + QStringLiteral("temp");
    if (!ensureFolder(m_tempFolder)) {
        showMessageBox(nullptr, QMessageBox::Critical, tr("ﾃﾝﾌﾟﾌｫﾙﾀﾞ作成失敗"),
                       tr("ﾃﾝﾎﾟﾗﾘﾌｫﾙﾀﾞｰの作成に失敗しました。\r%1　を、\r"
                          "予め作成し再度ソフトウエアを起動してください。")
                           .arg(m_tempFolder));
        return 1;
    }

    // The program's folder becomes the current one.
    const QString appFolder = prepareAppFolder();

    // The About box names the support page.
    m_about->setComments(supportPageText());

    // The main window loads with its caption.
    m_main = std::make_unique<MainWindow>(m_gate);
    // The caption is the same in every language; "[*]" is where Qt marks unsaved work.
    m_main->setWindowTitle(QStringLiteral("MIRELO (ゆらき) ") + m_about->versionText() +
                           QStringLiteral("[*]"));
    m_about->setParent(m_main.get(), m_about->windowFlags());
    connect(m_main.get(), &MainWindow::closing, this, &Program::endProgram);
    m_editor = std::make_unique<EditorCommands>(*m_main, m_patternTable, m_grid, m_gate);
    m_info = std::make_unique<InfoCommands>(*m_main, appFolder, m_about, m_language);
    m_languageCommands = std::make_unique<LanguageCommands>(*m_main, m_language, uiLanguages);
    m_preview = std::make_unique<PreviewCommands>(*m_main, m_gate);
    m_files = std::make_unique<FileCommands>(*m_main, m_patternTable, m_grid, m_gate, appFolder);
    m_com = std::make_unique<SerialLine>();
    m_com->setPortMapping(PortMapping(Settings().portDevices()));
    m_protocol = std::make_unique<KitProtocol>(*m_com);
    m_device = std::make_unique<DeviceCommands>(*m_main, m_patternTable, m_grid, m_gate, *m_com,
                                                *m_protocol);
    connect(m_main.get(), &MainWindow::batchWriteRequested, this, &Program::showKitBatchWindow);

    // Shown at once, without waiting for anything: where it was last closed, or at its drawn
    // place, on the screen in either case.
    placeMainWindow(*m_main);
    m_main->show();

    // The pattern starts cleared, and the grid shows it.
    clearPatternTable(m_patternTable);
    m_main->setStatusText(StatusPanel::Message, tableClearedText());
    if (settingsProblem) {
        m_main->setStatusText(StatusPanel::Message, settingsProblemText(*settingsProblem));
    }
    tableToGrid(m_patternTable, m_grid);

    // The mode lists, each with its first entry chosen.
    m_editor->initModeLists();

    // The cleared pattern is where nothing is lost yet; a file from outside waits until
    // start-up is done.
    m_unsaved = std::make_unique<UnsavedWork>(*m_main, m_grid, *m_files, *m_device);
    m_outside = std::make_unique<OutsideRequests>(*m_main, *m_files, m_gate, *m_handOver);
    // A new pattern plays from its start in the preview; an edit plays on where it is.
    PreviewCommands* preview = m_preview.get();
    connect(m_files.get(), &FileCommands::patternReplaced, preview, &PreviewCommands::startOver);
    connect(m_device.get(), &DeviceCommands::patternReplaced, preview,
            &PreviewCommands::startOver);
    connect(m_editor.get(), &EditorCommands::patternReplaced, preview,
            &PreviewCommands::startOver);
    connect(m_unsaved.get(), &UnsavedWork::patternReplaced, preview, &PreviewCommands::startOver);
    m_outside->openAtStart(fileToOpen);

    // The port dialog, modal over the main window, until it closes.
    m_device->showPortDialog();

    // Make sure the main window is visible.
    m_main->show();
    m_main->raise();

    // The last run's unsaved work, if it ended without a clean exit; then the file from the
    // command line, and whatever a second start asked for meanwhile.
    m_unsaved->offerRecoveryAndStart();
    m_outside->startTaking();
    return std::nullopt;
}

AboutBox* Program::aboutBox() const
{
    return m_about;
}

void Program::showKitBatchWindow()
{
    if (!m_kitBatch) {
        // One for the run: closed, it keeps its kits and its record for the next opening.
        m_kitBatch = new KitBatchWindow(m_main.get(), m_grid, m_com.get(), &m_gate, [this] {
            return m_main->statusText(StatusPanel::File);
        });
    }
    m_kitBatch->open();
}

void Program::endProgram()
{
    if (m_main) {
        rememberMainWindowPlace(*m_main);
    }
    if (m_com && m_com->isOpen()) {
        m_com->setOpen(false);
    }
    QCoreApplication::exit(0);
}

} // namespace mirelo
