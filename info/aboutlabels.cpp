#include "info/aboutlabels.h"

#include "common/versioninfo.h"
#include "info/aboutbox.h"

#include <QLabel>

namespace mirelo {

void fillAboutLabels(AboutBox& about, const VersionInfo& info)
{
    about.versionLabel->setText(AboutBox::tr("Version %1").arg(versionNumberText(info)));
    about.titleLabel->setText(info.title);
    about.descriptionLabel->setText(info.description);
    about.disclaimerLabel->setText(info.comments);
}

} // namespace mirelo
