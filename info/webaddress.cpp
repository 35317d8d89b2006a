/*
 * Parses the trimmed text strictly, then turns away relative, non-web and hostless addresses in
 * that order: "page.html" fails for want of a scheme, "mailto:a@b" at the scheme test.
 */
#include "webaddress.h"

namespace mirelo {

std::optional<QUrl> webPageUrl(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return std::nullopt;
    }
    if (url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

} // namespace mirelo
