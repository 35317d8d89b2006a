#include "app/program.h"

#include "app/commandtexts.h"
#include "app/devicecommands.h"
#include "app/editorcommands.h"
#include "app/filecommands.h"
#include "app/infocommands.h"
#include "app/languagecommands.h"
#include "app/mainwindow.h"
#include "app/previewcommands.h"
#include "app/translations.h"
#include "app/windowplace.h"
#include "common/fonts.h"
#include "common/messages.h"
#include "common/singleinstance.h"
#include "common/utilities.h"
#include "common/versioninfo.h"
#include "device/kitprotocol.h"
#include "device/serialline.h"
#include "editor/patterntable.h"
#include "info/aboutbox.h"
#include "info/aboutlabels.h"

#include <QApplication>
#include <QDir>
#include <QLocale>

namespace mirelo {

Program::Program() = default;

Program::~Program()
{
    // Until the main window adopts it, the About box has no owner to delete it.
    if (m_about && !m_about->parent()) {
        delete m_about;
    }
}

std::optional<int> Program::startUp()
{
    installFontSubstitutions();
    QApplication::setFont(proportionalFont(9));
    // The language before the first window: the user's choice, else the system's; Qt's own
    // texts (the file dialog, standard buttons) speak the same.
    const QStringList uiLanguages = QLocale::system().uiLanguages();
    m_language = languageFor(rememberedLanguageChoice(), uiLanguages);
    m_translations = std::make_unique<Translations>(m_language);

    // One instance only; a second start ends silently.
    m_instance = std::make_unique<SingleInstance>();
    if (!m_instance->tryAcquire()) {
        return 0;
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
    // The caption is the same in every language.
    m_main->setWindowTitle(QStringLiteral("MIRELO (ゆらき) ") + m_about->versionText());
    m_about->setParent(m_main.get(), m_about->windowFlags());
    connect(m_main.get(), &MainWindow::closing, this, &Program::endProgram);
    m_editor = std::make_unique<EditorCommands>(*m_main, m_patternTable, m_grid, m_gate);
    m_info = std::make_unique<InfoCommands>(*m_main, appFolder, m_about, m_language);
    m_languageCommands = std::make_unique<LanguageCommands>(*m_main, m_language, uiLanguages);
    m_preview = std::make_unique<PreviewCommands>(*m_main, m_gate);
    m_files = std::make_unique<FileCommands>(*m_main, m_patternTable, m_grid, m_gate, appFolder);
    m_com = std::make_unique<SerialLine>();
    m_protocol = std::make_unique<KitProtocol>(*m_com);
    m_device = std::make_unique<DeviceCommands>(*m_main, m_patternTable, m_grid, m_gate, *m_com,
                                                *m_protocol);

    // Shown at once, without waiting for anything: where it was last closed, or at its drawn
    // place, on the screen in either case.
    placeMainWindow(*m_main);
    m_main->show();

    // The pattern starts cleared, and the grid shows it.
    clearPatternTable(m_patternTable);
    m_main->setStatusText(StatusPanel::Message, tableClearedText());
    tableToGrid(m_patternTable, m_grid);

    // The mode lists, each with its first entry chosen.
    m_editor->initModeLists();

    // The port dialog, modal over the main window, until it closes.
    m_device->showPortDialog();

    // Make sure the main window is visible.
    m_main->show();
    m_main->raise();
    return std::nullopt;
}

AboutBox* Program::aboutBox() const
{
    return m_about;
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
