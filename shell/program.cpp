#include "shell/program.h"

#include "device/com.h"
#include "device/devicecommands.h"
#include "device/kitprotocol.h"
#include "editor/editorcommands.h"
#include "editor/patterntable.h"
#include "files/filecommands.h"
#include "info/frmabout.h"
#include "info/infocommands.h"
#include "shell/aboutlabels.h"
#include "shell/fonts.h"
#include "shell/frmmain.h"
#include "shell/messages.h"
#include "shell/singleinstance.h"
#include "shell/utilities.h"
#include "shell/versioninfo.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLibraryInfo>
#include <QTranslator>

namespace mirelo {

Program::Program() = default;

void Program::installQtTranslation()
{
    // The program speaks Japanese whatever the system's language, so Qt's own texts (the file
    // dialog, standard buttons) should too.
    auto translator = std::make_unique<QTranslator>(this);
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.release());
    }
}

Program::~Program()
{
    // Until the main window adopts it, the About box has no owner to delete it.
    if (m_about && !m_about->parent()) {
        delete m_about;
    }
}

std::optional<int> Program::StartUp()
{
    installFontSubstitutions();
    QApplication::setFont(proportionalFont(9));
    installQtTranslation();

    // 1. One instance only; a second start ends silently.
    m_instance = std::make_unique<SingleInstance>();
    if (!m_instance->tryAcquire()) {
        return 0;
    }

    // 2. The About box is loaded (not shown) and its labels filled.
    const VersionInfo info = programVersionInfo();
    m_about = new frmAbout(info);
    FillAboutLabels(*m_about, info);

    // 3, 4. The temp folder in the Windows folder must exist.
    m_tempFolder = GetWindowsFolder() + QDir::separator() + QStringLiteral("temp");
    if (!EnsureFolder(m_tempFolder)) {
        showMessageBox(nullptr, QMessageBox::Critical, QStringLiteral("ﾃﾝﾌﾟﾌｫﾙﾀﾞ作成失敗"),
                       QStringLiteral("ﾃﾝﾎﾟﾗﾘﾌｫﾙﾀﾞｰの作成に失敗しました。") + QLatin1Char('\r') +
                           m_tempFolder + QStringLiteral("　を、") + QLatin1Char('\r') +
                           QStringLiteral("予め作成し再度ソフトウエアを起動してください。"));
        return 1;
    }

    // 5. The program's folder becomes the current one.
    m_state.AppFolder = GetAppFolder();

    // 6. The About box names the support page.
    m_about->lblDisclaimer->setText(QStringLiteral("ｻﾎﾟｰﾄﾍﾟｰｼﾞ : ") + supportHomePage());

    // 7. The main window loads with its caption.
    m_main = std::make_unique<frmMain>(m_gate);
    m_main->setWindowTitle(QStringLiteral("MIRELO (ゆらき) ") + m_about->lblVersion->text());
    m_about->setParent(m_main.get(), m_about->windowFlags());
    connect(m_main.get(), &frmMain::closing, this, &Program::endProgram);
    m_editor = std::make_unique<EditorCommands>(*m_main, m_state, m_grid, m_gate);
    m_info = std::make_unique<InfoCommands>(*m_main, m_state, m_about);
    m_files = std::make_unique<FileCommands>(*m_main, m_state, m_grid, m_gate);
    m_com = std::make_unique<Com>();
    m_protocol = std::make_unique<KitProtocol>(*m_com, m_state, *m_main);
    m_device =
        std::make_unique<DeviceCommands>(*m_main, m_state, m_grid, m_gate, *m_com, *m_protocol);

    // 8. Shown at once, without waiting.
    m_main->show();

    // 9.
    m_state.WordCount = 127;

    // 10.
    ClearPatternTable(m_state.PatternTable, *m_main);

    // 11.
    TableToGrid(m_state.PatternTable, m_grid);

    // 12.
    m_editor->InitModeLists();

    // 13. The port dialog, modal over the main window, until it closes.
    m_device->showPortDialog();

    // 14. Make sure the main window is visible.
    m_main->show();
    m_main->raise();
    return std::nullopt;
}

frmAbout* Program::aboutBox() const
{
    return m_about;
}

void Program::endProgram()
{
    if (m_com && m_com->PortOpen()) {
        m_com->setPortOpen(false);
    }
    QCoreApplication::exit(0);
}

} // namespace mirelo
