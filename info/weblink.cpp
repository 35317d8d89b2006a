/*
 * Passes an address through webPageUrl before the opener sees it; an empty opener also gives
 * false, since calling one would throw.
 */
#include "weblink.h"

#include "webaddress.h"

#include <QDesktopServices>

namespace mirelo {

UrlOpener systemUrlOpener()
{
    return [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

bool openWebPage(const QString& address, const UrlOpener& opener)
{
    const std::optional<QUrl> url = webPageUrl(address);
    if (!url || !opener) {
        return false;
    }
    opener(*url);
    return true;
}

} // namespace mirelo
