#pragma once

#include <QUrl>

#include <functional>

namespace mirelo {

// Hands a web page to the user's browser. Windows keep one of these so that a test can see what
// would have been opened without starting a browser.
using UrlOpener = std::function<void(const QUrl&)>;

// QDesktopServices::openUrl; its result is not examined (a browser that fails to start is the
// system's to report).
UrlOpener systemUrlOpener();

// Opens the address through the opener only when it is an http or https page; returns whether it
// was handed on.
bool openWebPage(const QString& address, const UrlOpener& opener);

} // namespace mirelo
