#include "pageview/PdfRenderQueue.h"

#include "pdf/PdfDocument.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

struct PdfRenderQueue::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<PdfJob> pending;
    struct Running {
        PdfJob job;
        PdfCookie *cookie;
        std::chrono::steady_clock::time_point since;
        std::chrono::steady_clock::time_point abortedAt{};
        bool timedOut = false; // given up for taking too long: reported as failed
        bool replaced = false; // another worker took over; this one ends with its job
    };
    std::vector<Running> running;
    bool stopped = false;
    PdfRenderQueue *receiver = nullptr; // null once the queue is gone
    QByteArray bytes;                   // each worker opens its own document on them

    void abort(Running &job)
    {
        if (job.abortedAt == std::chrono::steady_clock::time_point{})
            job.abortedAt = std::chrono::steady_clock::now();
        job.cookie->abort();
    }

    // Hands a result to the GUI thread, unless the queue is gone; Qt drops
    // the call if the queue dies before it runs.
    template <typename Deliver> void post(Deliver deliver)
    {
        const std::lock_guard lock(mutex);
        if (PdfRenderQueue *queue = receiver)
            QMetaObject::invokeMethod(
                queue, [queue, deliver = std::move(deliver)] { deliver(queue); },
                Qt::QueuedConnection);
    }
};

namespace
{
// A page that takes this long is a pathological one (a decompression bomb,
// say): it is given up and shown blank.
constexpr std::chrono::seconds pageTimeLimit(8);
// MuPDF looks at an abort only between drawing operations; a worker that
// has not stopped this long after one is stuck inside one, and another
// worker takes over the other pages meanwhile. So it does when one page
// takes so long that others wait.
constexpr std::chrono::milliseconds stuckAfterAbort(300);
constexpr std::chrono::milliseconds slowPage(1000);
void runWorker(const std::shared_ptr<PdfRenderQueue::Shared> &shared);
} // namespace

PdfRenderQueue::PdfRenderQueue(const QByteArray &document, QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    qRegisterMetaType<PdfRenderParams>();
    qRegisterMetaType<PdfTextPage>();
    m_shared->receiver = this;
    m_shared->bytes = document;
    std::thread(runWorker, m_shared).detach();
    auto *watchdog = new QTimer(this);
    connect(watchdog, &QTimer::timeout, this, [shared = m_shared] { watch(*shared, shared); });
    watchdog->start(100);
}

void PdfRenderQueue::watch(Shared &shared, const std::shared_ptr<Shared> &owner)
{
    const std::lock_guard lock(shared.mutex);
    const auto now = std::chrono::steady_clock::now();
    for (Shared::Running &running : shared.running) {
        if (!running.timedOut && now - running.since > pageTimeLimit) {
            running.timedOut = true;
            shared.abort(running);
        }
        const bool stuck =
            (running.abortedAt != std::chrono::steady_clock::time_point{} &&
             now - running.abortedAt > stuckAfterAbort) ||
            (!shared.pending.empty() && now - running.since > slowPage);
        if (stuck && !running.replaced) {
            running.replaced = true;
            std::thread(runWorker, owner).detach();
        }
    }
}

PdfRenderQueue::~PdfRenderQueue()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->stopped = true;
    m_shared->receiver = nullptr;
    m_shared->pending.clear();
    for (Shared::Running &running : m_shared->running)
        m_shared->abort(running);
    m_shared->wake.notify_all();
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

namespace
{

// Whether the running job of `cookie` was given up for taking too long.
bool timedOut(PdfRenderQueue::Shared &shared, const PdfCookie &cookie)
{
    const std::lock_guard lock(shared.mutex);
    return std::any_of(shared.running.begin(), shared.running.end(), [&](const auto &running) {
        return running.cookie == &cookie && running.timedOut;
    });
}

void runJob(PdfRenderQueue::Shared &shared, const PdfDocument *document, const PdfJob &job,
            PdfCookie &cookie)
{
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
        shared.post([params = job.params, image](PdfRenderQueue *queue) {
            emit queue->rendered(params, image);
        });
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
        shared.post([page = job.params.page, text](PdfRenderQueue *queue) {
            emit queue->textRead(page, text);
        });
    }
}

void runWorker(const std::shared_ptr<PdfRenderQueue::Shared> &shared)
{
    std::optional<PdfDocument> document;
    try {
        document.emplace(PdfDocument::fromData(shared->bytes));
    } catch (const PdfError &) {
        // every job then reports an empty result
    }
    for (;;) {
        PdfJob job;
        PdfCookie cookie;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->stopped || !shared->pending.empty(); });
            if (shared->stopped)
                return;
            job = shared->pending.front();
            shared->pending.pop_front();
            shared->running.push_back({job, &cookie, std::chrono::steady_clock::now()});
        }
        runJob(*shared, document ? &*document : nullptr, job, cookie);
        const std::lock_guard lock(shared->mutex);
        const auto mine =
            std::find_if(shared->running.begin(), shared->running.end(),
                         [&](const auto &running) { return running.cookie == &cookie; });
        const bool replaced = mine->replaced;
        shared->running.erase(mine);
        if (replaced)
            return; // the worker that took over goes on
    }
}

} // namespace
