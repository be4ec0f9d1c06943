/*
 * Builds the outline tree in one pass over the clause index's items and serves it to a view as a
 * Qt item model. TreeBuilder appends each item as a node under the nearest chapter, appendix or
 * section key already met in its own half, main text or commentary. A parent must therefore come
 * earlier in the index's order than its children. The model's internal ids are node indexes.
 * childrenOf switches between the tree and the flat list of mandatory nodes, and nodeAtPoint
 * searches itemNodes by page and top.
 */
#include "viewer/OutlineModel.h"

#include "platform/ShownText.h"

#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace
{

// The most characters an entry shows after its label; outlineTitle reads one more so that it can
// tell a longer line and add the ellipsis.
constexpr int titleLength = 28;
const QString mandatoryText = QStringLiteral("强制性条文");

// The keys an item may hang under, nearest first: a clause under its
// section, else its chapter or appendix; a table or figure likewise, by the
// number it carries ("4.1.3-2" → 4.1, then 4).
QStringList parentKeys(const ClauseNumber &id)
{
    if (id.kind == ClauseKind::Chapter || id.kind == ClauseKind::Appendix)
        return {};
    // Only the part before any '-' counts, split at dots: "4.1.3-2" gives 4, 1, 3, so the keys are
    // s:4.1 then c:4.
    const QStringList parts = id.number.section(QLatin1Char('-'), 0, 0).split(QLatin1Char('.'));
    QStringList keys;
    // A section's first two parts are its own number, so a section looks only for its chapter: 4.1
    // gives c:4 alone.
    if (parts.size() >= 2 && id.kind != ClauseKind::Section)
        keys.append(QStringLiteral("s:") + parts.at(0) + QLatin1Char('.') + parts.at(1));
    keys.append(QStringLiteral("c:") + parts.at(0));
    return keys;
}

// Where other items look for this one as their parent.
QString ownKey(const ClauseNumber &id)
{
    // Only chapters, appendices and sections can be parents; an appendix shares the c: prefix, so
    // its items find it as they find a chapter. Other kinds get an empty key, which add never
    // stores.
    switch (id.kind) {
    case ClauseKind::Chapter:
    case ClauseKind::Appendix:
        return QStringLiteral("c:") + id.number;
    case ClauseKind::Section:
        return QStringLiteral("s:") + id.number;
    default:
        return QString();
    }
}

// Holds the index by reference, so build must run while the index lives; build moves the tree out,
// so a builder yields one tree.
class TreeBuilder
{
public:
    explicit TreeBuilder(const ClauseIndex &index) : m_index(index) {}

    OutlineTree build()
    {
        for (const ClauseItem &item : m_index.items())
            add(item);
        return std::move(m_tree);
    }

private:
    int newNode(OutlineNode node)
    {
        // The new node's index is the list's size before the append; its parent is always an
        // earlier node, so it can take the child first.
        const int at = int(m_tree.nodes.size());
        if (node.parent < 0)
            m_tree.roots.append(at);
        else
            m_tree.nodes[node.parent].children.append(at);
        m_tree.nodes.append(std::move(node));
        return at;
    }

    void add(const ClauseItem &item)
    {
        // Made at the first commentary item, so an index without commentary has no such node.
        if (item.commentary && m_commentaryRoot < 0)
            m_commentaryRoot = newNode({std::nullopt, QStringLiteral("条文说明"), false, -1, {}});
        // Separate key tables keep commentary 4.1.3 under the commentary's 4.1, not the main
        // text's; with no key found a commentary item falls back to the commentary branch, a main
        // item to the top.
        QHash<QString, int> &keys = item.commentary ? m_commentaryKeys : m_mainKeys;
        int parent = item.commentary ? m_commentaryRoot : -1;
        // The first key found wins, so a clause whose section never appeared still hangs under its
        // chapter.
        for (const QString &key : parentKeys(item.id)) {
            if (const auto found = keys.constFind(key); found != keys.constEnd()) {
                parent = *found;
                break;
            }
        }
        const bool mandatory = m_index.isMandatory(item);
        const int node = newNode({item, outlineTitle(m_index, item), mandatory, parent, {}});
        m_tree.itemNodes.append(node);
        if (mandatory)
            m_tree.mandatoryNodes.append(node);
        // A later item with the same key replaces the earlier one in the table, so the items after
        // it hang under the later one.
        if (const QString key = ownKey(item.id); !key.isEmpty())
            keys.insert(key, node);
    }

    const ClauseIndex &m_index;
    OutlineTree m_tree;
    QHash<QString, int> m_mainKeys;
    QHash<QString, int> m_commentaryKeys;
    int m_commentaryRoot = -1;
};

// The outline's mark of a mandatory clause: a red square with 强 in it.
QIcon mandatoryIcon()
{
    // Drawn once, on the first call, into a function-local static that every later call returns.
    static const QIcon icon = [] {
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0xc0, 0x10, 0x10));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
        QFont font = painter.font();
        font.setPixelSize(22);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("强"));
        return QIcon(pixmap);
    }();
    return icon;
}

} // namespace

QString outlineTitle(const ClauseIndex &index, const ClauseItem &item)
{
    const QString label = itemLabel(item.id);
    // A page index outside the index's pages gives the bare label.
    const ClausePage *page =
        item.page >= 0 && item.page < index.pages().size() ? &index.pages().at(item.page) : nullptr;
    if (!page)
        return label;
    // The words begin right after the item's number as it stands in the page text and run to the
    // line's end or the text's end.
    const int from = item.offset + item.length;
    qsizetype to = page->text.indexOf(QLatin1Char('\n'), from);
    if (to < 0)
        to = page->text.size();
    // For example, with 40 characters left on the line, 29 are read; if more than 28 remain after
    // simplified, 28 are kept plus the ellipsis, while exactly 28 stay whole.
    QString words =
        page->text.mid(from, std::min<qsizetype>(to - from, titleLength + 1)).simplified();
    if (words.size() > titleLength)
        words = words.left(titleLength) + QStringLiteral("…");
    // Text that is only whitespace gives the label alone; otherwise the words pass through
    // shownText first.
    return words.isEmpty() ? label : label + QLatin1Char(' ') + shownText(words);
}

OutlineTree buildOutlineTree(const ClauseIndex &index)
{
    return TreeBuilder(index).build();
}

OutlineModel::OutlineModel(QObject *parent) : QAbstractItemModel(parent) {}

void OutlineModel::setTree(OutlineTree tree)
{
    // A full reset: indexes from the old tree are not carried over.
    beginResetModel();
    m_tree = std::move(tree);
    endResetModel();
}

void OutlineModel::setMandatoryOnly(bool only)
{
    if (only == m_mandatoryOnly)
        return;
    beginResetModel();
    m_mandatoryOnly = only;
    endResetModel();
}

const QList<int> &OutlineModel::childrenOf(int node) const
{
    // Children are returned by reference, so a static empty list serves for every node without
    // children.
    static const QList<int> none;
    // In flat mode the root's rows are mandatoryNodes and no node has children, so the view shows
    // one level.
    if (m_mandatoryOnly)
        return node < 0 ? m_tree.mandatoryNodes : none;
    return node < 0 ? m_tree.roots : m_tree.nodes.at(node).children;
}

int OutlineModel::nodeOf(const QModelIndex &index) const
{
    // createIndex stores the node index as the internal id; an invalid index stands for the root,
    // -1.
    return index.isValid() ? int(index.internalId()) : -1;
}

QModelIndex OutlineModel::indexOfNode(int node) const
{
    if (node < 0 || node >= m_tree.nodes.size())
        return {};
    // In flat mode every shown node sits under the root. A node missing from its parent's rows,
    // such as a non-mandatory clause in flat mode, gives an invalid index.
    const int parent = m_mandatoryOnly ? -1 : m_tree.nodes.at(node).parent;
    const qsizetype row = childrenOf(parent).indexOf(node);
    return row < 0 ? QModelIndex() : createIndex(int(row), 0, quintptr(node));
}

int OutlineModel::nodeAtPoint(int page, double topPoints) const
{
    const QList<int> &order = m_tree.itemNodes;
    // An item whose line stands just below the view's top counts as reached
    // (a jump leaves its number a little below); so does a page's first
    // item while the view's top is in the page's top margin.
    constexpr double allowance = 24;
    constexpr double topMargin = 100;
    const auto itemOf = [this](int node) -> const ClauseItem & {
        return *m_tree.nodes.at(node).item;
    };
    // upper_bound needs itemNodes ordered by page, then top, and finds the first item after the
    // view's top plus the allowance. With the top at page 3, 100 points, an item at 3, 120 counts
    // as reached (120 ≤ 124), but one at 3, 130 does not.
    const auto after =
        std::upper_bound(order.begin(), order.end(), std::pair(page, topPoints + allowance),
                         [&itemOf](const std::pair<int, double> &point, int node) {
                             const ClauseItem &item = itemOf(node);
                             return point < std::pair(item.page, double(item.top));
                         });
    // With the top at page 5, 0 points, no item reached on page 5, and its first item at 80
    // points, that item wins (80 ≤ 100) over page 4's last.
    const bool noneOnThisPage = after == order.begin() || itemOf(*(after - 1)).page < page;
    if (noneOnThisPage && after != order.end() && itemOf(*after).page == page &&
        itemOf(*after).top - topPoints <= topMargin)
        return *after;
    // Otherwise the last item at or before the point; -1 while the view is above every item.
    return after == order.begin() ? -1 : *(after - 1);
}

QModelIndex OutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    const QList<int> &children = childrenOf(nodeOf(parent));
    // Only column 0 exists; a row outside the parent's children gives an invalid index.
    if (column != 0 || row < 0 || row >= children.size())
        return {};
    return createIndex(row, 0, quintptr(children.at(row)));
}

QModelIndex OutlineModel::parent(const QModelIndex &child) const
{
    const int node = nodeOf(child);
    // In flat mode every row is top-level; otherwise indexOfNode of a top node's parent, -1,
    // returns an invalid index.
    if (node < 0 || m_mandatoryOnly)
        return {};
    return indexOfNode(m_tree.nodes.at(node).parent);
}

int OutlineModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return int(childrenOf(nodeOf(parent)).size());
}

int OutlineModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant OutlineModel::data(const QModelIndex &index, int role) const
{
    const int node = nodeOf(index);
    if (node < 0)
        return {};
    const OutlineNode &entry = m_tree.nodes.at(node);
    switch (role) {
    case Qt::DisplayRole:
        return entry.title;
    case Qt::ToolTipRole:
        // The titles come from the document: shown as plain text.
        return plainToolTip(entry.title +
                            (entry.mandatory ? QLatin1Char('\n') + mandatoryText : QString()));
    // The mandatory mark as text, beside the icon that DecorationRole gives.
    case Qt::AccessibleDescriptionRole:
        return entry.mandatory ? mandatoryText : QString();
    case Qt::DecorationRole:
        return entry.mandatory ? mandatoryIcon() : QVariant();
    default:
        return {};
    }
}
