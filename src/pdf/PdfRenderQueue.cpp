#include "PdfRenderQueue.h"

#include "PdfDocument.h"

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
        bool timedOut = false;
    };
    std::vector<Running> running;
    bool stopped = false;
    PdfRenderQueue *receiver = nullptr; // null once the queue is gone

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
constexpr std::chrono::seconds pageTimeLimit(8);
void runWorker(const std::shared_ptr<PdfRenderQueue::Shared> &shared, const QByteArray &bytes);
} // namespace

PdfRenderQueue::PdfRenderQueue(const QByteArray &document, QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    qRegisterMetaType<PdfRenderParams>();
    qRegisterMetaType<PdfTextPage>();
    m_shared->receiver = this;
    std::thread(runWorker, m_shared, document).detach();
    // A page that takes this long is a pathological one (a decompression
    // bomb, say): it is given up and shown blank, so that the other pages
    // get their turn.
    auto *watchdog = new QTimer(this);
    connect(watchdog, &QTimer::timeout, this, [shared = m_shared] {
        const std::lock_guard lock(shared->mutex);
        const auto now = std::chrono::steady_clock::now();
        for (Shared::Running &running : shared->running)
            if (!running.timedOut && now - running.since > pageTimeLimit) {
                running.timedOut = true;
                running.cookie->abort();
            }
    });
    watchdog->start(500);
}

PdfRenderQueue::~PdfRenderQueue()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->stopped = true;
    m_shared->receiver = nullptr;
    m_shared->pending.clear();
    for (const Shared::Running &running : m_shared->running)
        running.cookie->abort();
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
    for (const Shared::Running &running : m_shared->running)
        if (!jobs.contains(running.job))
            running.cookie->abort();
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

void runWorker(const std::shared_ptr<PdfRenderQueue::Shared> &shared, const QByteArray &bytes)
{
    std::optional<PdfDocument> document;
    try {
        document.emplace(PdfDocument::fromData(bytes));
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
        std::erase_if(shared->running, [&](const PdfRenderQueue::Shared::Running &running) {
            return running.cookie == &cookie;
        });
    }
}

} // namespace
