// The search that runs beside the window: the same results as the search on
// the window's own connection, failures as messages, and searches abandoned
// at any point without a signal or a dangling runner.
#include "TreeFixtures.h"

#include "catalogue/Database.h"
#include "platform/Background.h"
#include "tree/CatalogueSearchRunner.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeCatalogue.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

namespace
{

class Runner : public TreeTest
{
protected:
    // Runs the event loop until the runner delivered (or five seconds pass).
    static void waitForSignal(CatalogueSearchRunner &runner)
    {
        QEventLoop loop;
        QObject::connect(&runner, &CatalogueSearchRunner::fullTextFinished, &loop,
                         &QEventLoop::quit);
        QObject::connect(&runner, &CatalogueSearchRunner::catalogueFinished, &loop,
                         &QEventLoop::quit);
        QObject::connect(&runner, &CatalogueSearchRunner::failed, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // Lets every posted call run.
    static void settle()
    {
        ASSERT_TRUE(background::waitForAll(std::chrono::milliseconds(5000)));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    FullTextSearch concrete = buildFullTextSearch(QStringLiteral("混凝土"), {}).value();
    CatalogueSearch byName = buildCatalogueSearch({FieldRow{0, QStringLiteral("规范")}}).value();
};

TEST_F(Runner, FullTextResultsBuildTheSameTreeAsTheSearchOnTheWindowsConnection)
{
    TreeTab *resultTab = buildTabs();
    showFullTextResults(&pageLeft, resultTab, concrete);
    const QStringList synchronous = outline(resultTab->treeView());

    CatalogueSearchRunner runner(connection());
    QSignalSpy finished(&runner, &CatalogueSearchRunner::fullTextFinished);
    runner.start(concrete);
    EXPECT_TRUE(runner.isRunning());
    waitForSignal(runner);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(runner.isRunning());

    resultTab->clearNodes();
    showFullTextResults(&pageLeft, resultTab, concrete,
                        finished.at(0).at(0).value<FullTextResults>());
    EXPECT_EQ(outline(resultTab->treeView()), synchronous);
}

TEST_F(Runner, CatalogueResultsBuildTheSameTreeAsTheSearchOnTheWindowsConnection)
{
    TreeTab *resultTab = buildTabs();
    showCatalogueResults(&pageLeft, resultTab, byName);
    const QStringList synchronous = outline(resultTab->treeView());

    CatalogueSearchRunner runner(connection());
    QSignalSpy finished(&runner, &CatalogueSearchRunner::catalogueFinished);
    runner.start(byName);
    waitForSignal(runner);
    ASSERT_EQ(finished.size(), 1);
    const auto results = finished.at(0).at(0).value<CatalogueResults>();
    EXPECT_EQ(results.count, 3);

    resultTab->clearNodes();
    showCatalogueResults(&pageLeft, resultTab, byName, results);
    EXPECT_EQ(outline(resultTab->treeView()), synchronous);
}

TEST_F(Runner, UsesTheTreeCatalogueByDefault)
{
    CatalogueSearchRunner runner;
    QSignalSpy finished(&runner, &CatalogueSearchRunner::fullTextFinished);
    runner.start(concrete);
    waitForSignal(runner);
    ASSERT_EQ(finished.size(), 1);
    const auto results = finished.at(0).at(0).value<FullTextResults>();
    EXPECT_EQ(results.books, 2);
    EXPECT_EQ(results.hits.size(), 4);
}

TEST_F(Runner, FailureComesAsTheCataloguesMessage)
{
    CatalogueSearchRunner runner(connection());
    QSignalSpy failed(&runner, &CatalogueSearchRunner::failed);
    QSignalSpy finished(&runner, &CatalogueSearchRunner::catalogueFinished);
    runner.start(CatalogueSearch{SqlCondition{QStringLiteral(" and no_such_column=1"), {}},
                                 QStringLiteral("x")});
    waitForSignal(runner);
    ASSERT_EQ(failed.size(), 1);
    const QString message = failed.at(0).at(0).toString();
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("目录文件 data.dat 已损坏或无法读取。\nError executing SQL: ")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("no_such_column"))) << message.toStdString();
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_FALSE(runner.isRunning());
}

// Abandoned before the worker ends, after it has posted its results, or by
// a new search: no signal comes for the abandoned search.
TEST_F(Runner, CancelledSearchNeverSignals)
{
    CatalogueSearchRunner runner(connection());
    QSignalSpy finished(&runner, &CatalogueSearchRunner::fullTextFinished);
    runner.start(concrete);
    runner.cancel();
    EXPECT_FALSE(runner.isRunning());
    settle();
    EXPECT_TRUE(finished.isEmpty());

    runner.start(concrete);
    ASSERT_TRUE(
        background::waitForAll(std::chrono::milliseconds(5000))); // posted, not yet delivered
    runner.cancel();
    settle();
    EXPECT_TRUE(finished.isEmpty());
}

TEST_F(Runner, NewSearchAbandonsTheRunningOne)
{
    CatalogueSearchRunner runner(connection());
    QSignalSpy fullText(&runner, &CatalogueSearchRunner::fullTextFinished);
    QSignalSpy catalogueDone(&runner, &CatalogueSearchRunner::catalogueFinished);
    runner.start(concrete);
    runner.start(byName);
    waitForSignal(runner);
    settle();
    EXPECT_TRUE(fullText.isEmpty());
    EXPECT_EQ(catalogueDone.size(), 1);
}

TEST_F(Runner, RunnerDestroyedMidSearchLeavesNothingBehind)
{
    int delivered = 0;
    {
        auto runner = std::make_unique<CatalogueSearchRunner>(connection());
        QObject::connect(runner.get(), &CatalogueSearchRunner::fullTextFinished,
                         [&delivered] { ++delivered; });
        runner->start(concrete);
    }
    {
        auto runner = std::make_unique<CatalogueSearchRunner>(connection());
        QObject::connect(runner.get(), &CatalogueSearchRunner::fullTextFinished,
                         [&delivered] { ++delivered; });
        runner->start(concrete);
        ASSERT_TRUE(background::waitForAll(std::chrono::milliseconds(5000))); // its call is posted
    }
    settle();
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(background::runningCount(), 0);
}

// A search that would run for minutes stops soon after it is abandoned,
// whether its statement has started or not.
TEST_F(Runner, AbandonedSearchStopsItsStatement)
{
    const CatalogueSearch endless{
        SqlCondition{QStringLiteral(" and (with recursive c(x) as (select 1 union all select "
                                    "x+1 from c) select count(*) from c) > 0"),
                     {}},
        QStringLiteral("endless")};
    // The statement never ends unless stopped: the limit only keeps a
    // failing run from hanging.
    for (const int runningMs : {0, 100}) {
        {
            CatalogueSearchRunner runner(connection());
            runner.start(endless);
            QThread::msleep(runningMs);
        }
        EXPECT_TRUE(background::waitForAll(std::chrono::seconds(60))) << runningMs;
    }
}

// The worker has its own connection: the window's connection can be closed
// (the catalogue object gone) while a search runs.
TEST_F(Runner, SearchOutlivesTheConnectionItWasOpenedFrom)
{
    CatalogueSearchRunner runner(connection());
    QSignalSpy finished(&runner, &CatalogueSearchRunner::fullTextFinished);
    runner.start(concrete);
    setTreeCatalogue(nullptr);
    catalogue.reset();
    waitForSignal(runner);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).value<FullTextResults>().books, 2);
}

} // namespace
