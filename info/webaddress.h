#pragma once

#include <QUrl>

#include <optional>

namespace mirelo {

// The address as a web page that may be handed to the system's browser: an absolute, well-formed
// http or https address with a host. Anything else (a local file, a program, a mail or script
// address, a relative or malformed text) gives nothing, so that a mistyped or tampered
// configuration can never make the shell run or open something other than a web page.
std::optional<QUrl> webPageUrl(const QString& address);

} // namespace mirelo
