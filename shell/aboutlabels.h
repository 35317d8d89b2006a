#pragma once

namespace mirelo {

class frmAbout;
struct VersionInfo;

// Writes the About box's four labels from the version information; the version label gets the
// "Version " prefix.
void FillAboutLabels(frmAbout& about, const VersionInfo& info);

} // namespace mirelo
