// Another edition's item shown in this one: "打开新标准" opens the newer
// edition at the clause the older one showed, and the older edition's link
// on the standing bar does the same the other way.
#include "viewer/BookTab.h"

#include "pdf/ClauseIndex.h"
#include "pdf/EditionCompare.h"
#include "viewer/ClauseBox.h"

namespace
{

bool isClause(const ClauseItem &item)
{
    return item.id.kind == ClauseKind::Clause; // 4.1.3, and B.0.1 of an appendix
}

// The item of `mine` that stands for `item` of the other edition: the
// comparison's pair of a clause of the main text (renumbered or not), else
// the item of the same number.
std::optional<ClauseItem> matchingItem(const ClauseIndex &other, const ClauseIndex &mine,
                                       const ClauseItem &item, bool otherIsOlder,
                                       const std::function<bool()> &cancelled)
{
    if (isClause(item) && !item.commentary) {
        const EditionComparison comparison = otherIsOlder ? compareEditions(other, mine, cancelled)
                                                          : compareEditions(mine, other, cancelled);
        for (const ComparedClause &pair : comparison.clauses) {
            const std::optional<ClauseItem> &theirs = otherIsOlder ? pair.older : pair.newer;
            const std::optional<ClauseItem> &ours = otherIsOlder ? pair.newer : pair.older;
            if (theirs && ours && theirs->id == item.id)
                return ours;
        }
    }
    return mine.find(item.id, item.commentary);
}

} // namespace

const ClauseIndex *BookTab::clauseIndex() const
{
    return m_clauseBox->index();
}

void BookTab::showClauseOfEdition(const ClauseIndex &other, const ClauseItem &item,
                                  bool otherIsOlder)
{
    m_pendingEditionClause =
        EditionClause{std::make_shared<const ClauseIndex>(other), item, otherIsOlder};
    matchEditionClause();
}

// The editions are compared on a worker; the item goes to the "转到条文"
// box's way of showing one, as a jump.
void BookTab::matchEditionClause()
{
    const ClauseIndex *index = m_clauseBox->index();
    if (!m_pendingEditionClause || !index)
        return;
    const EditionClause wanted = *std::exchange(m_pendingEditionClause, std::nullopt);
    auto mine = std::make_shared<const ClauseIndex>(*index);
    background::run(
        [wanted, mine, mail = m_editionMail.sender(), this](const background::CancelFlag &flag) {
            std::optional<ClauseItem> found =
                matchingItem(*wanted.other, *mine, wanted.item, wanted.otherIsOlder,
                             [&flag] { return flag.isCancelled(); });
            if (flag.isCancelled())
                return;
            mail.post([this, found, mine, wanted] {
                if (m_clauseBox->index() && m_clauseBox->index()->items() == mine->items() && found)
                    m_clauseBox->showItem(*found);
                else if (!found)
                    emit statusMessage(QStringLiteral("本版本中没有与%1对应的条文")
                                           .arg(citationName(wanted.item.id)));
            });
        },
        "edition clause");
}
