// Work off the GUI thread. The rule: every thread of the program is started
// here, by run() or parallelFor(), and nowhere else; quitting calls
// shutdown(), which cancels what still runs and waits for it, so that no
// thread is left running program code while the process ends. Results come
// back to a QObject only through its Mailbox, so that a worker never reaches
// a receiver that is gone.
#pragma once

#include <QObject>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace background
{

namespace detail
{
// What a mailbox and its senders share. The receiver is cleared, under the
// lock, when the mailbox closes.
struct MailboxState {
    std::mutex mutex;
    QObject *receiver = nullptr;
    bool isOpen();
};
} // namespace detail

// Results posted to a QObject from any thread. A member of the receiving
// object: it closes when destroyed, on the receiver's thread, before the
// QObject part goes; from then on nothing posted runs any more, whether it
// was still to be posted, queued, or about to be delivered.
class Mailbox
{
public:
    explicit Mailbox(QObject *receiver);
    ~Mailbox();
    Mailbox(const Mailbox &) = delete;
    Mailbox &operator=(const Mailbox &) = delete;

    // On the receiver's thread (a delivery runs there too, so none is
    // running while this runs): after it returns, nothing posted runs.
    void close();

    // Copyable, used from any thread; a default one is closed.
    class Sender
    {
    public:
        Sender() = default;

        // Runs fn() on the receiver's thread (queued), unless the mailbox
        // closed before it runs; false when it is closed already. fn is
        // destroyed on the receiver's thread, or here when refused.
        template <class F> bool post(F &&fn) const
        {
            if (!m_state)
                return false;
            const std::lock_guard lock(m_state->mutex);
            if (!m_state->receiver)
                return false;
            // The lock keeps the receiver alive while the call is queued;
            // the check at delivery covers a close() in between.
            QMetaObject::invokeMethod(
                m_state->receiver,
                [state = m_state, fn = std::forward<F>(fn)]() mutable {
                    if (state->isOpen())
                        fn();
                },
                Qt::QueuedConnection);
            return true;
        }

    private:
        friend class Mailbox;
        explicit Sender(std::shared_ptr<detail::MailboxState> state) : m_state(std::move(state)) {}
        std::shared_ptr<detail::MailboxState> m_state;
    };

    Sender sender() const { return Sender(m_state); }

private:
    std::shared_ptr<detail::MailboxState> m_state;
};

// Whether a piece of work should stop. Copies share one flag.
class CancelFlag
{
public:
    CancelFlag(); // a new flag, not cancelled
    // No moves: a moved-from flag would have nothing to share.
    CancelFlag(const CancelFlag &) = default;
    CancelFlag &operator=(const CancelFlag &) = default;

    bool isCancelled() const;
    void cancel();

    // hook runs once, on the thread that cancels, when the flag is
    // cancelled; at once, here, when it is already. It replaces the hook
    // set before; an empty one clears it. The hook runs under the flag's
    // lock, so once onCancel() returns, the replaced hook is not running
    // and never will: work clears its hook before what the hook touches
    // goes (a MuPDF cookie, say). So a hook must not call into its own
    // flag, nor take a lock held where this flag is cancelled or set.
    // run() clears the hook when the work returns. Const: the work gets
    // its flag as const and sets its hook on it.
    void onCancel(std::function<void()> hook) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// Starts work on a thread of its own, counted until it has returned and
// what it captured is destroyed. The work gets its flag; the copy returned
// lets the starter cancel it (a stuck work that is replaced is cancelled
// and left to end; it stays counted). A stuck work never holds up other
// work. An exception escaping the work is reported with qWarning (with
// name, also the thread's name) and the work counts as ended. Throws
// std::system_error, with nothing started, when no thread can be had.
CancelFlag run(std::function<void(const CancelFlag &)> work, const char *name = nullptr);

int runningCount();
// Cancels the flag of every work running now.
void cancelAll();
// True when no work is left running (their threads are gone); false when
// some still runs after timeout. Not from within a work: it would wait for
// itself.
bool waitForAll(std::chrono::milliseconds timeout);
// What the program calls when it quits, after its event loop: cancelAll()
// then waitForAll(timeout). Work started meanwhile (by a work that is
// ending) starts cancelled.
bool shutdown(std::chrono::milliseconds timeout);

// The number of cores this process may use (at least 1).
int parallelParts();

// Splits [0, count) into `parts` contiguous, non-empty ranges (parts <= 0:
// parallelParts(); never more ranges than indexes), runs body(begin, end)
// for each, one of them on the calling thread, and returns when all are
// done. An exception from any part is rethrown here after all parts ended
// (the first by range order when several throw).
void parallelFor(qint64 count, int parts,
                 const std::function<void(qint64 begin, qint64 end)> &body);

} // namespace background
