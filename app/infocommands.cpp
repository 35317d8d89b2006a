#include "infocommands.h"

#include "mainwindow.h"
#include "versioninfo.h"
#include "aboutbox.h"
#include "helpviewer.h"
#include "modewindow.h"

#include <QFileInfo>

namespace mirelo {

InfoCommands::InfoCommands(MainWindow& main, const QString& appFolder, QPointer<AboutBox>& about,
                           Language language, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_appFolder(appFolder)
    , m_language(language)
    , m_about(about)
{
    connect(&m_main, &MainWindow::modeWindowRequested, this, &InfoCommands::showModeWindow);
    connect(&m_main, &MainWindow::helpRequested, this, &InfoCommands::showHelp);
    connect(&m_main, &MainWindow::aboutRequested, this, &InfoCommands::showAboutBox);
}

InfoCommands::~InfoCommands() = default;

void InfoCommands::showModeWindow()
{
    // Made anew for every showing and destroyed on closing, so each opening starts the
    // animation from its first values.
    QPointer<ModeWindow> window = new ModeWindow(&m_main);
    window->exec();
    if (window && !window->isVisible()) {
        delete window;
    }
}

HelpViewer* InfoCommands::helpViewer() const
{
    return m_help;
}

QString InfoCommands::helpFileName() const
{
    // The Japanese help is the program's own; another language's sits beside it, and where
    // that one is missing (a partial install) the Japanese is still better than none.
    const QString japanese = m_appFolder + QStringLiteral("mirelo.hlp");
    if (m_language == Language::Japanese) {
        return japanese;
    }
    const QString translated =
        m_appFolder + QStringLiteral("mirelo_%1.hlp").arg(languageCode(m_language));
    return QFileInfo::exists(translated) ? translated : japanese;
}

void InfoCommands::showHelp()
{
    if (!m_help) {
        m_help = new HelpViewer(&m_main);
    }
    m_help->showContents(helpFileName());
}

void InfoCommands::showAboutBox()
{
    if (!m_about) {
        // A new box shows its version with the "ﾊﾞｰｼﾞｮﾝ " prefix; only the box that start-up
        // filled says "Version ".
        m_about = new AboutBox(programVersionInfo(), &m_main);
    } else if (m_about->parentWidget() != &m_main) {
        m_about->setParent(&m_main, m_about->windowFlags());
    }
    QPointer<AboutBox> box = m_about;
    box->exec();
    if (box && !box->isVisible()) {
        delete box;
    }
}

} // namespace mirelo
