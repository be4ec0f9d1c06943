#include "tree/CatalogueSearchRunner.h"

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueError.h"
#include "catalogue/Database.h"
#include "catalogue/TreeProvider.h"
#include "tree/TreeCatalogue.h"

#include <QScopeGuard>

namespace
{

FullTextResults search(TreeProvider &trees, const FullTextSearch &request)
{
    return readFullTextResults(trees, request.condition);
}

CatalogueResults search(TreeProvider &trees, const CatalogueSearch &request)
{
    return readCatalogueResults(trees, request.condition);
}

// Runs on the search's own connection; a failure becomes its message.
// Cancelling the work interrupts the statement that runs, or the first one
// when it is cancelled already.
template <typename Search>
std::variant<FullTextResults, CatalogueResults, QString>
searchOn(Database *connection, const Search &request, const background::CancelFlag &cancelled)
{
    try {
        if (!connection)
            throw DatabaseError("Error executing SQL", QStringLiteral("cannot open the catalogue"));
        TreeProvider trees(connection);
        cancelled.onCancel([&trees] { trees.interrupt(); });
        // Taken back before the provider goes, whatever happens.
        const auto unhook = qScopeGuard([&cancelled] { cancelled.onCancel(nullptr); });
        return search(trees, request);
    } catch (const std::exception &error) {
        return catalogueErrorMessage(error);
    }
}

} // namespace

CatalogueSearchRunner::CatalogueSearchRunner(QObject *parent)
    : CatalogueSearchRunner(*treeCatalogue().connection(), parent)
{
}

CatalogueSearchRunner::CatalogueSearchRunner(const Database &catalogue, QObject *parent)
    : QObject(parent), m_catalogue(&catalogue)
{
}

CatalogueSearchRunner::~CatalogueSearchRunner()
{
    cancel();
}

void CatalogueSearchRunner::start(const FullTextSearch &search)
{
    startSearch(search);
}

void CatalogueSearchRunner::start(const CatalogueSearch &search)
{
    startSearch(search);
}

// The connection is opened here, so that the window's own may close while
// the search runs. The outcome reaches the runner through its mailbox, so
// never once the runner is gone.
template <typename Search> void CatalogueSearchRunner::startSearch(const Search &request)
{
    cancel();
    const quint64 number = ++m_search;
    std::shared_ptr<Database> connection = m_catalogue->openSibling();
    m_running = background::run(
        [connection, request = Search(request), number, mailbox = m_mailbox.sender(),
         runner = this](const background::CancelFlag &cancelled) mutable {
            Outcome outcome = searchOn(connection.get(), request, cancelled);
            connection.reset();
            if (cancelled.isCancelled())
                return;
            mailbox.post([runner, number, outcome = std::move(outcome)] {
                runner->finish(number, outcome);
            });
        },
        "catalogue search");
}

void CatalogueSearchRunner::finish(quint64 search, const Outcome &outcome)
{
    if (!m_running || search != m_search)
        return; // abandoned after the work posted
    m_running.reset();
    if (const auto *fullText = std::get_if<FullTextResults>(&outcome))
        emit fullTextFinished(*fullText);
    else if (const auto *catalogue = std::get_if<CatalogueResults>(&outcome))
        emit catalogueFinished(*catalogue);
    else
        emit failed(std::get<QString>(outcome));
}

void CatalogueSearchRunner::cancel()
{
    if (!m_running)
        return;
    m_running->cancel();
    m_running.reset();
}

bool CatalogueSearchRunner::isRunning() const
{
    return m_running.has_value();
}
