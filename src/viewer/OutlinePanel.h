// The outline panel (目录) beside the page of a viewer tab: the standard's
// outline made from its clause index, with a check box that lists only the
// mandatory clauses; and, when the document has an outline of its own
// (bookmarks), that outline on a second page of the panel, shown first.
// A click on an entry asks for the item; as the view moves, the entry of the
// item at the view's top is selected, without asking for anything.
#pragma once

#include "pdf/ClauseIndex.h"
#include "pdf/PdfDocument.h"
#include "platform/Background.h"
#include "viewer/OutlineModel.h"

#include <QWidget>

class OutlineModel;
class QCheckBox;
class QLabel;
class QTabWidget;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

class OutlinePanel : public QWidget
{
    Q_OBJECT
public:
    explicit OutlinePanel(QWidget *parent = nullptr);
    ~OutlinePanel() override;

    // The standard's index: the tree is made from it on a worker and shown
    // when ready (treeReady).
    void setIndex(const ClauseIndex &index);
    // The document's own outline; a non-empty one becomes the page shown.
    void setDocumentOutline(const QList<PdfOutlineEntry> &entries);
    // Reads the document's own outline on a worker, then shows it.
    void readDocumentOutline(SharedDocumentSource document);
    // Selects the entry of the item at that point of the view (page index
    // from 0, points below the page's top).
    void followView(int page, double topPoints);
    void setMandatoryOnly(bool only);
    // Selects the entry of that item (one just gone to).
    void selectItem(const ClauseItem &item);

    OutlineModel *model() const { return m_model; }
    QTabWidget *tabs() const { return m_tabs; }
    QTreeView *clauseTree() const { return m_clauseTree; }
    QTreeWidget *documentTree() const { return m_documentTree; }
    QCheckBox *mandatoryFilter() const { return m_mandatoryOnly; }

signals:
    void treeReady();
    // A click (or Enter) on an entry of the standard's outline.
    void itemChosen(const ClauseItem &item);
    // A click (or Enter) on an entry of the document's outline.
    void documentEntryChosen(int page, double topPoints);

private:
    void showTree(quint64 generation, const OutlineTree &tree);
    void chooseClauseEntry(const QModelIndex &index);
    void chooseDocumentEntry(QTreeWidgetItem *entry);
    void selectNode(int node);

    QTabWidget *m_tabs;
    QCheckBox *m_mandatoryOnly;
    QLabel *m_notice;
    QTreeView *m_clauseTree;
    OutlineModel *m_model;
    QTreeWidget *m_documentTree;
    QWidget *m_documentPage;
    quint64 m_generation = 0;
    quint64 m_outlineGeneration = 0;
    std::pair<int, double> m_followed{-1, 0};
    background::Mailbox m_mailbox{this};
};
