#include "platform/Background.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;

// Deliveries need an event loop on this thread. A QCoreApplication, not a
// GUI test: the sanitizer pass runs only the tests that need no window
// system, and the races here are what it should see.
class CoreApplication : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_background";
        static char *argv[] = {name, nullptr};
        m_app = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QCoreApplication> m_app;
};
[[maybe_unused]] ::testing::Environment *const coreApplication =
    ::testing::AddGlobalTestEnvironment(new CoreApplication);

// A receiver as the program has them: the mailbox is a member. On the heap
// in the tests, so that a delivery reaching a destroyed one is a use after
// free for AddressSanitizer.
struct Receiver : QObject {
    int delivered = 0; // only on this thread
    background::Mailbox mailbox{this};
};

// ---- Mailbox ---------------------------------------------------------------

TEST(Mailbox, PostFromAWorkerRunsLaterOnTheReceiversThread)
{
    auto receiver = std::make_unique<Receiver>();
    std::thread::id ranOn;
    bool posted = false;
    std::thread([&, sender = receiver->mailbox.sender()] {
        posted = sender.post([&ranOn, r = receiver.get()] {
            ranOn = std::this_thread::get_id();
            ++r->delivered;
        });
    }).join();
    EXPECT_TRUE(posted);
    EXPECT_EQ(receiver->delivered, 0) << "ran at once on the posting thread";
    ASSERT_TRUE(waitFor([&] { return receiver->delivered == 1; }, 5000));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

struct CloseCase {
    const char *name;
    bool destroyReceiver; // else only the mailbox closes, the receiver stays
};

void PrintTo(const CloseCase &c, std::ostream *out)
{
    *out << c.name;
}

class MailboxClosed : public ::testing::TestWithParam<CloseCase>
{
};

// Queued before the close, delivered (or dropped) after it: the call never
// runs, and what it captured is freed, not kept.
TEST_P(MailboxClosed, CallQueuedBeforeNeverRunsAndLaterPostsAreRefused)
{
    auto receiver = std::make_unique<Receiver>();
    const background::Mailbox::Sender sender = receiver->mailbox.sender();
    auto payload = std::make_shared<int>(0);
    bool ran = false;
    std::thread([&] { EXPECT_TRUE(sender.post([&ran, payload] { ran = true; })); }).join();

    if (GetParam().destroyReceiver)
        receiver.reset();
    else
        receiver->mailbox.close();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(ran);
    EXPECT_EQ(payload.use_count(), 1);

    std::thread([&] { EXPECT_FALSE(sender.post([&ran] { ran = true; })); }).join();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(ran);
}

INSTANTIATE_TEST_SUITE_P(Cases, MailboxClosed,
                         ::testing::Values(CloseCase{"ReceiverDestroyed", true},
                                           CloseCase{"MailboxClosed", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Workers post without pause while the receiver is destroyed on its own
// thread: no post reaches it once it is gone, and none is accepted after.
TEST(Mailbox, ManyThreadsPostingWhileTheReceiverIsDestroyed)
{
    constexpr int rounds = 20;
    constexpr int posters = 4;
    for (int round = 0; round < rounds; ++round) {
        auto receiver = std::make_unique<Receiver>();
        Receiver *const target = receiver.get();
        const background::Mailbox::Sender sender = receiver->mailbox.sender();
        bool gone = false; // on this thread only, as the deliveries are
        int lateRuns = 0;
        std::atomic_bool closed = false;
        std::atomic_int acceptedAfterClose = 0;
        auto payload = std::make_shared<int>(0);

        std::vector<std::thread> threads;
        for (int i = 0; i < posters; ++i)
            threads.emplace_back([&] {
                auto post = [&] {
                    return sender.post([&gone, &lateRuns, target, payload] {
                        if (gone) {
                            ++lateRuns;
                            return;
                        }
                        ++target->delivered;
                    });
                };
                while (!closed.load()) {
                    post();
                    std::this_thread::yield();
                }
                for (int after = 0; after < 50; ++after)
                    if (post())
                        ++acceptedAfterClose;
            });

        ASSERT_TRUE(waitFor([&] { return target->delivered >= 20; }, 10000));
        receiver.reset(); // while the posters post
        gone = true;
        closed = true;
        for (std::thread &thread : threads)
            thread.join();
        QCoreApplication::sendPostedEvents();

        EXPECT_EQ(lateRuns, 0) << "round " << round;
        EXPECT_EQ(acceptedAfterClose.load(), 0) << "round " << round;
        EXPECT_EQ(payload.use_count(), 1) << "round " << round;
    }
}

// ---- Running work ----------------------------------------------------------

// Every test leaves nothing running, whatever it checked.
class Work : public ::testing::Test
{
protected:
    void TearDown() override
    {
        background::cancelAll();
        EXPECT_TRUE(background::waitForAll(10s)) << "a work of this test is still running";
    }
};

TEST_F(Work, WaitForAllTimesOutOnRunningWorkUntilCancelAllEndsIt)
{
    std::atomic_bool sawCancel = false;
    background::run(
        [&](const background::CancelFlag &flag) {
            while (!flag.isCancelled())
                std::this_thread::sleep_for(1ms);
            sawCancel = true;
        },
        "cooperative");
    EXPECT_EQ(background::runningCount(), 1);
    EXPECT_FALSE(background::waitForAll(50ms));
    EXPECT_FALSE(sawCancel);

    background::cancelAll();
    EXPECT_TRUE(background::waitForAll(10s));
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(background::runningCount(), 0);
}

// A work stuck where it cannot look at its flag (inside one MuPDF drawing
// operation, say): cancelled by its starter it stays counted, other work
// still runs, and quitting gives up on it after its timeout.
TEST_F(Work, CancelledStuckWorkStaysCountedAndHoldsUpNothingElse)
{
    std::atomic_bool release = false;
    background::CancelFlag stuck = background::run(
        [&](const background::CancelFlag &) {
            while (!release)
                std::this_thread::sleep_for(1ms);
        },
        "stuck");
    stuck.cancel();

    std::atomic_bool otherRan = false;
    background::run([&](const background::CancelFlag &) { otherRan = true; }, "other");
    ASSERT_TRUE(waitFor([&] { return otherRan && background::runningCount() == 1; }, 10000));

    EXPECT_FALSE(background::waitForAll(50ms));
    EXPECT_FALSE(background::shutdown(50ms));
    EXPECT_EQ(background::runningCount(), 1);

    release = true;
    EXPECT_TRUE(background::waitForAll(10s));
}

// What a work holds (a catalogue connection) is gone once waitForAll()
// says the work ended: the process may end right after it.
TEST_F(Work, EndsOnlyAfterWhatItCapturedIsDestroyed)
{
    struct SlowToFree {
        std::atomic_bool *freed;
        ~SlowToFree()
        {
            std::this_thread::sleep_for(50ms);
            *freed = true;
        }
    };
    std::atomic_bool freed = false;
    auto held = std::make_shared<SlowToFree>(SlowToFree{&freed});
    background::run([held = std::move(held)](const background::CancelFlag &) {}, "holder");
    ASSERT_TRUE(background::waitForAll(10s));
    EXPECT_TRUE(freed);
}

// Warnings are recorded from any thread while a test installs this.
std::mutex warningsMutex;
std::vector<QString> warnings;
void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtWarningMsg)
        return;
    const std::lock_guard lock(warningsMutex);
    warnings.push_back(message);
}

TEST_F(Work, ExceptionEscapingWorkIsReportedAndCountsAsEnded)
{
    struct Case {
        const char *name;
        std::function<void()> fail;
        const char *reported; // a part of the warning
    };
    const Case cases[] = {
        {"std-exception", [] { throw std::runtime_error("disk gone"); }, "disk gone"},
        {"other-exception", [] { throw 42; }, "unknown exception"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            const std::lock_guard lock(warningsMutex);
            warnings.clear();
        }
        const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
        background::run([fail = c.fail](const background::CancelFlag &) { fail(); }, c.name);
        const bool ended = background::waitForAll(10s);
        qInstallMessageHandler(previous);

        EXPECT_TRUE(ended);
        EXPECT_EQ(background::runningCount(), 0);
        const std::lock_guard lock(warningsMutex);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(warnings[0].contains(QLatin1String(c.name))) << warnings[0].toStdString();
        EXPECT_TRUE(warnings[0].contains(QLatin1String(c.reported))) << warnings[0].toStdString();
    }
    std::atomic_bool ranAfter = false;
    background::run([&](const background::CancelFlag &) { ranAfter = true; });
    EXPECT_TRUE(background::waitForAll(10s));
    EXPECT_TRUE(ranAfter);
}

// A work blocked on its own condition, not polling its flag: its hook wakes
// it; the hook runs once however often the flag is cancelled.
TEST_F(Work, CancelHookWakesBlockedWorkOnce)
{
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic_int hookCalls = 0;
    std::atomic_bool hookSet = false;
    background::run(
        [&](const background::CancelFlag &flag) {
            flag.onCancel([&] {
                ++hookCalls;
                const std::lock_guard lock(mutex);
                wake.notify_all();
            });
            hookSet = true;
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return flag.isCancelled(); });
        },
        "blocked");
    ASSERT_TRUE(waitFor([&] { return hookSet.load(); }, 10000));
    EXPECT_FALSE(background::waitForAll(50ms));

    background::cancelAll();
    EXPECT_TRUE(background::waitForAll(10s));
    background::cancelAll();
    EXPECT_EQ(hookCalls.load(), 1);

    // Set on a flag that is cancelled already: runs at once.
    background::CancelFlag cancelled;
    cancelled.cancel();
    int lateHookCalls = 0;
    cancelled.onCancel([&] { ++lateHookCalls; });
    cancelled.cancel();
    EXPECT_EQ(lateHookCalls, 1);
}

// The hook of a work that returned without clearing it points into what the
// work freed: the starter cancelling afterwards must not call it.
TEST_F(Work, HookLeftByEndedWorkIsNeverCalled)
{
    std::atomic_int hookCalls = 0;
    background::CancelFlag flag = background::run(
        [&](const background::CancelFlag &mine) {
            auto cookie = std::make_unique<int>(0);
            mine.onCancel([&hookCalls, cookie = cookie.get()] {
                ++hookCalls;
                ++*cookie;
            });
        },
        "leaves-hook");
    ASSERT_TRUE(background::waitForAll(10s));
    flag.cancel();
    EXPECT_TRUE(flag.isCancelled());
    EXPECT_EQ(hookCalls.load(), 0);
}

// A work that starts another while it ends: quitting still waits for both,
// because the new one starts cancelled.
TEST_F(Work, WorkStartedWhileQuittingStartsCancelled)
{
    std::atomic_bool laterStartedCancelled = false;
    background::run(
        [&](const background::CancelFlag &flag) {
            while (!flag.isCancelled())
                std::this_thread::sleep_for(1ms);
            background::run(
                [&](const background::CancelFlag &later) {
                    laterStartedCancelled = later.isCancelled();
                    while (!later.isCancelled())
                        std::this_thread::sleep_for(1ms);
                },
                "later");
        },
        "first");
    EXPECT_TRUE(background::shutdown(5s));
    EXPECT_TRUE(laterStartedCancelled);
    EXPECT_EQ(background::runningCount(), 0);
}

// ---- Data-parallel loop ----------------------------------------------------

struct Split {
    qint64 count;
    int parts;
};

void PrintTo(const Split &split, std::ostream *out)
{
    *out << "count " << split.count << ", parts " << split.parts;
}

class ParallelFor : public ::testing::TestWithParam<Split>
{
};

// The ranges tile [0, count): contiguous, non-empty, as even as can be, no
// more of them than asked or than indexes, one on the calling thread.
TEST_P(ParallelFor, RangesCoverEveryIndexOnce)
{
    const auto [count, parts] = GetParam();
    struct Range {
        qint64 begin, end;
        std::thread::id thread;
    };
    std::mutex mutex;
    std::vector<Range> ranges;
    background::parallelFor(count, parts, [&](qint64 begin, qint64 end) {
        const std::lock_guard lock(mutex);
        ranges.push_back({begin, end, std::this_thread::get_id()});
    });

    const qint64 wantedParts = parts > 0 ? parts : background::parallelParts();
    ASSERT_EQ(qint64(ranges.size()), std::min(count, wantedParts));
    if (count == 0)
        return;
    std::sort(ranges.begin(), ranges.end(),
              [](const Range &a, const Range &b) { return a.begin < b.begin; });
    qint64 next = 0, shortest = count, longest = 0;
    std::set<std::thread::id> threads;
    for (const Range &range : ranges) {
        EXPECT_EQ(range.begin, next);
        EXPECT_LT(range.begin, range.end);
        next = range.end;
        shortest = std::min(shortest, range.end - range.begin);
        longest = std::max(longest, range.end - range.begin);
        threads.insert(range.thread);
    }
    EXPECT_EQ(next, count);
    EXPECT_LE(longest - shortest, 1);
    EXPECT_TRUE(threads.count(std::this_thread::get_id())) << "no range on the calling thread";
    EXPECT_EQ(threads.size(), ranges.size()) << "two ranges ran on one thread";
}

constexpr qint64 maxCount = std::numeric_limits<qint64>::max();
INSTANTIATE_TEST_SUITE_P(Splits, ParallelFor,
                         ::testing::Values(Split{0, 1}, Split{0, 4}, Split{1, 4}, Split{2, 64},
                                           Split{3, 8}, Split{5, 5}, Split{7, 3}, Split{100, 1},
                                           Split{1000, 0}, Split{1000, -3}, Split{maxCount, 3},
                                           Split{maxCount, 7}),
                         [](const auto &info) {
                             return "count" + std::to_string(info.param.count) + "_parts" +
                                    (info.param.parts < 0 ? "minus" : "") +
                                    std::to_string(std::abs(info.param.parts));
                         });

// An exception from one part, on the calling thread or another, comes back
// to the caller, but only once every other part has ended.
TEST(ParallelForFailure, RethrowsAfterEveryPartEnded)
{
    for (const bool onCaller : {true, false}) {
        SCOPED_TRACE(onCaller ? "thrown on the calling thread" : "thrown on another thread");
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic_bool thrown = false;
        std::atomic_int finished = 0;
        try {
            background::parallelFor(4, 4, [&](qint64, qint64) {
                const bool mine = (std::this_thread::get_id() == caller) == onCaller;
                if (mine && !thrown.exchange(true))
                    throw std::runtime_error("part failed");
                std::this_thread::sleep_for(30ms);
                ++finished;
            });
            ADD_FAILURE() << "nothing was rethrown";
        } catch (const std::runtime_error &error) {
            EXPECT_STREQ(error.what(), "part failed");
            EXPECT_EQ(finished.load(), 3);
        }
    }
}

} // namespace
