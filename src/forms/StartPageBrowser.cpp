/*
 * Shows a local HTML page while holding every resource and followed link to the root folder.
 * loadResource restarts the image budget for each new page and serves data: URLs and files read
 * inside m_rootDir. followLink routes book links to a signal and web links to openWebLink. Other
 * links are followed only when their file can be read inside the folder.
 */
#include "forms/StartPageBrowser.h"

#include "forms/PageLimits.h"
#include "forms/WebLinks.h"

StartPageBrowser::StartPageBrowser(QWidget *parent) : QTextBrowser(parent)
{
    // With automatic link opening off, every click goes through followLink.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &StartPageBrowser::followLink);
}

QString StartPageBrowser::localPath(const QUrl &url) const
{
    // A relative URL is resolved against the page shown, and any scheme other than file gives an
    // empty path.
    const QUrl full = url.isRelative() ? source().resolved(url) : url;
    if (full.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return {};
    return full.toLocalFile();
}

QVariant StartPageBrowser::loadResource(int type, const QUrl &name)
{
    // Images written into the page itself come from the page's own bounded
    // text, and are checked as any other image.
    if (type == QTextDocument::HtmlResource)
        m_imageBudget.startPage();
    if (const std::optional<QByteArray> data = dataUrlBytes(name))
        return pageResource(type, data, &m_imageBudget);
    const QString path = localPath(name);
    const std::optional<QByteArray> bytes =
        path.isEmpty() ? std::nullopt : readFileInside(m_rootDir, path);
    // A page that cannot be read is replaced by refusedPage; a missing image or sheet passes on as
    // empty bytes.
    if (!bytes && type == QTextDocument::HtmlResource)
        return refusedPage(name);
    return pageResource(type, bytes, &m_imageBudget);
}

void StartPageBrowser::followLink(const QUrl &link)
{
    if (link.scheme() == QLatin1String("pelk-book")) {
        emit standardLinkClicked(link.path().toInt());
        return;
    }
    if (isWebLink(link)) {
        openWebLink(link);
        return;
    }
    const QString path = localPath(link);
    // The file is read first, so a link outside the folder leaves the page unchanged.
    if (!path.isEmpty() && readFileInside(m_rootDir, path))
        setSource(link.isRelative() ? source().resolved(link) : link);
}

bool StartPageBrowser::viewportEvent(QEvent *event)
{
    return showPlainToolTip(this, event) || QTextBrowser::viewportEvent(event);
}
