/*
 * Finds, on a background task, the first page on which each catalogue standard cites a target
 * edition. start opens up to one sibling connection per parallel part, cuts the content table's
 * rowid range into kParts spans, and for each span runs the full-text search and reads the pages
 * found for citations meaning the target; each span's first pages are posted back to arrived.
 * m_scan numbers each start so that posts from an abandoned scan are dropped, and m_running holds
 * the cancel flag while a scan is live; finishing or failing clears it. Progress counts spans, and
 * the scan is done at kParts.
 */
#include "viewer/CitingScan.h"

#include "catalogue/CatalogueError.h"
#include "catalogue/Database.h"
#include "catalogue/TreeProvider.h"
#include "pdf/StandardCitations.h"

#include <QScopeGuard>
#include <atomic>
#include <memory>
#include <vector>

namespace
{

using Connections = std::vector<std::shared_ptr<Database>>;

// The first page of each standard of `pages` that cites the target.
QHash<qint32, int> citingPages(const QList<PageText> &pages, const CitingTarget &target,
                               const QHash<qint32, QString> &numbers)
{
    // Book ID to the lowest page found citing the target in these pages.
    QHash<qint32, int> first;
    for (const PageText &page : pages) {
        // The target's own pages never count as citing it.
        if (page.BookID == target.id)
            continue;
        const auto known = first.constFind(page.BookID);
        // Pages are not assumed to come in order; one no earlier than a page already found need
        // not be read.
        if (known != first.constEnd() && *known <= page.Page)
            continue;
        for (const StandardCitation &citation :
             findStandardCitations(page.Content, numbers.value(page.BookID)))
            if (target.isMeantBy(citation.number)) {
                first.insert(page.BookID, page.Page);
                break;
            }
    }
    return first;
}

// The rowids from `lowest` to `highest` in kParts spans; the last ends at
// `highest`. Computed unsigned, where any span fits.
std::pair<qint64, qint64> partBounds(qint64 lowest, qint64 highest, qint64 part)
{
    // With lowest 1 and highest 33: span 32, step 2; part 0 is 1..3, part 1 is 4..5, part 15 is
    // 32..33, so the parts meet without overlap. With a span under 16 the step is 0 and parts 1 to
    // 14 come out empty (from above upTo).
    const quint64 span = quint64(highest) - quint64(lowest);
    const quint64 step = span / quint64(CitingScan::kParts);
    const qint64 from = part == 0 ? lowest : qint64(quint64(lowest) + step * quint64(part) + 1);
    const qint64 upTo = part == CitingScan::kParts - 1
                            ? highest
                            : qint64(quint64(lowest) + step * quint64(part + 1));
    return {from, upTo};
}

} // namespace

CitingScan::CitingScan(QObject *parent) : QObject(parent) {}

CitingScan::~CitingScan()
{
    // A scan still running is cancelled so its posts are dropped.
    cancel();
}

void CitingScan::cancel()
{
    if (m_running)
        m_running->cancel();
    // Reset even when nothing ran, so isRunning turns false at once and arrived ignores whatever
    // the task still posts.
    m_running.reset();
}

void CitingScan::start(const Database &catalogue, const CitingTarget &target,
                       const QHash<qint32, QString> &numbers)
{
    cancel();
    // Posts carry this number; arrived and the failure callback drop any tagged with an older one.
    const quint64 scan = ++m_scan;
    m_partsDone = 0;
    Connections connections;
    // At least one connection is tried; a sibling that fails to open is left out, and with none
    // the task reports a failure.
    for (int i = 0; i < std::max(1, background::parallelParts()); ++i)
        if (std::unique_ptr<Database> sibling = catalogue.openSibling())
            connections.push_back(std::move(sibling));
    const FullTextSearch search = citingPagesSearch(target.number);
    m_running = background::run(
        [connections, search, target, numbers, scan, sender = m_mailbox.sender(),
         self = this](const background::CancelFlag &cancelled) {
            // Cancelling interrupts every connection so a query in progress stops; the guard below
            // removes this hook however the task body ends.
            cancelled.onCancel([connections] {
                for (const auto &connection : connections)
                    connection->interrupt();
            });
            const auto unhook = qScopeGuard([&cancelled] { cancelled.onCancel(nullptr); });
            try {
                // No connection or an empty search condition is reported through failed like any
                // other catalogue error.
                if (connections.empty() || search.condition.isEmpty())
                    throw DatabaseError("Error executing SQL",
                                        QStringLiteral("cannot open the catalogue"));
                // Without a rowid range the table counts as empty, and all parts are reported done
                // in one post below.
                const auto rowids = TreeProvider(connections.front().get()).contentRowids();
                std::atomic<size_t> nextConnection{0};
                if (rowids)
                    background::parallelFor(
                        kParts, int(connections.size()), [&](qint64 begin, qint64 end) {
                            // Each call of the body takes the next connection by the atomic
                            // counter, so concurrent calls do not share one.
                            TreeProvider pages(connections.at(nextConnection++).get());
                            pages.setSplitThreshold(0);
                            // Cancellation is checked between parts, beside the interrupt that
                            // stops a part's query.
                            for (qint64 part = begin; part < end && !cancelled.isCancelled();
                                 ++part) {
                                const auto [from, upTo] =
                                    partBounds(rowids->first, rowids->second, part);
                                const QHash<qint32, int> first =
                                    citingPages(pages.searchContentTexts(TreeProvider::withinRowids(
                                                    search.condition, from, upTo)),
                                                target, numbers);
                                // Each part reports as soon as it is read, counting as one of
                                // kParts.
                                sender.post([self, scan, first] { self->arrived(scan, first, 1); });
                            }
                        });
                if (!rowids)
                    sender.post([self, scan] { self->arrived(scan, {}, kParts); });
            } catch (const std::exception &error) {
                // Errors that come with a cancel, such as an interrupted query, are not reported.
                if (cancelled.isCancelled())
                    return;
                sender.post([self, scan, message = catalogueErrorMessage(error)] {
                    // A failure is dropped if this scan was replaced or cancelled first.
                    if (scan != self->m_scan || !self->m_running)
                        return;
                    self->m_running.reset();
                    emit self->failed(message);
                });
            }
        },
        "citing standards");
}

void CitingScan::arrived(quint64 scan, const QHash<qint32, int> &firstPages, int parts)
{
    // Posts from a replaced or cancelled scan are dropped.
    if (scan != m_scan || !m_running)
        return;
    // found is emitted before progress, so the listener's redraw on progress already includes the
    // new standards.
    for (auto it = firstPages.constBegin(); it != firstPages.constEnd(); ++it)
        emit found(it.key(), it.value());
    m_partsDone += parts; // an empty table is done at once
    emit progress(m_partsDone, kParts);
    // Compared with >= because the empty-table post adds all kParts at once.
    if (m_partsDone >= kParts) {
        m_running.reset();
        emit finished();
    }
}
