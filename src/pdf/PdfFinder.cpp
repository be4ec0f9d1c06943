/*
 * Runs finds over a document's page text on one detached worker thread, which opens its own
 * document from the bytes and keeps each page's text once read, so later finds and read-ahead
 * reuse it. find, readAhead and cancel only set the single pending job and wanted id under the
 * shared mutex and wake the worker. The worker reports page text, progress and results back to the
 * GUI thread through queued calls. A GUI-thread timer gives up a page whose reading runs past the
 * time limit, and that page then counts as having no text.
 */
#include "PdfFinder.h"

#include "PdfDocument.h"

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// All fields are guarded by the mutex; the finder, its watchdog lambda and the worker each hold
// the shared_ptr, so the state outlives the finder while the worker finishes.
struct PdfFinder::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    // At most one job waits; a newer find replaces one the worker has not taken yet.
    std::optional<std::pair<QString, quint64>> pending; // text and id
    quint64 wantedId = 0;                               // the find that is still wanted; 0 none
    // Points into readPage's stack and is set only while a page is read, so anything that aborts
    // it must hold the mutex.
    PdfCookie *cookie = nullptr;                        // of the page being read
    std::chrono::steady_clock::time_point readingSince;
    bool timedOut = false; // the page being read took too long and was given up
    bool stopped = false;
    PdfFinder *receiver = nullptr;

    template <typename Deliver> void post(Deliver deliver)
    {
        // The destructor clears receiver under this same mutex, so no call is queued once
        // destruction has begun; Qt drops an already queued call whose context object is gone.
        const std::lock_guard lock(mutex);
        if (PdfFinder *finder = receiver)
            QMetaObject::invokeMethod(
                finder, [finder, deliver = std::move(deliver)] { deliver(finder); },
                Qt::QueuedConnection);
    }

    bool isWanted(quint64 id)
    {
        const std::lock_guard lock(mutex);
        // Read-ahead runs with id 0, so it goes on only while no find is wanted; a new find or
        // cancel stops it at the next page.
        return !stopped && wantedId == id;
    }
};

namespace
{

using Shared = PdfFinder::Shared;

constexpr std::chrono::seconds pageTimeLimit(4);

// Reads one page's text, abortable through the shared cookie slot.
std::optional<QString> readPage(Shared &shared, const PdfDocument &document, int page)
{
    PdfCookie cookie;
    {
        const std::lock_guard lock(shared.mutex);
        if (shared.stopped)
            return std::nullopt;
        // Published so the watchdog, cancel and the destructor can abort this read.
        shared.cookie = &cookie;
        shared.readingSince = std::chrono::steady_clock::now();
        // Cleared per page, so an earlier page's timeout does not count for this one.
        shared.timedOut = false;
    }
    std::optional<QString> text;
    try {
        text = document.textPage(page, &cookie).text;
    } catch (const PdfAborted &) {
    } catch (const PdfError &) {
        text = QString(); // a page whose text cannot be read has none
    }
    const std::lock_guard lock(shared.mutex);
    // Cleared before the cookie on the stack is destroyed, so no other thread aborts a dead
    // cookie.
    shared.cookie = nullptr;
    // An abort from cancel or a newer find gives nullopt, leaving the page unread for later; a
    // timeout gives empty text, which is cached and never retried.
    if (!text && shared.timedOut)
        text = QString(); // a pathological page: found as having no text
    return text;
}

void runFind(Shared &shared, const PdfDocument &document,
             std::vector<std::optional<QString>> &texts, const QString &needle, quint64 id)
{
    // A page appears once per hit: three hits on page 5 add 5, 5, 5.
    QList<int> hitPages;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    const int count = int(texts.size());
    for (int page = 0; page < count; ++page) {
        if (!shared.isWanted(id))
            return;
        if (!texts[page]) {
            texts[page] = readPage(shared, document, page);
            if (!texts[page])
                return; // aborted
            shared.post([page, text = *texts[page]](PdfFinder *finder) {
                emit finder->pageTextRead(page, text);
            });
        }
        for (qsizetype i = 0, n = findInText(*texts[page], needle).size(); i < n; ++i)
            hitPages.append(page);
        // Progress goes out at most about every 50 ms, and only for a real find, not for
        // read-ahead.
        if (!needle.isEmpty() && sinceProgress.elapsed() >= 50) {
            sinceProgress.restart();
            shared.post([id, done = page + 1, count](PdfFinder *finder) {
                emit finder->progress(id, done, count);
            });
        }
    }
    if (needle.isEmpty())
        return; // reading ahead only
    // The final progress reports all pages done before the result.
    shared.post([id, needle, hitPages, count](PdfFinder *finder) {
        emit finder->progress(id, count, count);
        emit finder->finished(id, needle, hitPages);
    });
}

void runWorker(const std::shared_ptr<Shared> &shared, const QByteArray &bytes, int pageCount)
{
    std::optional<PdfDocument> document;
    try {
        document.emplace(PdfDocument::fromData(bytes));
    } catch (const PdfError &) {
        // With no document, texts stays empty and each find is answered with no hits.
        pageCount = 0; // finds report no hit
    }
    // Lives as long as the worker, so each page is read at most once by this thread.
    std::vector<std::optional<QString>> texts(size_t(std::max(pageCount, 0)));
    for (;;) {
        std::pair<QString, quint64> job;
        {
            std::unique_lock lock(shared->mutex);
            // The predicate guards against spurious wakeups and also catches a job queued before
            // the worker started waiting.
            shared->wake.wait(lock, [&] { return shared->stopped || shared->pending; });
            if (shared->stopped)
                return;
            job = *shared->pending;
            shared->pending.reset();
        }
        if (document)
            runFind(*shared, *document, texts, job.first, job.second);
        else
            shared->post(
                [job](PdfFinder *finder) { emit finder->finished(job.second, job.first, {}); });
    }
}

} // namespace

PdfFinder::PdfFinder(const QByteArray &document, int pageCount, QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->receiver = this;
    // The thread is detached and holds its own shared_ptr copy, so it is never joined.
    std::thread(runWorker, m_shared, document, pageCount).detach();
    // A page whose text takes this long is a pathological one (a
    // decompression bomb, say): it is given up so that the find goes on.
    auto *watchdog = new QTimer(this);
    connect(watchdog, &QTimer::timeout, this, [shared = m_shared] {
        const std::lock_guard lock(shared->mutex);
        if (shared->cookie &&
            std::chrono::steady_clock::now() - shared->readingSince > pageTimeLimit) {
            shared->timedOut = true;
            shared->cookie->abort();
        }
    });
    // Checked every 500 ms, so a page is given up between 4 and 4.5 seconds after its reading
    // began.
    watchdog->start(500);
}

PdfFinder::~PdfFinder()
{
    // Does not wait for the worker: it sees stopped at its next page or wait and ends by itself.
    const std::lock_guard lock(m_shared->mutex);
    m_shared->stopped = true;
    m_shared->receiver = nullptr;
    if (m_shared->cookie)
        m_shared->cookie->abort();
    m_shared->wake.notify_all();
}

void PdfFinder::find(const QString &text, quint64 id)
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->pending = {text, id};
    // wantedId is set along with pending, so a find already running sees at its next page that it
    // is no longer wanted.
    m_shared->wantedId = id;
    m_shared->wake.notify_all();
}

void PdfFinder::readAhead()
{
    const std::lock_guard lock(m_shared->mutex);
    // Read-ahead never replaces a waiting or wanted find.
    if (m_shared->pending || m_shared->wantedId != 0)
        return; // a find reads the pages anyway
    m_shared->pending = {QString(), 0};
    m_shared->wake.notify_all();
}

void PdfFinder::cancel()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->pending.reset();
    m_shared->wantedId = 0;
    // The aborted page stays unread; runFind returns without caching it.
    if (m_shared->cookie)
        m_shared->cookie->abort();
}
