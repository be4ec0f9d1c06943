#include "pageview/PdfFinder.h"

#include "pdf/ClauseIndex.h"
#include "pdf/PdfDocument.h"

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

// The lock is never held while a worker's flag is cancelled or its hook
// set: a flag's hook takes it to wake an idle worker.
struct PdfFinder::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    SharedDocumentSource source;               // each worker opens its own document on it
    bool sized = false;                        // texts has one entry a page
    std::vector<std::optional<QString>> texts; // every page's text, once read
    std::vector<QList<int>> lineStarts;        // where each page's printed lines start
    std::vector<QList<float>> lineTops;        // and where they stand
    std::vector<QList<TextPiece>> pieces;      // and the pieces they are made of
    bool indexWanted = false;                  // the clause index is built after the next pass
    struct Job {
        QString text;
        quint64 id = 0;
    };
    std::optional<Job> pending;
    quint64 wantedId = 0; // the find that is still wanted; 0 none

    // What a reader reads now, and since when: the worker's own, and that
    // of each helper that reads ahead beside it.
    struct Reading {
        PdfCookie *cookie = nullptr;
        int page = -1;
        std::chrono::steady_clock::time_point since;
    };
    Reading reading;
    std::vector<Reading *> helping;
    bool helpersStarted = false;
    std::optional<Job> current; // the find it reads for
    int generation = 0;         // of the worker that is wanted; a stuck one ends when it returns
    std::vector<background::CancelFlag> workers; // every worker started, cancelled at the end
    std::vector<background::CancelFlag> helpers; // and every helper

    bool stopped = false;
    background::Mailbox::Sender replies;
    PdfFinder *receiver = nullptr; // reached only by deliveries, which need it alive
};

namespace
{

using FinderShared = PdfFinder::Shared;

// A page whose text takes this long is a pathological one (a decompression
// bomb, say): it counts as a page without text, and a new worker goes on
// with the find while the stuck one is cancelled and ends on its own.
constexpr std::chrono::seconds pageReadLimit(4);

background::CancelFlag startWorker(const std::shared_ptr<FinderShared> &shared, int generation);

bool isCurrent(const FinderShared &shared, int generation)
{
    return !shared.stopped && shared.generation == generation;
}

// Reads the text of `page` as `reading` (the worker's or a helper's) and
// keeps it, unless another reader kept it first; nullopt when the reader is
// no longer wanted or its page was given up.
std::optional<QString> readPage(FinderShared &shared, const PdfDocument &document, int page,
                                int generation, const background::CancelFlag &flag,
                                FinderShared::Reading &reading)
{
    PdfCookie cookie;
    {
        const std::lock_guard lock(shared.mutex);
        reading.cookie = &cookie;
        reading.page = page;
        reading.since = std::chrono::steady_clock::now();
    }
    flag.onCancel([&cookie] { cookie.abort(); });
    ClausePage read;
    bool aborted = false;
    try {
        read = clausePageOf(document.textPage(page, &cookie));
    } catch (const PdfAborted &) {
        aborted = true;
    } catch (const PdfError &) {
        // a page whose text cannot be read has none
    }
    flag.onCancel(nullptr);
    {
        const std::lock_guard lock(shared.mutex);
        if (reading.cookie == &cookie) { // else the page was given up, the reading too
            reading.cookie = nullptr;
            reading.page = -1;
        }
        if (shared.generation != generation)
            return std::nullopt;
        if (aborted)
            return std::nullopt;
        if (shared.texts[page])
            return shared.texts[page]; // a helper was quicker (or the page was given up)
        shared.texts[page] = read.text;
        shared.lineStarts[page] = read.lineStarts;
        shared.lineTops[page] = read.lineTops;
        shared.pieces[page] = read.pieces;
    }
    PdfFinder *const finder = shared.receiver;
    shared.replies.post(
        [finder, page, text = read.text] { emit finder->pageTextRead(page, text); });
    return read.text;
}

// The text of `page`, read by this worker if nobody has yet; nullopt when
// the worker is no longer wanted (stopped, or replaced while stuck).
std::optional<QString> pageText(FinderShared &shared, const PdfDocument &document, int page,
                                int generation, const background::CancelFlag &flag)
{
    {
        const std::lock_guard lock(shared.mutex);
        if (!isCurrent(shared, generation))
            return std::nullopt;
        if (shared.texts[page])
            return shared.texts[page];
    }
    return readPage(shared, document, page, generation, flag, shared.reading);
}

// A helper reads the pages of its part from the last down, beside the
// worker that reads up from the first page, and stops at a page read or
// being read already: readers meet instead of reading a page twice.
void runHelper(const std::shared_ptr<FinderShared> &shared, int generation, int begin, int end,
               const background::CancelFlag &flag)
{
    std::optional<PdfDocument> document;
    try {
        document.emplace(PdfDocument::fromSource(shared->source));
    } catch (const PdfError &) {
        return; // the worker reads alone
    }
    FinderShared::Reading reading;
    {
        const std::lock_guard lock(shared->mutex);
        shared->helping.push_back(&reading);
    }
    for (int page = end - 1; page >= begin && !flag.isCancelled(); --page) {
        {
            const std::lock_guard lock(shared->mutex);
            if (!isCurrent(*shared, generation) || shared->texts[page] ||
                shared->reading.page == page)
                break;
        }
        if (!readPage(*shared, *document, page, generation, flag, reading))
            break;
    }
    const std::lock_guard lock(shared->mutex);
    std::erase(shared->helping, &reading);
}

bool isIndexWanted(FinderShared &shared)
{
    const std::lock_guard lock(shared.mutex);
    return shared.indexWanted;
}

// Reading ahead (for the clause index, or before the user's first find) is
// shared out among the cores, once for the finder's life; a find reads on
// in page order with what the helpers have read. A find of its own (the
// view's) reads alone: it leaves the other core to the pages being drawn.
void startHelpers(const std::shared_ptr<FinderShared> &shared, int generation)
{
    const int parts = background::parallelParts();
    int count = 0;
    {
        const std::lock_guard lock(shared->mutex);
        if (parts < 2 || std::exchange(shared->helpersStarted, true))
            return;
        count = int(shared->texts.size());
    }
    for (int part = 1; part < parts; ++part) {
        const int begin = int(qint64(count) * part / parts);
        const int end = int(qint64(count) * (part + 1) / parts);
        if (begin >= end)
            continue;
        try {
            background::CancelFlag helper = background::run(
                [shared, generation, begin, end](const background::CancelFlag &flag) {
                    runHelper(shared, generation, begin, end, flag);
                },
                "pdf-read-ahead");
            const std::lock_guard lock(shared->mutex);
            shared->helpers.push_back(helper);
        } catch (const std::system_error &) {
            return; // no thread to be had: the worker reads alone
        }
    }
}

// Once every page has been read, the clause index is made from the same
// texts, in the worker that read them.
void postClauseIndex(FinderShared &shared, const background::CancelFlag &flag)
{
    QList<ClausePage> pages;
    {
        const std::lock_guard lock(shared.mutex);
        if (!shared.indexWanted)
            return;
        for (size_t page = 0; page < shared.texts.size(); ++page) {
            if (!shared.texts[page])
                return;
            pages.append({*shared.texts[page], shared.lineStarts[page], shared.lineTops[page],
                          shared.pieces[page]});
        }
        shared.indexWanted = false;
    }
    QElapsedTimer clock;
    clock.start();
    // A closed tab does not wait for the index of a huge standard.
    ClauseIndex index = ClauseIndex::build(pages, [&flag] { return flag.isCancelled(); });
    if (flag.isCancelled())
        return;
    const qint64 buildMs = clock.elapsed();
    PdfFinder *const finder = shared.receiver;
    shared.replies.post([finder, index = std::move(index), buildMs] {
        emit finder->clauseIndexReady(index, buildMs);
    });
}

bool isWanted(FinderShared &shared, quint64 id, int generation)
{
    const std::lock_guard lock(shared.mutex);
    return isCurrent(shared, generation) && shared.wantedId == id;
}

// Returns false when the worker is to end.
bool runFind(FinderShared &shared, const PdfDocument &document, const FinderShared::Job &job, int generation,
             const background::CancelFlag &flag)
{
    PdfFinder *const finder = shared.receiver;
    QList<int> hitPages;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    const int count = int(shared.texts.size());
    for (int page = 0; page < count; ++page) {
        if (!isWanted(shared, job.id, generation))
            return !flag.isCancelled();
        const std::optional<QString> text = pageText(shared, document, page, generation, flag);
        if (!text)
            return !isWanted(shared, job.id, generation) && !flag.isCancelled();
        for (qsizetype i = 0, n = findInText(*text, job.text).size(); i < n; ++i)
            hitPages.append(page);
        if (!job.text.isEmpty() && sinceProgress.elapsed() >= 50) {
            sinceProgress.restart();
            shared.replies.post([finder, id = job.id, done = page + 1, count] {
                emit finder->progress(id, done, count);
            });
        }
    }
    if (!job.text.isEmpty()) {
        shared.replies.post([finder, job, hitPages, count] {
            emit finder->progress(job.id, count, count);
            emit finder->finished(job.id, job.text, hitPages);
        });
    }
    postClauseIndex(shared, flag);
    return true;
}

std::optional<PdfDocument> openDocument(FinderShared &shared)
{
    std::optional<PdfDocument> document;
    try {
        document.emplace(PdfDocument::fromSource(shared.source));
    } catch (const PdfError &) {
        return std::nullopt; // finds report no hit
    }
    const std::lock_guard lock(shared.mutex);
    if (!std::exchange(shared.sized, true)) {
        shared.texts.resize(size_t(document->pageCount()));
        shared.lineStarts.resize(size_t(document->pageCount()));
        shared.lineTops.resize(size_t(document->pageCount()));
        shared.pieces.resize(size_t(document->pageCount()));
    }
    return document;
}

// The next find, or nullopt when the worker is to end.
std::optional<FinderShared::Job> takeJob(FinderShared &shared, int generation,
                                   const background::CancelFlag &flag)
{
    std::unique_lock lock(shared.mutex);
    shared.wake.wait(lock, [&] {
        return !isCurrent(shared, generation) || flag.isCancelled() || shared.pending;
    });
    if (!isCurrent(shared, generation) || flag.isCancelled())
        return std::nullopt;
    shared.current = std::exchange(shared.pending, std::nullopt);
    return shared.current;
}

void runWorker(const std::shared_ptr<FinderShared> &shared, int generation,
               const background::CancelFlag &flag)
{
    const std::optional<PdfDocument> document = openDocument(*shared);
    PdfFinder *const finder = shared->receiver;
    for (;;) {
        flag.onCancel([shared] {
            const std::lock_guard lock(shared->mutex);
            shared->wake.notify_all();
        });
        const std::optional<FinderShared::Job> job = takeJob(*shared, generation, flag);
        flag.onCancel(nullptr);
        if (!job)
            return;
        if (!document) {
            shared->replies.post(
                [finder, job = *job] { emit finder->finished(job.id, job.text, {}); });
            continue;
        }
        if (job->text.isEmpty() || isIndexWanted(*shared))
            startHelpers(shared, generation);
        if (!runFind(*shared, *document, *job, generation, flag))
            return;
    }
}

background::CancelFlag startWorker(const std::shared_ptr<FinderShared> &shared, int generation)
{
    return background::run(
        [shared, generation](const background::CancelFlag &flag) {
            runWorker(shared, generation, flag);
        },
        "pdf-find");
}

} // namespace

PdfFinder::PdfFinder(SharedDocumentSource document, QObject *parent)
    : QObject(parent), m_shared(std::make_shared<FinderShared>())
{
    m_shared->receiver = this;
    m_shared->replies = m_mailbox.sender();
    m_shared->source = std::move(document);
    m_shared->workers.push_back(startWorker(m_shared, 0));
    auto *watchdog = new QTimer(this);
    connect(watchdog, &QTimer::timeout, this, &PdfFinder::giveUpStuckPage);
    watchdog->start(250);
}

PdfFinder::~PdfFinder()
{
    std::vector<background::CancelFlag> workers;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->stopped = true;
        if (m_shared->reading.cookie)
            m_shared->reading.cookie->abort();
        for (FinderShared::Reading *reading : m_shared->helping)
            if (reading->cookie)
                reading->cookie->abort();
        workers = m_shared->workers;
        workers.insert(workers.end(), m_shared->helpers.begin(), m_shared->helpers.end());
        m_shared->wake.notify_all();
    }
    for (background::CancelFlag &flag : workers)
        flag.cancel();
}

void PdfFinder::giveUpStuckPage()
{
    background::CancelFlag stuck;
    {
        const std::lock_guard lock(m_shared->mutex);
        const auto now = std::chrono::steady_clock::now();
        // A stuck helper just stops; the page counts as one without text.
        for (FinderShared::Reading *reading : m_shared->helping) {
            if (reading->cookie && now - reading->since >= pageReadLimit) {
                reading->cookie->abort();
                reading->cookie = nullptr;
                m_shared->texts[reading->page] = QString();
                reading->page = -1;
            }
        }
        FinderShared::Reading &reading = m_shared->reading;
        if (!reading.cookie || now - reading.since < pageReadLimit)
            return;
        reading.cookie->abort();
        reading.cookie = nullptr;
        m_shared->texts[reading.page] = QString();
        reading.page = -1;
        stuck = m_shared->workers.back();
        // A new worker goes on with the same find; the stuck one is
        // cancelled and ends when MuPDF lets it go.
        const int generation = ++m_shared->generation;
        if (!m_shared->pending && m_shared->current && m_shared->current->id == m_shared->wantedId)
            m_shared->pending = m_shared->current;
        m_shared->workers.push_back(startWorker(m_shared, generation));
    }
    stuck.cancel();
}

void PdfFinder::find(const QString &text, quint64 id)
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->pending = FinderShared::Job{text, id};
    m_shared->wantedId = id;
    m_shared->wake.notify_all();
}

void PdfFinder::readAhead()
{
    const std::lock_guard lock(m_shared->mutex);
    if (m_shared->pending || m_shared->wantedId != 0)
        return; // a find reads the pages anyway
    m_shared->pending = FinderShared::Job{};
    m_shared->wake.notify_all();
}

void PdfFinder::buildClauseIndex()
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->indexWanted = true;
    }
    readAhead();
}

QHash<int, QString> PdfFinder::pageTextsRead() const
{
    QHash<int, QString> read;
    const std::lock_guard lock(m_shared->mutex);
    for (size_t page = 0; page < m_shared->texts.size(); ++page)
        if (m_shared->texts[page])
            read.insert(int(page), *m_shared->texts[page]);
    return read;
}

void PdfFinder::cancel()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->pending.reset();
    m_shared->wantedId = 0;
    if (m_shared->indexWanted) {
        // The clause index still wants every page: reading goes on.
        m_shared->pending = FinderShared::Job{};
        m_shared->wake.notify_all();
    }
}
