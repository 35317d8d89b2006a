#pragma once

namespace mirelo {

class AboutBox;
struct VersionInfo;

// Writes the About box's four labels from the version information; the version label gets the
// "Version " prefix.
void fillAboutLabels(AboutBox& about, const VersionInfo& info);

} // namespace mirelo
