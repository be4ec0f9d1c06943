/*
 * Gathers, for the page-hit nodes of a result tree, the text around the searched words on each
 * page and puts it on those nodes. load copies each node's book, page and keywords into requests,
 * reads them on a background task over a connection of its own, and posts the contexts back in
 * request order. m_generation and the cancel flags in m_running tie each run to the nodes it was
 * started for, so after forget() an earlier run either stops or is ignored when it reports.
 */
#include "tree/HitContexts.h"

#include "catalogue/Database.h"
#include "catalogue/WordMatch.h"
#include "platform/Blanks.h"
#include "tree/TreeTab.h"

#include <QTreeWidgetItem>

namespace
{

struct PageRequest {
    qint32 bookID = 0;
    qint32 page = 0;
    QString keywords;
};

// The page's text, or nothing when the catalogue has none; the keys are
// integers written in decimal, no user text reaches the SQL.
QString pageText(Database &connection, const PageRequest &request)
{
    const auto table = connection.query(
        QStringLiteral("select Content from BookContent where BookID=%1 and Page=%2")
            .arg(request.bookID)
            .arg(request.page));
    // An empty string here makes showContext leave the node as it is.
    return table->rowCount() > 0 ? table->string(0) : QString();
}

QList<QString> readContexts(Database *connection, const QList<PageRequest> &requests,
                            const background::CancelFlag &cancelled)
{
    QList<QString> contexts;
    for (const PageRequest &request : requests) {
        // A cancelled run yields an empty list, so load posts nothing for it.
        if (cancelled.isCancelled())
            return {};
        QString context;
        try {
            if (connection)
                context =
                    hitContext(pageText(*connection, request), splitAtBlanks(request.keywords));
        } catch (const DatabaseError &) {
            // A page the catalogue cannot give shows no context.
        }
        // One entry per request, empty on failure or without a connection, keeps entry i matching
        // pageHits.at(i) in load.
        contexts.append(context);
    }
    return contexts;
}

void showContext(QTreeWidgetItem *node, const QString &context)
{
    if (context.isEmpty())
        return;
    node->setToolTip(0, context);
    node->setData(0, Qt::AccessibleDescriptionRole, context);
    // The words themselves stand in the entry too, so that a glance down
    // the list tells the pages apart.
    node->setText(0, node->text(0) + QStringLiteral("　") + context.simplified());
}

} // namespace

HitContexts::HitContexts(QObject *parent) : QObject(parent) {}

HitContexts::~HitContexts()
{
    forget();
}

void HitContexts::load(const Database &catalogue, const QList<QTreeWidgetItem *> &pageHits)
{
    QList<PageRequest> requests;
    for (const QTreeWidgetItem *node : pageHits) {
        const TreeNodeData *data = nodeData(node);
        requests.append({data->BookID, data->PgBegin, data->Keywords});
    }
    if (requests.isEmpty())
        return;
    // The sibling connection is opened here and handed to the worker, which releases it as soon as
    // the pages are read, before anything is posted.
    std::shared_ptr<Database> connection = catalogue.openSibling();
    const quint64 generation = m_generation;
    m_running.append(background::run(
        [connection, requests, pageHits, generation, mailbox = m_mailbox.sender(),
         self = this](const background::CancelFlag &cancelled) mutable {
            const QList<QString> contexts = readContexts(connection.get(), requests, cancelled);
            connection.reset();
            if (cancelled.isCancelled())
                return;
            mailbox.post([self, generation, pageHits, contexts] {
                // forget() raises m_generation, so contexts from a run started before it are
                // dropped here.
                if (generation != self->m_generation)
                    return;
                for (qsizetype i = 0; i < contexts.size(); ++i)
                    showContext(pageHits.at(i), contexts.at(i));
            });
        },
        "hit contexts"));
}

void HitContexts::forget()
{
    ++m_generation;
    for (background::CancelFlag &work : m_running)
        work.cancel();
    m_running.clear();
}

QList<QTreeWidgetItem *> pageHitNodes(const QList<QTreeWidgetItem *> &nodes)
{
    QList<QTreeWidgetItem *> hits;
    // Depth first: a node comes before its descendants, and nodes without a record, such as
    // placeholders, are skipped but still searched below.
    for (QTreeWidgetItem *node : nodes) {
        const TreeNodeData *data = nodeData(node);
        if (data && data->TreeNodeTypeID == NodeType::PageHit)
            hits.append(node);
        QList<QTreeWidgetItem *> children;
        for (int i = 0; i < node->childCount(); ++i)
            children.append(node->child(i));
        hits += pageHitNodes(children);
    }
    return hits;
}
