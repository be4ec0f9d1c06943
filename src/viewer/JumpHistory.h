// The reader's back and forward lists, as in a browser. Every jump (a link
// followed, an item or page gone to, a find or result hit shown) first
// records where the view stood; back returns there and forward goes again.
// A place names its standard by its catalogue ID, so the main window that
// owns the lists can reopen a tab that was closed meanwhile. Scrolling and
// paging are no jumps and record nothing. No widgets: the rules alone.
#pragma once

#include <QList>
#include <QtGlobal>
#include <optional>

// Where a view stood: the standard, the page (from 0) and the point of it
// at the view's top, in points from the page's top (as
// PageView::showPagePoint takes it). A comparison of two editions is a
// place too: `standard` is the older, `comparedWith` the newer, `top` how
// far its table is scrolled, and `allClauses` whether it showed every
// clause or only the changes (the table's length depends on it).
struct ViewPlace {
    qint32 standard = 0;
    int page = 0;
    double top = 0;
    qint32 comparedWith = 0; // 0: a standard's view
    bool allClauses = false;

    friend bool operator==(const ViewPlace &, const ViewPlace &) = default;
};

class JumpHistory
{
public:
    // The most places each list keeps; the oldest go first.
    static constexpr int kLimit = 100;

    // A jump leaves `from`: it goes on the back list (once, when it is
    // already the last place there), and the forward list is dropped.
    void recordJump(const ViewPlace &from);
    // Back from `current` (none: no standard is shown): the place to show,
    // current put on the forward list; nothing when there is no way back.
    std::optional<ViewPlace> goBack(const std::optional<ViewPlace> &current);
    // Forward again, current put on the back list.
    std::optional<ViewPlace> goForward(const std::optional<ViewPlace> &current);

    bool canGoBack() const { return !m_back.isEmpty(); }
    bool canGoForward() const { return !m_forward.isEmpty(); }
    // The places in order of their use: the last one is the next to go to.
    const QList<ViewPlace> &backList() const { return m_back; }
    const QList<ViewPlace> &forwardList() const { return m_forward; }

    void clear();

private:
    static void push(QList<ViewPlace> &list, const ViewPlace &place);

    QList<ViewPlace> m_back;
    QList<ViewPlace> m_forward;
};
