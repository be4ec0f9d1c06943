/*
 * Lets only http and https URLs with a host reach the desktop, through a replaceable opener that
 * defaults to QDesktopServices::openUrl.
 */
#include "forms/WebLinks.h"

#include <QDesktopServices>

namespace
{

WebLinkOpener &opener()
{
    static WebLinkOpener instance;
    return instance;
}

} // namespace

bool isWebLink(const QUrl &url)
{
    // Compared in lower case, so "HTTPS" passes as well.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool openWebLink(const QUrl &url)
{
    if (!isWebLink(url))
        return false;
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void setWebLinkOpener(WebLinkOpener newOpener)
{
    opener() = std::move(newOpener);
}
