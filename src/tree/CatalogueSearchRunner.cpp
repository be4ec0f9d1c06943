#include "tree/CatalogueSearchRunner.h"

#include "catalogue/Catalogue.h"
#include "catalogue/Database.h"
#include "catalogue/TreeProvider.h"
#include "tree/TreeCatalogue.h"

#include <QScopeGuard>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{

// The workers that run, abandoned ones included. The process waits for them
// when its static objects are destroyed (this one is made at the first
// search, after the catalogue object), so that no worker still runs
// catalogue code while the process ends.
class WorkerCount
{
public:
    ~WorkerCount() { waitForNone(std::chrono::hours(24)); }

    void started()
    {
        const std::lock_guard lock(m_mutex);
        ++m_running;
    }
    void ended()
    {
        const std::lock_guard lock(m_mutex);
        --m_running;
        m_ended.notify_all();
    }
    int running()
    {
        const std::lock_guard lock(m_mutex);
        return m_running;
    }
    bool waitForNone(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        return m_ended.wait_for(lock, timeout, [this] { return m_running == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    int m_running = 0;
};

WorkerCount &workers()
{
    static WorkerCount count;
    return count;
}

QString messageOf(const std::exception &error)
{
    QString message = QString::fromUtf8(error.what());
    if (const auto *catalogueError = dynamic_cast<const DatabaseError *>(&error))
        if (!catalogueError->detail().isEmpty())
            message += QStringLiteral(": ") + catalogueError->detail();
    return message;
}

FullTextResults search(TreeProvider &trees, const FullTextSearch &request)
{
    return readFullTextResults(trees, request.condition);
}

CatalogueResults search(TreeProvider &trees, const CatalogueSearch &request)
{
    return readCatalogueResults(trees, request.condition);
}

} // namespace

// What the runner and its worker share. The owner is cleared, under the
// lock, when the search is abandoned; the worker posts its outcome only
// while it is set, so it never reaches a runner that is gone.
struct CatalogueSearchRunner::Job {
    std::mutex mutex;
    CatalogueSearchRunner *owner = nullptr;
    TreeProvider *trees = nullptr; // the worker's, while it searches

    // The worker's provider becomes reachable for abandon(), or (null) stops
    // being so; false when the search is already abandoned.
    bool lend(TreeProvider *provider)
    {
        const std::lock_guard lock(mutex);
        trees = provider;
        return owner != nullptr;
    }
    // No outcome is wanted any more; the running statement stops soon.
    void abandon()
    {
        const std::lock_guard lock(mutex);
        owner = nullptr;
        if (trees)
            trees->interrupt();
    }
};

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

template <typename Search> void CatalogueSearchRunner::startSearch(const Search &request)
{
    cancel();
    auto job = std::make_shared<Job>();
    job->owner = this;
    m_job = job;

    std::shared_ptr<Database> connection = m_catalogue->openSibling();
    workers().started();
    std::thread([job, connection, request = Search(request)]() mutable {
        Outcome outcome;
        try {
            if (!connection)
                throw DatabaseError("Error executing SQL",
                                    QStringLiteral("cannot open the catalogue"));
            TreeProvider trees(connection.get());
            // Taken back before the provider goes, whatever happens.
            const auto takenBack = qScopeGuard([&job] { job->lend(nullptr); });
            if (job->lend(&trees))
                outcome = search(trees, request);
        } catch (const std::exception &error) {
            outcome = messageOf(error);
        }
        connection.reset();
        request = {};
        deliver(job, std::move(outcome));
        job.reset();
        workers().ended();
    }).detach();
}

// On the worker thread. The runner is reached only while the job's owner is
// set, which abandoning clears under the same lock.
void CatalogueSearchRunner::deliver(const std::shared_ptr<Job> &job, Outcome outcome)
{
    const std::lock_guard lock(job->mutex);
    CatalogueSearchRunner *runner = job->owner;
    if (!runner)
        return;
    // A posted call is dropped when its receiver is destroyed before it runs.
    QMetaObject::invokeMethod(
        runner, [runner, job, outcome = std::move(outcome)] { runner->finish(job, outcome); },
        Qt::QueuedConnection);
}

void CatalogueSearchRunner::finish(const std::shared_ptr<Job> &job, const Outcome &outcome)
{
    if (m_job != job)
        return; // abandoned after the worker posted
    m_job.reset();
    if (const auto *fullText = std::get_if<FullTextResults>(&outcome))
        emit fullTextFinished(*fullText);
    else if (const auto *catalogue = std::get_if<CatalogueResults>(&outcome))
        emit catalogueFinished(*catalogue);
    else
        emit failed(std::get<QString>(outcome));
}

void CatalogueSearchRunner::cancel()
{
    if (!m_job)
        return;
    m_job->abandon();
    m_job.reset();
}

bool CatalogueSearchRunner::isRunning() const
{
    return m_job != nullptr;
}

int CatalogueSearchRunner::runningWorkers()
{
    return workers().running();
}

bool CatalogueSearchRunner::waitForWorkers(int timeoutMs)
{
    return workers().waitForNone(std::chrono::milliseconds(timeoutMs));
}
