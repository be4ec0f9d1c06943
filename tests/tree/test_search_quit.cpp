// Quitting while a catalogue search runs: the search is cancelled through
// its flag, its statement stops (every part of a split search) long before
// it would have read every page, and nothing reaches the window that is
// gone.
// Also run under AddressSanitizer, where a delivery to a destroyed runner
// or a worker outliving what it uses would fail the run.
#include "catalogue/Catalogue.h"
#include "catalogue/SampleCatalogue.h"
#include "platform/Background.h"
#include "platform/FaultInjection.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"
#include "tree/CatalogueSearchRunner.h"

#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>

namespace
{

// Only a statement that is never stopped takes this long: the endless one
// never ends, the split one ends once it has read every page (40 s of
// LIKEs). A stopped one makes at most a LIKE or so per part once cancelled.
constexpr std::chrono::milliseconds kHangLimit{60000};
constexpr int kLikesOnceCancelled = 100;

// Pages enough for a search of minutes at a millisecond a page, with rowids
// spread wide enough that the search runs in parts.
void fillLargeCatalogue(sqlite3 *db)
{
    execSql(db, "create table booktypedict(id integer primary key, name text);"
                "insert into booktypedict values(1,'结构设计');"
                "create table books(ID integer primary key, Name text, TypeID integer);"
                "insert into books values(1,'混凝土结构设计规范',1),(2,'建筑抗震设计规范',1);"
                "create table BookContent(BookID integer, Page integer, Content text);"
                "with recursive n(i) as (select 1 union all select i+1 from n where i<40000) "
                "insert into BookContent(rowid, BookID, Page, Content) "
                "select i*50, 1+i%2, i, '混凝土强度等级' from n;");
}

// Every LIKE of the search takes a millisecond; the threads it ran on are
// noted, to see that the search runs in parts.
std::mutex g_likeMutex;
std::set<Qt::HANDLE> g_likeThreads;
int g_likeCount = 0;

void slowLike(FaultPoint point)
{
    if (point != FaultPoint::Like)
        return;
    {
        const std::lock_guard lock(g_likeMutex);
        g_likeThreads.insert(QThread::currentThreadId());
        ++g_likeCount;
    }
    QThread::msleep(1);
}

size_t likeThreads()
{
    const std::lock_guard lock(g_likeMutex);
    return g_likeThreads.size();
}

int likeCount()
{
    const std::lock_guard lock(g_likeMutex);
    return g_likeCount;
}

enum class Slow { EndlessStatement, LikeInParts };
enum class Order { WindowGoesFirst, QuitFirst };

struct QuitCase {
    const char *name;
    Slow search;
    Order order;
};

void PrintTo(const QuitCase &quit, std::ostream *out)
{
    *out << quit.name;
}

class SearchQuit : public ::testing::TestWithParam<QuitCase>
{
protected:
    SearchQuit()
    {
        makeInstallation(dir.path(), testCataloguePassword(), fillLargeCatalogue);
        catalogue = std::make_unique<Catalogue>(dir.path(), testCataloguePassword());
        {
            const std::lock_guard lock(g_likeMutex);
            g_likeThreads.clear();
            g_likeCount = 0;
        }
        setFaultHookForTesting(slowLike);
    }
    ~SearchQuit() override
    {
        background::waitForAll(std::chrono::seconds(20));
        setFaultHookForTesting(nullptr);
    }

    // Starts the search on a runner of the window; returns once it is busy
    // in its statement.
    void startSlowSearch(CatalogueSearchRunner &runner, Slow kind)
    {
        if (kind == Slow::EndlessStatement) {
            runner.start(CatalogueSearch{
                SqlCondition{QStringLiteral(" and (with recursive c(x) as (select 1 union all "
                                            "select x+1 from c) select count(*) from c) > 0"),
                             {}},
                QStringLiteral("endless")});
            QThread::msleep(100);
            return;
        }
        runner.start(buildFullTextSearch(QStringLiteral("混凝土"), {}).value());
        const size_t parts = background::parallelParts() >= 2 ? 2 : 1;
        ASSERT_TRUE(waitFor([parts] { return likeThreads() >= parts; }, 10000))
            << "the search reads its pages on " << parts << " threads";
    }

    QTemporaryDir dir;
    std::unique_ptr<Catalogue> catalogue;
};

TEST_P(SearchQuit, StopsItsStatementAndDeliversNothing)
{
    const QuitCase &quit = GetParam();
    auto window = std::make_unique<QWidget>();
    auto *runner = new CatalogueSearchRunner(*catalogue->connection(), window.get());
    int delivered = 0;
    const auto count = [&delivered] { ++delivered; };
    QObject::connect(runner, &CatalogueSearchRunner::fullTextFinished, count);
    QObject::connect(runner, &CatalogueSearchRunner::catalogueFinished, count);
    QObject::connect(runner, &CatalogueSearchRunner::failed, count);
    startSlowSearch(*runner, quit.search);
    ASSERT_EQ(background::runningCount(), 1);

    const int likesBefore = likeCount();
    if (quit.order == Order::WindowGoesFirst)
        window.reset();
    EXPECT_TRUE(background::shutdown(kHangLimit)) << "the statement never stopped";
    EXPECT_EQ(background::runningCount(), 0);
    EXPECT_LT(likeCount() - likesBefore, kLikesOnceCancelled)
        << "a part of the search read on after it was cancelled";

    // Whatever was posted would run now.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
    window.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, SearchQuit,
    ::testing::Values(
        QuitCase{"EndlessStatementWindowGoesFirst", Slow::EndlessStatement, Order::WindowGoesFirst},
        QuitCase{"EndlessStatementQuitFirst", Slow::EndlessStatement, Order::QuitFirst},
        QuitCase{"LikeInPartsWindowGoesFirst", Slow::LikeInParts, Order::WindowGoesFirst},
        QuitCase{"LikeInPartsQuitFirst", Slow::LikeInParts, Order::QuitFirst}),
    [](const ::testing::TestParamInfo<QuitCase> &info) { return info.param.name; });

} // namespace
