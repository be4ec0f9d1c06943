// The standard's outline (目录) as the panel beside the page shows it, made
// from the clause index: chapters, their sections and the sections'
// clauses, each as its number and first words; a table or figure under the
// section its number names; the appendices with their clauses; the
// commentary (条文说明) as a branch of its own. A mandatory clause carries a
// mark. The model answers the view lazily, so a standard of thousands of
// clauses costs one pass over its index to show.
#pragma once

#include "pdf/ClauseIndex.h"

#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <optional>

struct OutlineNode {
    std::optional<ClauseItem> item; // none for the commentary's branch
    QString title;                  // "4.1.3 混凝土强度设计值可按表4.1.3采用。"
    bool mandatory = false;
    int parent = -1; // node index, -1 at the top
    QList<int> children;
};

struct OutlineTree {
    QList<OutlineNode> nodes;
    QList<int> roots;
    QList<int> itemNodes;      // the nodes of items, in the order of the text
    QList<int> mandatoryNodes; // the mandatory clauses' nodes, in that order
};

// The tree of an index. The commentary's branch comes last.
OutlineTree buildOutlineTree(const ClauseIndex &index);

// The words an item's entry shows after its number: the rest of its first
// printed line, cut short.
QString outlineTitle(const ClauseIndex &index, const ClauseItem &item);

class OutlineModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit OutlineModel(QObject *parent = nullptr);

    void setTree(OutlineTree tree);
    const OutlineTree &tree() const { return m_tree; }
    // Only the mandatory clauses, as a flat list in the order of the text.
    void setMandatoryOnly(bool only);
    bool isMandatoryOnly() const { return m_mandatoryOnly; }

    // The node an index shows (-1 for none), and the index of a node (an
    // invalid one when the node is not shown, as in the flat list).
    int nodeOf(const QModelIndex &index) const;
    QModelIndex indexOfNode(int node) const;
    // The item whose text holds the view's top: the last one that begins at
    // or above that point of that page (index from 0); -1 before the first.
    int nodeAtPoint(int page, double topPoints) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    const QList<int> &childrenOf(int node) const;

    OutlineTree m_tree;
    bool m_mandatoryOnly = false;
};
