/*
 * Copies version information into the labels of an existing About box.
 */
#include "shell/aboutlabels.h"

#include "info/frmabout.h"
#include "shell/versioninfo.h"

#include <QLabel>

namespace mirelo {

void FillAboutLabels(frmAbout& about, const VersionInfo& info)
{
    about.lblVersion->setText(QStringLiteral("Version ") + versionNumberText(info));
    about.lblTitle->setText(info.title);
    about.lblDescription->setText(info.description);
    // Program::StartUp later replaces this text with the support page line.
    about.lblDisclaimer->setText(info.comments);
}

} // namespace mirelo
