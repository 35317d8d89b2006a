#include "info/infocommands.h"

#include "info/frmabout.h"
#include "info/frmmode.h"
#include "info/helpviewer.h"
#include "shell/appstate.h"
#include "shell/frmmain.h"
#include "shell/versioninfo.h"

#include <QAction>

namespace mirelo {

InfoCommands::InfoCommands(frmMain& main, const AppState& state, QPointer<frmAbout>& about,
                           QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_state(state)
    , m_about(about)
{
    connect(m_main.mnuMode, &QAction::triggered, this, &InfoCommands::mnuMode_Click);
    connect(m_main.mnuHelpf, &QAction::triggered, this, &InfoCommands::mnuHelpf_Click);
    connect(m_main.mnuHelpAbout, &QAction::triggered, this, &InfoCommands::mnuHelpAbout_Click);
}

InfoCommands::~InfoCommands() = default;

void InfoCommands::mnuMode_Click()
{
    // Made anew for every showing and destroyed on closing, so each opening starts the
    // animation from its first values.
    QPointer<frmmode> window = new frmmode(&m_main);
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
    return m_state.AppFolder + QStringLiteral("mirelo.hlp");
}

void InfoCommands::mnuHelpf_Click()
{
    if (!m_help) {
        m_help = new HelpViewer(&m_main);
    }
    m_help->showContents(helpFileName());
}

void InfoCommands::mnuHelpAbout_Click()
{
    if (!m_about) {
        // The load step of the new box writes the "ﾊﾞｰｼﾞｮﾝ " prefix; only the box that start-up
        // filled says "Version ".
        m_about = new frmAbout(programVersionInfo(), &m_main);
    } else if (m_about->parentWidget() != &m_main) {
        m_about->setParent(&m_main, m_about->windowFlags());
    }
    QPointer<frmAbout> box = m_about;
    box->exec();
    if (box && !box->isVisible()) {
        delete box;
    }
}

} // namespace mirelo
