/*
 * Runs the side panel of outlines: a tab of clauses shown through OutlineModel in a tree view, and
 * a tab of the PDF's own bookmarks that is present only while the document has some. Both trees
 * are built by background::run and handed back through the mailbox's sender. Generation counters
 * drop a result whose request a later call has overtaken. followView selects the item at the
 * view's top and remembers that place, so a later tree or a switch of mode selects again. Clicking
 * or activating an entry emits itemChosen or documentEntryChosen.
 */
#include "viewer/OutlinePanel.h"

#include "platform/ShownText.h"
#include "viewer/OutlineModel.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// Each document entry keeps its page, from 0, and its top under these roles, where
// chooseDocumentEntry reads them back.
constexpr int entryPageRole = Qt::UserRole;
constexpr int entryTopRole = Qt::UserRole + 1;

QTreeWidgetItem *documentEntryItem(const PdfOutlineEntry &entry)
{
    auto *item = new QTreeWidgetItem;
    const QString title = shownText(entry.title);
    item->setText(0, title);
    // The tool tip adds the page counted from 1; an entry with a negative page has the title
    // alone.
    item->setToolTip(0,
                     plainToolTip(entry.page >= 0
                                      ? QStringLiteral("%1\n第%2页").arg(title).arg(entry.page + 1)
                                      : title));
    item->setData(0, entryPageRole, entry.page);
    item->setData(0, entryTopRole, double(entry.top));
    return item;
}

} // namespace

OutlinePanel::OutlinePanel(QWidget *parent)
    : QWidget(parent), m_tabs(new QTabWidget(this)), m_mandatoryOnly(new QCheckBox(this)),
      m_notice(new QLabel(this)), m_clauseTree(new QTreeView(this)),
      m_model(new OutlineModel(this)), m_documentTree(new QTreeWidget(this)),
      m_documentPage(new QWidget(this))
{
    setObjectName(QStringLiteral("outlinePanel"));
    setAccessibleName(QStringLiteral("目录"));
    m_tabs->setObjectName(QStringLiteral("outlineTabs"));
    m_tabs->setDocumentMode(true);

    auto *clausePage = new QWidget(m_tabs);
    m_mandatoryOnly->setObjectName(QStringLiteral("mandatoryOnly"));
    m_mandatoryOnly->setText(QStringLiteral("只看强制性条文"));
    // Stays disabled until showTree gets a tree with mandatory clauses.
    m_mandatoryOnly->setEnabled(false);
    m_notice->setObjectName(QStringLiteral("outlineNotice"));
    m_notice->setText(QStringLiteral("正在读取条文……"));
    m_notice->setWordWrap(true);
    m_clauseTree->setObjectName(QStringLiteral("clauseTree"));
    m_clauseTree->setAccessibleName(QStringLiteral("条文目录"));
    m_clauseTree->setModel(m_model);
    m_clauseTree->setHeaderHidden(true);
    // Uniform heights spare the view from measuring each of thousands of rows.
    m_clauseTree->setUniformRowHeights(true);
    m_clauseTree->setTextElideMode(Qt::ElideRight);
    m_clauseTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *clauseLayout = new QVBoxLayout(clausePage);
    clauseLayout->setContentsMargins(2, 2, 2, 2);
    clauseLayout->setSpacing(2);
    clauseLayout->addWidget(m_mandatoryOnly);
    clauseLayout->addWidget(m_notice);
    clauseLayout->addWidget(m_clauseTree, 1);

    m_documentTree->setObjectName(QStringLiteral("documentTree"));
    m_documentTree->setAccessibleName(QStringLiteral("文档目录"));
    m_documentTree->setHeaderHidden(true);
    auto *documentLayout = new QVBoxLayout(m_documentPage);
    documentLayout->setContentsMargins(2, 2, 2, 2);
    documentLayout->addWidget(m_documentTree);
    // Built now but kept out of the tabs until setDocumentOutline gets entries.
    m_documentPage->hide();

    m_tabs->addTab(clausePage, QStringLiteral("条文"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);

    // The box drives setMandatoryOnly, which may set the box in turn; its checks there end the
    // round trip.
    connect(m_mandatoryOnly, &QCheckBox::toggled, this, &OutlinePanel::setMandatoryOnly);
    // Clicked and activated both choose, so the keyboard's activation works as well as a click.
    connect(m_clauseTree, &QTreeView::clicked, this, &OutlinePanel::chooseClauseEntry);
    connect(m_clauseTree, &QTreeView::activated, this, &OutlinePanel::chooseClauseEntry);
    connect(m_documentTree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { chooseDocumentEntry(item); });
    connect(m_documentTree, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { chooseDocumentEntry(item); });
}

OutlinePanel::~OutlinePanel() = default;

void OutlinePanel::setIndex(const ClauseIndex &index)
{
    // Each call takes a new generation, so a tree from an earlier call that arrives later is
    // dropped in showTree.
    const quint64 generation = ++m_generation;
    m_notice->setText(QStringLiteral("正在读取条文……"));
    m_notice->show();
    try {
        background::run(
            [this, index, generation, sender = m_mailbox.sender()](const background::CancelFlag &) {
                // The panel is reached only through its mailbox, which
                // closes before the panel goes.
                OutlineTree tree = buildOutlineTree(index);
                sender.post(
                    [this, generation, tree = std::move(tree)] { showTree(generation, tree); });
            },
            "outline");
    } catch (const std::system_error &) {
        // When background::run throws std::system_error, the tree is built right here and shown
        // before setIndex returns.
        showTree(generation, buildOutlineTree(index)); // no thread to be had
    }
}

void OutlinePanel::showTree(quint64 generation, const OutlineTree &tree)
{
    if (generation != m_generation)
        return; // a newer index is on its way
    m_model->setTree(tree);
    const bool empty = tree.nodes.isEmpty();
    // The text is set every time but only shows when the tree is empty.
    m_notice->setText(QStringLiteral("本文档中没有找到条文编号。"));
    m_notice->setVisible(empty);
    m_mandatoryOnly->setEnabled(!tree.mandatoryNodes.isEmpty());
    m_mandatoryOnly->setToolTip(
        tree.mandatoryNodes.isEmpty()
            ? QStringLiteral("本标准的公告中没有列出强制性条文")
            : QStringLiteral("只列出公告中列明的%1条强制性条文").arg(tree.mandatoryNodes.size()));
    // Unchecking emits toggled, which puts the model into the full tree through setMandatoryOnly.
    if (tree.mandatoryNodes.isEmpty())
        m_mandatoryOnly->setChecked(false);
    // setTree leaves the model's mode as it was; this makes it match the box for the new tree.
    m_model->setMandatoryOnly(m_mandatoryOnly->isChecked());
    // The chapters open, their clauses folded.
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_clauseTree->expand(m_model->index(row, 0));
    // A place followed before the tree arrived is selected now.
    const auto [page, top] = m_followed;
    if (page >= 0)
        followView(page, top);
    emit treeReady();
}

void OutlinePanel::setMandatoryOnly(bool only)
{
    if (m_mandatoryOnly->isChecked() != only)
        m_mandatoryOnly->setChecked(only); // comes back here through toggled
    // The nested call from toggled does the work, so the outer call returns here and the reset
    // runs once.
    if (m_model->isMandatoryOnly() == only)
        return;
    m_model->setMandatoryOnly(only);
    // A reset drops what was expanded, so the top level is opened again; the flat list has nothing
    // to open.
    if (!only)
        for (int row = 0; row < m_model->rowCount(); ++row)
            m_clauseTree->expand(m_model->index(row, 0));
    const auto [page, top] = m_followed;
    if (page >= 0)
        followView(page, top);
}

void OutlinePanel::setDocumentOutline(const QList<PdfOutlineEntry> &entries)
{
    m_documentTree->clear();
    QList<QTreeWidgetItem *> parents; // the last entry of each depth
    for (const PdfOutlineEntry &entry : entries) {
        QTreeWidgetItem *item = documentEntryItem(entry);
        // A depth of more than one past the last is clamped, so depths 0, 2 put the second entry
        // under the first.
        const int depth = std::min(entry.depth, int(parents.size()));
        parents.resize(depth);
        if (depth == 0)
            m_documentTree->addTopLevelItem(item);
        else
            parents.last()->addChild(item);
        parents.append(item);
    }
    const int at = m_tabs->indexOf(m_documentPage);
    // With no entries the tab is taken out of the tabs, and the cleared tree goes with it.
    if (entries.isEmpty()) {
        if (at >= 0)
            m_tabs->removeTab(at);
        return;
    }
    // Put first and made current, so a document with bookmarks opens on them.
    if (at < 0)
        m_tabs->insertTab(0, m_documentPage, QStringLiteral("文档目录"));
    m_tabs->setCurrentWidget(m_documentPage);
    for (int row = 0; row < m_documentTree->topLevelItemCount(); ++row)
        m_documentTree->topLevelItem(row)->setExpanded(true);
}

void OutlinePanel::readDocumentOutline(SharedDocumentSource document)
{
    // A null or empty source returns before the generation moves on, so a read started earlier can
    // still post its entries.
    if (!document || document->byteCount() == 0)
        return;
    const quint64 generation = ++m_outlineGeneration;
    try {
        background::run(
            [this, document, generation,
             sender = m_mailbox.sender()](const background::CancelFlag &flag) {
                QList<PdfOutlineEntry> entries;
                try {
                    // A PdfError from opening the document or reading its outline ends the task
                    // with nothing posted.
                    entries = PdfDocument::fromSource(document).outline();
                } catch (const PdfError &) {
                    return; // no outline to offer
                }
                // A cancelled read or an empty outline posts nothing, so setDocumentOutline is not
                // called.
                if (!flag.isCancelled() && !entries.isEmpty())
                    sender.post([this, generation, entries] {
                        // Only the latest read may fill the tab.
                        if (generation == m_outlineGeneration)
                            setDocumentOutline(entries);
                    });
            },
            "document outline");
    } catch (const std::system_error &) {
        // no thread to be had: the standard's outline is there all the same
    }
}

void OutlinePanel::followView(int page, double topPoints)
{
    // Remembered before any tree exists, so showTree and setMandatoryOnly can select again.
    m_followed = {page, topPoints};
    selectNode(m_model->nodeAtPoint(page, topPoints));
}

void OutlinePanel::selectItem(const ClauseItem &item)
{
    // A linear scan by equal ClauseItem; with no match the selection stays as it is.
    for (const int node : m_model->tree().itemNodes) {
        if (m_model->tree().nodes.at(node).item == item) {
            selectNode(node);
            return;
        }
    }
}

// Selected and scrolled into view, without the click that would go there;
// in the flat list only a mandatory clause has an entry.
void OutlinePanel::selectNode(int node)
{
    const QModelIndex index = m_model->indexOfNode(node);
    if (!index.isValid()) {
        // A node not shown, -1 or a non-mandatory clause in the flat list, leaves nothing
        // selected.
        m_clauseTree->clearSelection();
        return;
    }
    // Already current: nothing is done, so the view does not scroll away from where the user left
    // it.
    if (index == m_clauseTree->currentIndex())
        return;
    m_clauseTree->setCurrentIndex(index);
    m_clauseTree->scrollTo(index);
}

void OutlinePanel::chooseClauseEntry(const QModelIndex &index)
{
    const int node = m_model->nodeOf(index);
    if (node < 0)
        return;
    const OutlineNode &entry = m_model->tree().nodes.at(node);
    // The commentary's branch has no item, so choosing it emits nothing.
    if (entry.item)
        emit itemChosen(*entry.item);
}

void OutlinePanel::chooseDocumentEntry(QTreeWidgetItem *entry)
{
    // A null entry or a negative page emits nothing.
    const int page = entry ? entry->data(0, entryPageRole).toInt() : -1;
    if (page >= 0)
        emit documentEntryChosen(page, entry->data(0, entryTopRole).toDouble());
}
