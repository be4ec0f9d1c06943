// Quitting while the viewer's workers are busy: the view goes, then
// background::shutdown() (what the program calls after its event loop)
// stops every worker and waits for it; nothing is left running and nothing
// reaches the freed view or its printer. Built with the sanitizers too.
#include "pageview/PageView.h"
#include "pageview/PdfFinder.h"
#include "pdf/MakeBombPdf.h"
#include "pdf/MakeTestPdf.h"
#include "platform/Background.h"
#include "support/WaitFor.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{

QByteArray pagesPdf(int count)
{
    QList<QStringList> pages;
    for (int i = 1; i <= count; ++i)
        pages.append({QStringLiteral("第%1页 钢筋的锚固长度应符合本规范的规定。").arg(i)});
    return makeTestPdf(pages);
}

// A shown view that has opened `pdf`.
std::unique_ptr<PageView> openedView(const QByteArray &pdf)
{
    auto view = std::make_unique<PageView>();
    view->resize(600, 800);
    view->show();
    view->openDocument(pdf);
    EXPECT_TRUE(waitFor([&] { return !view->isOpening(); }));
    EXPECT_TRUE(view->hasDocument());
    return view;
}

struct QuitCase {
    const char *name;
    QByteArray (*document)();
    // Starts the work that is still running when the program quits.
    std::function<void(PageView &view, const QString &scratch)> start;
};

class QuitWhileBusy : public testing::TestWithParam<QuitCase>
{
};

TEST_P(QuitWhileBusy, EndsEveryWorkerWithoutTouchingTheFreedView)
{
    const QuitCase &c = GetParam();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    std::unique_ptr<PageView> view = openedView(c.document());
    c.start(*view, scratch.path());
    // Let the work get under way (into MuPDF) before quitting.
    waitFor([] { return false; }, 300);
    EXPECT_GT(background::runningCount(), 0);

    view.reset();
    EXPECT_TRUE(background::shutdown(std::chrono::seconds(120)));
    EXPECT_EQ(background::runningCount(), 0);
    // Whatever was posted before the end finds nothing to reach.
    waitFor([] { return false; }, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuitWhileBusy,
    testing::Values(
        // Printing many pages at a high resolution to a PDF file.
        QuitCase{"Printing", [] { return pagesPdf(60); },
                 [](PageView &view, const QString &scratch) {
                     auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
                     printer->setOutputFormat(QPrinter::PdfFormat);
                     printer->setOutputFileName(scratch + QStringLiteral("/printed.pdf"));
                     printer->setResolution(600);
                     view.printInBackground(printer);
                 }},
        // A find through a document whose first page MuPDF reads for seconds
        // without looking at an abort request.
        QuitCase{"Finding", [] { return makeBombPdf(512, "page two"); },
                 [](PageView &view, const QString &) { view.findAllAsync(QStringLiteral("two")); }},
        // The view's first page renders forever: its worker is stuck in MuPDF.
        QuitCase{"RenderStuck", [] { return makeBombPdf(512, "page two"); },
                 [](PageView &, const QString &) {}}),
    [](const testing::TestParamInfo<QuitCase> &info) { return info.param.name; });

// The find panel's finder alone, reading ahead, goes the same way.
TEST(QuitWhileBusy, AFinderReadingAheadEndsWithTheProgram)
{
    auto finder = std::make_unique<PdfFinder>(memorySource(makeBombPdf(512, "page two")));
    finder->readAhead();
    waitFor([] { return false; }, 300);
    EXPECT_GT(background::runningCount(), 0);
    finder.reset();
    EXPECT_TRUE(background::shutdown(std::chrono::seconds(120)));
    EXPECT_EQ(background::runningCount(), 0);
}

} // namespace
