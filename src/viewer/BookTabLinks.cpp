// The viewer tab's links: the references of the standard's text to its own
// items, made into links of the page view once the clause index is known,
// with a preview of the target as their tool tip; a click goes there as
// the "转到条文" box does, as a jump.
#include "viewer/BookTab.h"

#include "pdf/References.h"
#include "viewer/ClauseBox.h"

#include <QStringList>
#include <memory>

namespace
{

constexpr int kPreviewLines = 3;
constexpr int kPreviewChars = 60; // of each line

// The target's number and page, then its first lines.
QString preview(const ClauseIndex &index, const ClauseItem &item)
{
    QStringList lines{QStringLiteral("%1（第%2页）").arg(citationName(item.id)).arg(item.page + 1)};
    const QStringList text = index.itemText(item).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : text.mid(0, kPreviewLines))
        lines << (line.size() > kPreviewChars ? line.left(kPreviewChars) + QStringLiteral("…")
                                              : line);
    if (text.size() > kPreviewLines)
        lines << QStringLiteral("…");
    return lines.join(QLatin1Char('\n'));
}

QList<PageLink> linksOfPage(const ClauseIndex &index, int page, const PdfTextPage &text)
{
    QList<PageLink> links;
    for (const ResolvedReference &resolved : resolveReferences(index, page, clausePageOf(text))) {
        PageLink link;
        link.range = {resolved.reference.offset, resolved.reference.length};
        link.item = resolved.target;
        link.toolTip = preview(index, resolved.target);
        links.append(link);
    }
    return links;
}

} // namespace

void BookTab::makeLinks(const ClauseIndex &index)
{
    auto shared = std::make_shared<const ClauseIndex>(index);
    m_view->setLinkFinder(
        [shared](int page, const PdfTextPage &text) { return linksOfPage(*shared, page, text); });
}

// Another standard's number leads nowhere yet: only items are links now.
void BookTab::followLink(const PageLink &link)
{
    if (link.item)
        m_clauseBox->showItem(*link.item);
}
