// The viewer tab's bookmarks: Ctrl+D (添加书签) on the clause shown, and the
// marks beside bookmarked clauses.
#include "viewer/BookTab.h"

#include "marks/BookmarkStore.h"
#include "pdf/ClauseIndex.h"
#include "viewer/ClauseBox.h"

#include <set>

namespace
{

// What a bookmark keeps of its clause's text: enough to know it again in a
// later edition, never a whole chapter.
constexpr int kLongestClauseText = 4000;

} // namespace

void BookTab::setBookmarkStore(BookmarkStore *store)
{
    if (m_bookmarks)
        disconnect(m_bookmarks, nullptr, this, nullptr);
    m_bookmarks = store;
    if (store)
        connect(store, &BookmarkStore::changed, this, &BookTab::showMarginMarks);
    showMarginMarks();
}

void BookTab::toggleBookmark()
{
    toggleBookmarkAt(std::nullopt);
}

// The clause is the one 复制条文及出处 would copy first: under the
// right-clicked point, else the selection's, else the one at the top of the
// view.
void BookTab::toggleBookmarkAt(std::optional<QPoint> clicked)
{
    if (!m_bookmarks || !m_bookData || !m_clauseBox->index())
        return;
    const QList<ClauseItem> items = clausesToCopy(clicked);
    if (items.isEmpty()) {
        emit statusMessage(QStringLiteral("此处没有条文，未添加书签"));
        return;
    }
    Bookmark changed;
    switch (m_bookmarks->toggle(bookmarkOf(items.first()), &changed)) {
    case BookmarkStore::Toggled::Added:
        emit statusMessage(QStringLiteral("已添加书签：%1").arg(bookmarkClauseName(changed)));
        break;
    case BookmarkStore::Toggled::Removed:
        emit statusMessage(QStringLiteral("已删除书签：%1").arg(bookmarkClauseName(changed)));
        break;
    case BookmarkStore::Toggled::Failed:
        emit errorMessage(
            QStringLiteral("无法保存书签：书签文件 %1 不能写入。").arg(m_bookmarks->file()));
        break;
    }
}

Bookmark BookTab::bookmarkOf(const ClauseItem &item) const
{
    Bookmark mark;
    mark.bookId = m_bookData->ID;
    mark.standardNumber = m_bookData->Num.trimmed();
    mark.standardName = m_bookData->Name;
    mark.clause = item.id;
    mark.commentary = item.commentary;
    mark.page = item.page + 1;
    mark.clauseText = m_clauseBox->index()->itemText(item).left(kLongestClauseText);
    return mark;
}

bool BookTab::isBookmarked(const ClauseItem &item) const
{
    return m_bookmarks && m_bookData &&
           m_bookmarks->find(m_bookData->Num.trimmed(), item.id, item.commentary).has_value();
}

// Beside the first line of a mandatory clause, a red 强; beside a bookmarked
// clause, a blue 签 whose tool tip is the note. A clause that is both shows
// the two side by side. The view's list is replaced as a whole, so both
// kinds are made here, from the index and the marks file as they are now.
void BookTab::showMarginMarks()
{
    const ClauseIndex *index = m_clauseBox->index();
    if (!index)
        return;
    QList<MarginMark> marks;
    std::set<TextPlace> mandatory;
    for (const ClauseItem &item : index->items()) {
        if (item.top <= 0 || !index->isMandatory(item))
            continue;
        mandatory.insert(item.place());
        marks.append({item.page, item.top, QStringLiteral("强"),
                      citationName(item.id) + QStringLiteral("为强制性条文"),
                      QColor(0xc0, 0x10, 0x10)});
    }
    for (const Bookmark &mark : bookmarksHere()) {
        const std::optional<ClauseItem> item = index->find(mark.clause, mark.commentary);
        if (!item || item->top <= 0)
            continue;
        marks.append({item->page, item->top, QStringLiteral("签"), bookmarkMarkTip(mark),
                      QColor(0x20, 0x60, 0xb0), mandatory.count(item->place()) ? 1 : 0});
    }
    m_view->setMarginMarks(marks);
}

QList<Bookmark> BookTab::bookmarksHere() const
{
    QList<Bookmark> here;
    if (!m_bookmarks || !m_bookData)
        return here;
    const QString number = m_bookData->Num.trimmed();
    for (const Bookmark &mark : m_bookmarks->all())
        if (mark.standardNumber == number)
            here.append(mark);
    return here;
}

// The note, or what the mark is when there is none.
QString BookTab::bookmarkMarkTip(const Bookmark &mark)
{
    const QString name = QStringLiteral("书签：") + bookmarkClauseName(mark);
    return mark.note.trimmed().isEmpty() ? name : name + QLatin1Char('\n') + mark.note;
}
