#include "platform/Background.h"

#include <QThread>
#include <QtDebug>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <pthread.h>
#endif

namespace background
{

// ---- Mailbox ---------------------------------------------------------------

bool detail::MailboxState::isOpen()
{
    const std::lock_guard lock(mutex);
    return receiver != nullptr;
}

Mailbox::Mailbox(QObject *receiver) : m_state(std::make_shared<detail::MailboxState>())
{
    m_state->receiver = receiver;
}

Mailbox::~Mailbox()
{
    close();
}

void Mailbox::close()
{
    // Waits for a post that is queuing a call: once the receiver is cleared,
    // whatever is queued finds the mailbox closed, or goes with the receiver.
    const std::lock_guard lock(m_state->mutex);
    Q_ASSERT(!m_state->receiver || m_state->receiver->thread() == QThread::currentThread());
    m_state->receiver = nullptr;
}

// ---- CancelFlag ------------------------------------------------------------

struct CancelFlag::State {
    std::atomic_bool cancelled = false;
    std::mutex mutex; // over the hook, and cancelling
    std::function<void()> hook;
};

CancelFlag::CancelFlag() : m_state(std::make_shared<State>()) {}

bool CancelFlag::isCancelled() const
{
    return m_state->cancelled.load(std::memory_order_acquire);
}

void CancelFlag::cancel()
{
    const std::lock_guard lock(m_state->mutex);
    if (m_state->cancelled.exchange(true, std::memory_order_acq_rel))
        return;
    if (const std::function<void()> hook = std::exchange(m_state->hook, nullptr))
        hook();
}

void CancelFlag::onCancel(std::function<void()> hook) const
{
    const std::lock_guard lock(m_state->mutex);
    if (m_state->cancelled.load(std::memory_order_acquire)) {
        m_state->hook = nullptr;
        if (hook)
            hook();
        return;
    }
    m_state->hook = std::move(hook);
}

// ---- Running work ----------------------------------------------------------

namespace
{

// The work that runs, and the threads whose work has ended but that are
// not joined yet: joining them makes sure that no thread is left exiting
// (Qt's per-thread data goes in thread-exit destructors) once waitForAll()
// says none runs.
struct Registry {
    std::mutex mutex;
    std::condition_variable ended;
    struct Running {
        CancelFlag flag;
        std::thread thread;
    };
    std::map<quint64, Running> running;
    std::vector<std::thread> toJoin;
    quint64 lastId = 0;
    bool quitting = false;

    // Joins the threads of ended work, outside the lock: they no longer
    // need it, and are at most a few destructors from their end.
    void joinEnded()
    {
        std::vector<std::thread> threads;
        {
            const std::lock_guard lock(mutex);
            threads.swap(toJoin);
        }
        for (std::thread &thread : threads)
            thread.join();
    }
};

// Never destroyed: a stuck thread may still reach it while the process ends.
Registry &registry()
{
    static Registry *const instance = new Registry;
    return *instance;
}

void nameThread(const std::string &name)
{
#ifdef __linux__
    if (!name.empty())
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
#else
    Q_UNUSED(name);
#endif
}

void runCounted(quint64 id, std::function<void(const CancelFlag &)> work, CancelFlag flag,
                const std::string &name)
{
    nameThread(name);
    try {
        work(flag);
    } catch (const std::exception &error) {
        qWarning("background work %s failed: %s", name.empty() ? "(unnamed)" : name.c_str(),
                 error.what());
    } catch (...) {
        qWarning("background work %s failed with an unknown exception",
                 name.empty() ? "(unnamed)" : name.c_str());
    }
    // What the work holds (a catalogue connection, say) goes before it
    // counts as ended; so does a hook pointing into the work's frame.
    work = nullptr;
    flag.onCancel(nullptr);

    Registry &reg = registry();
    const std::lock_guard lock(reg.mutex);
    const auto mine = reg.running.find(id);
    reg.toJoin.push_back(std::move(mine->second.thread));
    reg.running.erase(mine);
    reg.ended.notify_all();
}

} // namespace

CancelFlag run(std::function<void(const CancelFlag &)> work, const char *name)
{
    Registry &reg = registry();
    reg.joinEnded();
    CancelFlag flag;
    const std::lock_guard lock(reg.mutex);
    if (reg.quitting)
        flag.cancel();
    const quint64 id = ++reg.lastId;
    Registry::Running &entry = reg.running[id];
    entry.flag = flag;
    try {
        // Started under the lock: the thread cannot reach its entry before
        // the entry holds it.
        entry.thread =
            std::thread(runCounted, id, std::move(work), flag, std::string(name ? name : ""));
    } catch (...) {
        reg.running.erase(id);
        throw;
    }
    return flag;
}

int runningCount()
{
    Registry &reg = registry();
    const std::lock_guard lock(reg.mutex);
    return int(reg.running.size());
}

void cancelAll()
{
    Registry &reg = registry();
    std::vector<CancelFlag> flags;
    {
        const std::lock_guard lock(reg.mutex);
        for (const auto &[id, running] : reg.running)
            flags.push_back(running.flag);
    }
    // Outside the registry's lock: a hook may take its work's locks.
    for (CancelFlag &flag : flags)
        flag.cancel();
}

bool waitForAll(std::chrono::milliseconds timeout)
{
    Registry &reg = registry();
    {
        std::unique_lock lock(reg.mutex);
        if (!reg.ended.wait_for(lock, timeout, [&reg] { return reg.running.empty(); }))
            return false;
    }
    reg.joinEnded();
    return true;
}

bool shutdown(std::chrono::milliseconds timeout)
{
    Registry &reg = registry();
    {
        const std::lock_guard lock(reg.mutex);
        reg.quitting = true;
    }
    cancelAll();
    const bool allEnded = waitForAll(timeout);
    const std::lock_guard lock(reg.mutex);
    reg.quitting = false;
    return allEnded;
}

// ---- Data-parallel loop ----------------------------------------------------

int parallelParts()
{
    return std::max(1, QThread::idealThreadCount());
}

void parallelFor(qint64 count, int parts, const std::function<void(qint64 begin, qint64 end)> &body)
{
    if (count <= 0)
        return;
    if (parts <= 0)
        parts = parallelParts();
    const qint64 ranges = std::min<qint64>(parts, count);
    // The first `longer` ranges get one index more; no product of count
    // and anything, which could overflow.
    const qint64 base = count / ranges;
    const qint64 longer = count % ranges;
    auto beginOf = [&](qint64 range) { return range * base + std::min(range, longer); };

    std::vector<std::exception_ptr> errors(size_t(ranges), nullptr);
    auto runRange = [&](qint64 range) {
        try {
            body(beginOf(range), beginOf(range + 1));
        } catch (...) {
            errors[size_t(range)] = std::current_exception();
        }
    };

    std::vector<std::thread> threads;
    threads.reserve(size_t(ranges - 1));
    for (qint64 range = 1; range < ranges; ++range) {
        try {
            threads.emplace_back(runRange, range);
        } catch (...) {
            runRange(range); // no thread to be had: this one does it
        }
    }
    runRange(0);
    for (std::thread &thread : threads)
        thread.join();
    for (const std::exception_ptr &error : errors)
        if (error)
            std::rethrow_exception(error);
}

} // namespace background
