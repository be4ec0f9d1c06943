// The viewer tab's links: the references of the standard's text to its own
// items, made into links of the page view once the clause index is known,
// with a preview of the target as their tool tip; a click goes there as
// the "转到条文" box does, as a jump. The numbers of other standards it
// cites are links too, resolved against the catalogue: the tool tip says
// which edition and how it stands, a click opens it; a number the catalogue
// lacks stays text and only says so. The comparison commands ask here
// which editions there are.
#include "viewer/BookTab.h"

#include "catalogue/CitedStandards.h"
#include "pdf/References.h"
#include "pdf/StandardCitations.h"
#include "viewer/CitationsPage.h"
#include "viewer/ClauseBox.h"
#include "viewer/StandingBar.h"

#include <QDate>
#include <QMenu>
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

// What the links of a page are found with: the standard's own index, and
// the catalogue's standards as they stood when the finder was made.
struct LinkSources {
    ClauseIndex index;
    std::shared_ptr<const CitedStandards> standards; // null: no links to other standards
    QString ownNumber;
    QDate today;
};

// "《名称》GB 50009-2012\n现行": name, number, standing.
QString citedToolTip(const ResolvedCitation &resolved)
{
    if (!resolved.edition)
        return notHeldText(resolved.written);
    return QStringLiteral("《%1》%2\n%3")
        .arg(resolved.edition->Name, resolved.edition->Num, resolved.standingText);
}

QList<PageLink> standardLinks(const LinkSources &sources, const PdfTextPage &text)
{
    QList<PageLink> links;
    if (!sources.standards)
        return links;
    for (const StandardCitation &citation : findStandardCitations(text.text, sources.ownNumber)) {
        const ResolvedCitation resolved =
            sources.standards->resolve(citation.number, sources.today);
        PageLink link;
        link.range = {citation.offset, citation.length};
        link.standard = citation.number;
        link.standardID = resolved.edition ? resolved.edition->ID : 0;
        link.followable = resolved.held();
        link.toolTip = citedToolTip(resolved);
        links.append(link);
    }
    return links;
}

QList<PageLink> linksOfPage(const LinkSources &sources, int page, const PdfTextPage &text)
{
    QList<PageLink> links;
    for (const ResolvedReference &resolved :
         resolveReferences(sources.index, page, clausePageOf(text))) {
        PageLink link;
        link.range = {resolved.reference.offset, resolved.reference.length};
        link.item = resolved.target;
        link.toolTip = preview(sources.index, resolved.target);
        links.append(link);
    }
    return links + standardLinks(sources, text);
}

} // namespace

void BookTab::makeLinks(const ClauseIndex &index)
{
    auto sources = std::make_shared<const LinkSources>(LinkSources{
        index, m_citedStandards, m_bookData ? m_bookData->Num : QString(), QDate::currentDate()});
    m_view->setLinkFinder(
        [sources](int page, const PdfTextPage &text) { return linksOfPage(*sources, page, text); });
    QStringList texts;
    for (const ClausePage &page : index.pages())
        texts << page.text;
    m_citations->setPageTexts(texts);
}

void BookTab::followLink(const PageLink &link)
{
    if (link.item)
        m_clauseBox->showItem(*link.item);
    else if (link.followable && link.standardID > 0)
        emit citedStandardRequested(link.standardID);
}

void BookTab::setCitedStandards(std::shared_ptr<const CitedStandards> standards,
                                const Database *catalogue)
{
    m_citedStandards = std::move(standards);
    m_citations->setStandards(m_citedStandards, catalogue);
    if (const ClauseIndex *index = m_clauseBox->index())
        makeLinks(*index);
    showComparisons();
}

std::optional<BookRecord> BookTab::otherEdition(bool older) const
{
    if (!m_citedStandards || !m_bookData)
        return std::nullopt;
    return older ? m_citedStandards->olderEdition(m_bookData->ID)
                 : m_citedStandards->newerEdition(m_bookData->ID);
}

void BookTab::showComparisons()
{
    m_standingBar->setComparisons(otherEdition(true).has_value(), otherEdition(false).has_value());
}

void BookTab::addCompareCommands(QMenu &menu)
{
    menu.addSeparator();
    for (const bool older : {true, false}) {
        QAction *compare =
            menu.addAction(older ? QStringLiteral("与旧版对照") : QStringLiteral("与新版对照"),
                           this, [this, older] { emit compareRequested(this, older); });
        compare->setEnabled(otherEdition(older).has_value());
    }
}
