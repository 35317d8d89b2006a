/*
 * Passes version, title, description and comments from the version information to the About box,
 * wording only the version.
 */
#include "aboutlabels.h"

#include "versioninfo.h"
#include "aboutbox.h"

namespace mirelo {

void fillAboutLabels(AboutBox& about, const VersionInfo& info)
{
    about.setVersionText(AboutBox::tr("Version %1").arg(versionNumberText(info)));
    about.setTitleText(info.title);
    about.setDescription(info.description);
    about.setComments(info.comments);
}

} // namespace mirelo
