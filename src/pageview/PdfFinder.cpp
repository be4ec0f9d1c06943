#include "pageview/PdfFinder.h"

#include "pdf/PdfDocument.h"

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct PdfFinder::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    QByteArray bytes;                          // each worker opens its own document on them
    std::vector<std::optional<QString>> texts; // every page's text, once read
    struct Job {
        QString text;
        quint64 id = 0;
    };
    std::optional<Job> pending;
    quint64 wantedId = 0; // the find that is still wanted; 0 none

    // The page the worker reads now, and since when.
    PdfCookie *cookie = nullptr;
    int readingPage = -1;
    std::chrono::steady_clock::time_point readingSince;
    std::optional<Job> current; // the find it reads for
    int generation = 0;         // of the worker that is wanted; a stuck one ends when it returns

    bool stopped = false;
    PdfFinder *receiver = nullptr;

    template <typename Deliver> void post(Deliver deliver)
    {
        const std::lock_guard lock(mutex);
        if (PdfFinder *finder = receiver)
            QMetaObject::invokeMethod(
                finder, [finder, deliver = std::move(deliver)] { deliver(finder); },
                Qt::QueuedConnection);
    }
};

namespace
{

using Shared = PdfFinder::Shared;

// A page whose text takes this long is a pathological one (a decompression
// bomb, say): it counts as a page without text, and a new worker goes on
// with the find while the stuck one finishes (or aborts) on its own.
constexpr std::chrono::seconds pageTimeLimit(4);

void runWorker(const std::shared_ptr<Shared> &shared, int generation);

// The text of `page`, read by this worker if nobody has yet; nullopt when
// the worker is no longer wanted (stopped, or replaced while stuck).
std::optional<QString> pageText(Shared &shared, const PdfDocument &document, int page,
                                int generation)
{
    PdfCookie cookie;
    {
        const std::lock_guard lock(shared.mutex);
        if (shared.stopped || shared.generation != generation)
            return std::nullopt;
        if (shared.texts[page])
            return shared.texts[page];
        shared.cookie = &cookie;
        shared.readingPage = page;
        shared.readingSince = std::chrono::steady_clock::now();
    }
    QString text;
    bool aborted = false;
    try {
        text = document.textPage(page, &cookie).text;
    } catch (const PdfAborted &) {
        aborted = true;
    } catch (const PdfError &) {
        // a page whose text cannot be read has none
    }
    {
        const std::lock_guard lock(shared.mutex);
        if (shared.generation != generation)
            return std::nullopt;
        shared.cookie = nullptr;
        shared.readingPage = -1;
        if (aborted)
            return std::nullopt;
        shared.texts[page] = text;
    }
    shared.post([page, text](PdfFinder *finder) { emit finder->pageTextRead(page, text); });
    return text;
}

bool isWanted(Shared &shared, quint64 id, int generation)
{
    const std::lock_guard lock(shared.mutex);
    return !shared.stopped && shared.wantedId == id && shared.generation == generation;
}

// Returns false when the worker is to end.
bool runFind(Shared &shared, const PdfDocument &document, const Shared::Job &job, int generation)
{
    QList<int> hitPages;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    const int count = int(shared.texts.size());
    for (int page = 0; page < count; ++page) {
        if (!isWanted(shared, job.id, generation))
            return true;
        const std::optional<QString> text = pageText(shared, document, page, generation);
        if (!text)
            return isWanted(shared, job.id, generation) ? false : true;
        for (qsizetype i = 0, n = findInText(*text, job.text).size(); i < n; ++i)
            hitPages.append(page);
        if (!job.text.isEmpty() && sinceProgress.elapsed() >= 50) {
            sinceProgress.restart();
            shared.post([id = job.id, done = page + 1, count](PdfFinder *finder) {
                emit finder->progress(id, done, count);
            });
        }
    }
    if (job.text.isEmpty())
        return true; // reading ahead only
    shared.post([job, hitPages, count](PdfFinder *finder) {
        emit finder->progress(job.id, count, count);
        emit finder->finished(job.id, job.text, hitPages);
    });
    return true;
}

void runWorker(const std::shared_ptr<Shared> &shared, int generation)
{
    std::optional<PdfDocument> document;
    try {
        document.emplace(PdfDocument::fromData(shared->bytes));
    } catch (const PdfError &) {
        // finds report no hit
    }
    for (;;) {
        Shared::Job job;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] {
                return shared->stopped || shared->generation != generation || shared->pending;
            });
            if (shared->stopped || shared->generation != generation)
                return;
            job = *shared->pending;
            shared->pending.reset();
            shared->current = job;
        }
        if (!document) {
            shared->post([job](PdfFinder *finder) { emit finder->finished(job.id, job.text, {}); });
            continue;
        }
        if (!runFind(*shared, *document, job, generation))
            return;
    }
}

} // namespace

PdfFinder::PdfFinder(const QByteArray &document, int pageCount, QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->receiver = this;
    m_shared->bytes = document;
    m_shared->texts.resize(size_t(std::max(pageCount, 0)));
    std::thread(runWorker, m_shared, 0).detach();
    auto *watchdog = new QTimer(this);
    connect(watchdog, &QTimer::timeout, this, [this] { giveUpStuckPage(); });
    watchdog->start(250);
}

PdfFinder::~PdfFinder()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->stopped = true;
    m_shared->receiver = nullptr;
    if (m_shared->cookie)
        m_shared->cookie->abort();
    m_shared->wake.notify_all();
}

void PdfFinder::giveUpStuckPage()
{
    const std::lock_guard lock(m_shared->mutex);
    if (!m_shared->cookie ||
        std::chrono::steady_clock::now() - m_shared->readingSince < pageTimeLimit)
        return;
    m_shared->cookie->abort();
    m_shared->cookie = nullptr;
    m_shared->texts[m_shared->readingPage] = QString();
    m_shared->readingPage = -1;
    // A new worker goes on with the same find; the stuck one ends when
    // MuPDF lets it go.
    const int generation = ++m_shared->generation;
    if (!m_shared->pending && m_shared->current && m_shared->current->id == m_shared->wantedId)
        m_shared->pending = m_shared->current;
    std::thread(runWorker, m_shared, generation).detach();
}

void PdfFinder::find(const QString &text, quint64 id)
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->pending = Shared::Job{text, id};
    m_shared->wantedId = id;
    m_shared->wake.notify_all();
}

void PdfFinder::readAhead()
{
    const std::lock_guard lock(m_shared->mutex);
    if (m_shared->pending || m_shared->wantedId != 0)
        return; // a find reads the pages anyway
    m_shared->pending = Shared::Job{};
    m_shared->wake.notify_all();
}

void PdfFinder::cancel()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->pending.reset();
    m_shared->wantedId = 0;
}
