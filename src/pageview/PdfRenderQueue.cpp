#include "pageview/PdfRenderQueue.h"

#include "pdf/PdfDocument.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

using Clock = std::chrono::steady_clock;

// The lock is never held while a worker's flag is cancelled or its hook
// set: a flag's hook takes it to wake an idle worker.
struct PdfRenderQueue::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<PdfJob> pending;
    struct Running {
        PdfJob job;
        PdfCookie *cookie;
        Clock::time_point since;
        Clock::time_point abortedAt{};
        bool timedOut = false; // given up for taking too long: reported as failed
        bool replaced = false; // another worker took over; this one ends with its job
        background::CancelFlag worker;
    };
    std::vector<Running> running;
    std::vector<background::CancelFlag> workers; // every worker started, cancelled at the end
    bool stopped = false;
    bool openReported = false;
    SharedDocumentSource source; // each worker opens its own document on it
    background::Mailbox::Sender replies;
    PdfRenderQueue *receiver = nullptr; // reached only by deliveries, which need it alive

    void abort(Running &job)
    {
        if (job.abortedAt == Clock::time_point{})
            job.abortedAt = Clock::now();
        job.cookie->abort();
    }
};

namespace
{

using Shared = PdfRenderQueue::Shared;

// A page that takes this long is a pathological one (a decompression bomb,
// say): it is given up and shown blank.
constexpr std::chrono::seconds pageTimeLimit(8);
// MuPDF looks at an abort only between drawing operations; a worker that
// has not stopped this long after one is stuck inside one: its flag is
// cancelled and another worker takes over the other pages. So one does
// when a page takes so long that others wait (that page goes on rendering).
constexpr std::chrono::milliseconds stuckAfterAbort(300);
constexpr std::chrono::milliseconds slowPage(1000);

void startWorker(const std::shared_ptr<Shared> &shared);

// Whether the running job of `cookie` was given up for taking too long.
bool timedOut(Shared &shared, const PdfCookie &cookie)
{
    const std::lock_guard lock(shared.mutex);
    return std::any_of(shared.running.begin(), shared.running.end(), [&](const auto &running) {
        return running.cookie == &cookie && running.timedOut;
    });
}

void runJob(Shared &shared, const PdfDocument *document, const PdfJob &job, PdfCookie &cookie)
{
    PdfRenderQueue *const queue = shared.receiver;
    if (job.kind == PdfJob::Render) {
        QImage image;
        try {
            if (document)
                image = document->render(job.params, &cookie);
        } catch (const PdfAborted &) {
            if (!timedOut(shared, cookie))
                return; // nobody wants it any more
        } catch (const PdfError &) {
            // delivered as a null image: the page cannot be drawn
        }
        shared.replies.post(
            [queue, params = job.params, image] { emit queue->rendered(params, image); });
    } else {
        PdfTextPage text;
        try {
            if (document)
                text = document->textPage(job.params.page, &cookie);
        } catch (const PdfAborted &) {
            if (!timedOut(shared, cookie))
                return;
        } catch (const PdfError &) {
            // a page whose text cannot be read has none
        }
        shared.replies.post(
            [queue, page = job.params.page, text] { emit queue->textRead(page, text); });
    }
}

std::optional<PdfDocument> openDocument(Shared &shared)
{
    std::optional<PdfDocument> document;
    QList<QSizeF> sizes;
    try {
        document.emplace(PdfDocument::fromSource(shared.source));
        sizes = document->pageSizes();
    } catch (const PdfError &) {
        document.reset(); // every job then reports an empty result
    }
    const std::lock_guard lock(shared.mutex);
    if (!std::exchange(shared.openReported, true)) {
        PdfRenderQueue *const queue = shared.receiver;
        const bool ok = document.has_value();
        shared.replies.post([queue, ok, sizes] { emit queue->opened(ok, sizes); });
    }
    return document;
}

// The next job, or nullopt when the worker is to end.
std::optional<PdfJob> takeJob(Shared &shared, const background::CancelFlag &flag, PdfCookie &cookie)
{
    std::unique_lock lock(shared.mutex);
    shared.wake.wait(
        lock, [&] { return shared.stopped || flag.isCancelled() || !shared.pending.empty(); });
    if (shared.stopped || flag.isCancelled())
        return std::nullopt;
    const PdfJob job = shared.pending.front();
    shared.pending.pop_front();
    shared.running.push_back({job, &cookie, Clock::now(), {}, false, false, flag});
    return job;
}

// Whether the worker goes on after its job (it does unless replaced).
bool finishJob(Shared &shared, const PdfCookie &cookie)
{
    const std::lock_guard lock(shared.mutex);
    const auto mine = std::find_if(shared.running.begin(), shared.running.end(),
                                   [&](const auto &running) { return running.cookie == &cookie; });
    const bool replaced = mine->replaced;
    shared.running.erase(mine);
    return !replaced;
}

void runWorker(const std::shared_ptr<Shared> &shared, const background::CancelFlag &flag)
{
    const std::optional<PdfDocument> document = openDocument(*shared);
    const auto wakeUp = [shared] {
        const std::lock_guard lock(shared->mutex);
        shared->wake.notify_all();
    };
    for (;;) {
        PdfCookie cookie;
        flag.onCancel(wakeUp);
        const std::optional<PdfJob> job = takeJob(*shared, flag, cookie);
        if (!job)
            return;
        flag.onCancel([&cookie] { cookie.abort(); });
        runJob(*shared, document ? &*document : nullptr, *job, cookie);
        flag.onCancel(nullptr); // the cookie goes
        if (!finishJob(*shared, cookie))
            return;
    }
}

void startWorker(const std::shared_ptr<Shared> &shared)
{
    const background::CancelFlag flag = background::run(
        [shared](const background::CancelFlag &flag) { runWorker(shared, flag); }, "pdf-render");
    const std::lock_guard lock(shared->mutex);
    shared->workers.push_back(flag);
}

} // namespace

PdfRenderQueue::PdfRenderQueue(SharedDocumentSource document, QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    qRegisterMetaType<PdfRenderParams>();
    qRegisterMetaType<PdfTextPage>();
    m_shared->receiver = this;
    m_shared->replies = m_mailbox.sender();
    m_shared->source = std::move(document);
    startWorker(m_shared);
    auto *watchdog = new QTimer(this);
    connect(watchdog, &QTimer::timeout, this, &PdfRenderQueue::watch);
    watchdog->start(100);
}

void PdfRenderQueue::watch()
{
    std::vector<background::CancelFlag> stuck;
    int replacements = 0;
    {
        const std::lock_guard lock(m_shared->mutex);
        const auto now = Clock::now();
        for (Shared::Running &running : m_shared->running) {
            if (!running.timedOut && now - running.since > pageTimeLimit) {
                running.timedOut = true;
                m_shared->abort(running);
            }
            const bool aborted = running.abortedAt != Clock::time_point{};
            const bool isStuck = aborted && now - running.abortedAt > stuckAfterAbort;
            const bool isSlow = !m_shared->pending.empty() && now - running.since > slowPage;
            if ((isStuck || isSlow) && !running.replaced) {
                running.replaced = true;
                ++replacements;
                if (isStuck)
                    stuck.push_back(running.worker);
            }
        }
    }
    for (background::CancelFlag &flag : stuck)
        flag.cancel(); // it ends when MuPDF lets it go, counted until then
    for (int i = 0; i < replacements; ++i)
        startWorker(m_shared);
}

PdfRenderQueue::~PdfRenderQueue()
{
    std::vector<background::CancelFlag> workers;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->stopped = true;
        m_shared->pending.clear();
        for (Shared::Running &running : m_shared->running)
            m_shared->abort(running);
        workers = m_shared->workers;
        m_shared->wake.notify_all();
    }
    for (background::CancelFlag &flag : workers)
        flag.cancel();
}

void PdfRenderQueue::setWanted(const QList<PdfJob> &jobs)
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->pending.clear();
    for (const PdfJob &job : jobs) {
        const bool isRunning =
            std::any_of(m_shared->running.begin(), m_shared->running.end(),
                        [&](const Shared::Running &running) { return running.job == job; });
        if (!isRunning)
            m_shared->pending.push_back(job);
    }
    for (Shared::Running &running : m_shared->running)
        if (!jobs.contains(running.job))
            m_shared->abort(running);
    m_shared->wake.notify_all();
}
