#include "pageview/ManyPagesPdf.h"
#include "pageview/PageView.h"
#include "pageview/PdfFinder.h"
#include "pdf/ClauseIndex.h"
#include "pdf/MakeBombPdf.h"
#include "pdf/MakeRawPdf.h"
#include "pdf/MakeTestPdf.h"
#include "pdf/PdfDocument.h"
#include "platform/Background.h"
#include "support/GuiThreadWork.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace
{

const QString paragraph = QStringLiteral(
    "混凝土结构构件的设计应根据建筑的使用功能、设计使用年限和环境条件，合理选择结构方案、"
    "材料和构造措施，并应在施工图中注明混凝土强度等级、钢筋牌号和环境类别等要求。");

QByteArray pagesPdf(int count)
{
    QList<QStringList> pages;
    for (int i = 1; i <= count; ++i)
        pages.append({QStringLiteral("第%1页").arg(i), paragraph});
    return makeTestPdf(pages);
}

// A shown viewer of a fixed size holding `pdf`, once it is opened.
struct Viewer {
    explicit Viewer(const QByteArray &pdf)
    {
        widget.resize(600, 800);
        widget.show();
        widget.openDocument(pdf);
        opened = waitFor([&] { return !widget.isOpening(); }) && widget.hasDocument() ? 1 : 0;
    }
    bool waitForPages()
    {
        return waitFor(
            [&] { return widget.hasPageImage(widget.renderParams(widget.pageNumber() - 1)); });
    }
    PageView widget;
    int opened = 0;
};

// Where the first line of the paragraph ends: the index of its last character.
int firstLineEnd(const PdfTextPage &page, int from)
{
    for (int i = from; i + 1 < page.boxes.size(); ++i)
        if (!page.boxes[i].isEmpty() && !page.boxes[i + 1].isEmpty() &&
            page.boxes[i + 1].top() > page.boxes[i].bottom())
            return i;
    return -1;
}

TEST(PdfViewer, ADocumentMuPdfRejectsLeavesTheViewerEmpty)
{
    Viewer viewer(QByteArray("%PDF-1.4\nthis is no document\n"));
    EXPECT_EQ(viewer.opened, 0);
    EXPECT_FALSE(viewer.widget.hasDocument());
    EXPECT_EQ(viewer.widget.pageCount(), 0);
    viewer.widget.setPageNumber(3);
    QSignalSpy found(&viewer.widget, &PageView::findFinished);
    viewer.widget.findAllAsync(QStringLiteral("混凝土"));
    ASSERT_TRUE(found.wait(5000));
    EXPECT_EQ(found.at(0).at(1).value<QList<int>>(), QList<int>{});
    EXPECT_EQ(viewer.widget.selectedText(), QString());
    // Drawing the notice must not fail either.
    EXPECT_FALSE(viewer.widget.grab().isNull());
}

TEST(PdfViewer, ADocumentWithoutPagesSaysSo)
{
    Viewer viewer(noPagesPdf());
    EXPECT_EQ(viewer.opened, 1);
    EXPECT_EQ(viewer.widget.pageCount(), 0);
    EXPECT_EQ(viewer.widget.notice(), QStringLiteral("此文档没有页面"));
    EXPECT_FALSE(viewer.widget.grab().isNull());
}

TEST(PdfViewer, APageThatCannotBeReadShowsANoticeAndTheOthersAreShown)
{
    Viewer viewer(cyclicPageTreePdf());
    ASSERT_EQ(viewer.opened, 1);
    PageView &w = viewer.widget;
    ASSERT_EQ(w.pageCount(), 3);
    EXPECT_TRUE(w.isPageReadable(0));
    EXPECT_FALSE(w.isPageReadable(1));
    EXPECT_TRUE(w.isPageReadable(2));
    EXPECT_TRUE(viewer.waitForPages());
    w.setPageNumber(3);
    EXPECT_TRUE(viewer.waitForPages());
    EXPECT_FALSE(w.grab().isNull());
}

// 700 pages of 200 x 200,000 points at the largest zoom are more pixels
// than an int counts: the view zooms as far as its layout fits, and every
// page can still be scrolled to.
TEST(PdfViewer, AHugeLayoutStaysScrollable)
{
    Viewer viewer(samePagesPdf(700, 200, 200000));
    ASSERT_EQ(viewer.opened, 1);
    PageView &w = viewer.widget;
    w.setZoomScale(16);
    EXPECT_GT(w.zoomScale(), 1.0);
    QScrollBar *bar = w.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    EXPECT_NEAR(w.pageNumber(), 350, 2);
    bar->setValue(bar->maximum());
    EXPECT_EQ(w.pageNumber(), 700);
    w.setPageNumber(123);
    bar->setValue(bar->value() + 1); // scrolled by hand: the page at the top counts
    EXPECT_EQ(w.pageNumber(), 123);
}

TEST(PdfViewer, PageNoIsThePageAtTheTopAndIsClamped)
{
    Viewer viewer(pagesPdf(5));
    ASSERT_EQ(viewer.opened, 1);
    EXPECT_EQ(viewer.widget.pageCount(), 5);
    EXPECT_EQ(viewer.widget.pageNumber(), 1);
    viewer.widget.setZoomMode(PageView::ZoomMode::FitWidth); // pages taller than the view
    struct Case {
        int asked, shown;
    };
    for (const Case c :
         {Case{3, 3}, Case{0, 1}, Case{-7, 1}, Case{6, 5}, Case{99, 5}, Case{4, 4}}) {
        viewer.widget.setPageNumber(c.asked);
        EXPECT_EQ(viewer.widget.pageNumber(), c.shown) << "asked for " << c.asked;
    }
    // Scrolling by hand to the top makes the first page current again.
    viewer.widget.verticalScrollBar()->setValue(0);
    EXPECT_EQ(viewer.widget.pageNumber(), 1);
}

TEST(PdfViewer, ZoomModesFitAndZoomScaleSwitchesToCustom)
{
    Viewer viewer(pagesPdf(2));
    PageView &w = viewer.widget;
    EXPECT_EQ(w.zoomMode(), PageView::ZoomMode::WholePage);
    const double wholePage = w.zoomScale();
    w.setZoomMode(PageView::ZoomMode::FitWidth);
    const double fitWidth = w.zoomScale();
    EXPECT_GT(fitWidth, wholePage); // an A5 page in a tall view: the width limits less
    // Fit width is refitted when the view is resized.
    w.resize(900, 800);
    EXPECT_NEAR(w.zoomScale() / fitWidth,
                (900.0 - w.verticalScrollBar()->width() - 20) /
                    (600.0 - w.verticalScrollBar()->width() - 20),
                0.02);
    w.setZoomScale(1.25);
    EXPECT_EQ(w.zoomMode(), PageView::ZoomMode::Custom);
    EXPECT_DOUBLE_EQ(w.zoomScale(), 1.25);
    // 1.0 is actual size: an A5 page (420 points wide) at the screen's resolution.
    w.setZoomScale(1.0);
    EXPECT_NEAR(w.renderParams(0).scale * 420 / (w.logicalDpiX() / 72.0), 420, 1);
    w.setZoomMode(PageView::ZoomMode::WholePage);
    EXPECT_EQ(w.zoomMode(), PageView::ZoomMode::WholePage);
    EXPECT_NE(w.zoomScale(), 1.0);
}

TEST(PdfViewer, AStaleRenderResultIsDroppedAfterAZoomChange)
{
    Viewer viewer(pagesPdf(2));
    // A zoom whose image nobody asked for yet: no event loop runs between
    // these zoom changes (the opening zoom's image may already be drawn).
    viewer.widget.setZoomScale(viewer.widget.zoomScale() * 3);
    const PdfRenderParams before = viewer.widget.renderParams(0);
    viewer.widget.setZoomScale(viewer.widget.zoomScale() * 2 / 3);
    const PdfRenderParams after = viewer.widget.renderParams(0);
    ASSERT_FALSE(before == after);

    // An image of a zoom the view no longer shows arrives only now: nobody
    // wants it. (The old zoom's own image may have been rendered while the
    // document opened, so the late one is of a zoom never asked for.)
    PdfRenderParams stale = before;
    stale.scale *= 3;
    ASSERT_FALSE(stale == after);
    QImage late(10, 10, QImage::Format_ARGB32_Premultiplied);
    late.fill(Qt::white);
    viewer.widget.acceptRenderedPage(stale, late);
    EXPECT_FALSE(viewer.widget.hasPageImage(stale));
    // The new zoom's own image arrives through the queue and is kept.
    EXPECT_TRUE(waitFor([&] { return viewer.widget.hasPageImage(after); }));
    EXPECT_FALSE(viewer.widget.hasPageImage(stale));
}

TEST(PdfViewer, AWordBrokenAtALineEndIsFoundAndMarkedOnBothLines)
{
    const QByteArray pdf = pagesPdf(3);
    const PdfTextPage page = PdfDocument::fromData(pdf).textPage(2);
    const int start = int(page.text.indexOf(paragraph));
    const int lineEnd = firstLineEnd(page, start);
    ASSERT_GT(lineEnd, start);
    const QString word = page.text.mid(lineEnd - 1, 4); // two characters on each line
    ASSERT_EQ(word.size(), 4);

    // The text of the view itself, as find and marks use it.
    const QList<PdfTextRange> hits = findInText(page.text, word);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(page.highlight(hits.first()).size(), 2);

    Viewer viewer(pdf);
    QSignalSpy found(&viewer.widget, &PageView::findFinished);
    viewer.widget.findAllAsync(word);
    ASSERT_TRUE(found.wait(5000));
    EXPECT_EQ(found.at(0).at(1).value<QList<int>>(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(viewer.widget.search(word), 3); // the text is known by now
    // The hit, selected, gives the word back whole across the line end.
    viewer.widget.selectText(2, hits.first());
    EXPECT_EQ(viewer.widget.selectedText(), word);
}

TEST(PdfViewer, SearchCountsInTheBackgroundWhenTheTextIsNotYetRead)
{
    Viewer viewer(pagesPdf(4));
    QSignalSpy counted(&viewer.widget, &PageView::searchCounted);
    viewer.widget.search(QStringLiteral("钢筋牌号"));
    ASSERT_TRUE(counted.wait(5000));
    EXPECT_EQ(counted.at(0).at(1).toInt(), 4);
    // A new search replaces the marks: a text found nowhere counts none.
    EXPECT_EQ(viewer.widget.search(QStringLiteral("木结构")), 0);
}

// Pixels of the view under a mark (its yellow over the white page).
int markedPixels(PageView &viewer)
{
    const QImage view = viewer.grab().toImage();
    int count = 0;
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x) {
            const QColor c = view.pixelColor(x, y);
            count += c.red() > 230 && c.green() > 200 && c.blue() < 200;
        }
    return count;
}

// A catalogue search hands over its words each followed by a space; every
// word is marked, not the words as one phrase.
TEST(PdfViewer, SearchMarksEachWordOfTheText)
{
    Viewer viewer(pagesPdf(4));
    ASSERT_TRUE(viewer.waitForPages());
    QSignalSpy counted(&viewer.widget, &PageView::searchCounted);
    viewer.widget.search(QStringLiteral("混凝土"));
    ASSERT_TRUE(counted.wait(5000));
    EXPECT_EQ(counted.at(0).at(1).toInt(), 8); // twice on each page
    int oneWord = 0;
    EXPECT_TRUE(waitFor([&] { return (oneWord = markedPixels(viewer.widget)) > 0; }));

    const QString ideographicSpace(QChar(0x3000));
    EXPECT_EQ(viewer.widget.search(" 混凝土" + ideographicSpace + "钢筋牌号 混凝土 "), 12);
    EXPECT_GT(markedPixels(viewer.widget), oneWord);
}

TEST(PdfViewer, SelectingChineseTextGivesItInReadingOrderWithoutBreaks)
{
    Viewer viewer(pagesPdf(1));
    PageView &w = viewer.widget;
    w.setZoomMode(PageView::ZoomMode::FitWidth);
    w.setWorkMode(PageView::WorkMode::Select);
    ASSERT_TRUE(viewer.waitForPages());
    const PdfTextPage page = PdfDocument::fromData(pagesPdf(1)).textPage(0);
    const int start = int(page.text.indexOf(paragraph));
    const int last = start + int(paragraph.size()) - 1;
    const double scale = w.renderParams(0).scale;
    const QRect pageRect(QPoint((w.viewport()->width() - int(420 * scale)) / 2, 10), QSize());
    auto at = [&](const QRectF &box, double fraction) {
        return QPointF(pageRect.left() + (box.left() + fraction * box.width()) * scale,
                       pageRect.top() + box.center().y() * scale);
    };
    const QPointF from = at(page.boxes[start], 0.2);
    const QPointF to = at(page.boxes[last], 0.8);
    ASSERT_TRUE(waitFor([&] {
        QMouseEvent press(QEvent::MouseButtonPress, from, from, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w.viewport(), &press);
        QMouseEvent move(QEvent::MouseMove, to, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.viewport(), &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, to, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w.viewport(), &release);
        return !w.selectedText().isEmpty();
    }));
    EXPECT_EQ(w.selectedText(), paragraph);

    // A double click selects the run of Chinese characters under it.
    const QPointF inWord = at(page.boxes[start + 1], 0.5);
    QMouseEvent twice(QEvent::MouseButtonDblClick, inWord, inWord, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w.viewport(), &twice);
    EXPECT_EQ(w.selectedText(), QStringLiteral("混凝土结构构件的设计应根据建筑的使用功能"));
}

// A PDF file gets the document's own pages: their text stays text (and the
// file stays small), not images of the pages.
TEST(PdfViewer, PrintsTheChosenPagesToAPdfFile)
{
    Viewer viewer(pagesPdf(4));
    QTemporaryDir dir;
    auto printer = [&](const QString &name) {
        auto made = std::make_shared<QPrinter>(QPrinter::HighResolution);
        made->setOutputFormat(QPrinter::PdfFormat);
        made->setOutputFileName(dir.filePath(name));
        made->setResolution(150);
        made->setFromTo(2, 3);
        return made;
    };
    // The print dialog's way: on a worker thread, the window going on.
    const auto behind = printer(QStringLiteral("behind.pdf"));
    QSignalSpy finished(&viewer.widget, &PageView::printFinished);
    viewer.widget.printInBackground(behind);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    const PdfDocument printed = PdfDocument::fromFile(behind->outputFileName());
    ASSERT_EQ(printed.pageCount(), 2);
    EXPECT_TRUE(printed.pageText(0).contains(QStringLiteral("第2页")));
    EXPECT_TRUE(printed.pageText(1).contains(QStringLiteral("第3页")));
    EXPECT_LT(QFileInfo(behind->outputFileName()).size(), 200 * 1024);
}

// Whatever moves the view, the page it reports is the page at its top.
TEST(PdfViewer, ReportsThePageAtTheTopWhateverMovedIt)
{
    Viewer viewer(pagesPdf(8));
    PageView &w = viewer.widget;
    w.setZoomMode(PageView::ZoomMode::FitWidth); // pages taller than the view
    int reported = 1;
    QObject::connect(&w, &PageView::pageChanged, [&](int page) { reported = page; });
    QScrollBar *bar = w.verticalScrollBar();
    const struct {
        const char *move;
        std::function<void()> run;
    } moves[] = {
        {"set the page (a find hit)", [&] { w.setPageNumber(5); }},
        {"scroll within the page", [&] { bar->setValue(bar->value() + 20); }},
        {"scroll to the next page",
         [&] { bar->setValue(bar->value() + w.viewport()->height() * 2); }},
        {"zoom in", [&] { w.setZoomScale(w.zoomScale() * 2); }},
        {"zoom out", [&] { w.setZoomScale(w.zoomScale() / 4); }},
        {"whole page", [&] { w.setZoomMode(PageView::ZoomMode::WholePage); }},
        {"set the page again", [&] { w.setPageNumber(2); }},
        {"resize",
         [&] {
             w.setZoomMode(PageView::ZoomMode::FitWidth);
             bar->setValue(bar->maximum() / 2);
             w.resize(300, 800);
             QApplication::processEvents();
         }},
        {"scroll to the end", [&] { bar->setValue(bar->maximum()); }},
    };
    for (const auto &move : moves) {
        move.run();
        EXPECT_EQ(reported, w.pageNumber()) << move.move;
    }
}

TEST(PdfViewer, ADecompressionBombNeverHoldsTheViewerItsFindOrItsEnd)
{
    // Two gigabytes of blanks on page 1: MuPDF would read them for seconds,
    // looking at no abort request meanwhile; the page's content bound now
    // gives the page up as soon as it has counted past it.
    const QByteArray pdf = makeBombPdf(2048, "page two");
    auto viewer = std::make_unique<Viewer>(pdf);
    PageView &w = viewer->widget;
    ASSERT_EQ(viewer->opened, 1);
    QApplication::processEvents(); // page 1 goes to the renderer

    // Turning to page 2 gets it drawn; page 1 cannot be shown.
    w.setPageNumber(2);
    EXPECT_TRUE(waitFor([&] { return w.hasPageImage(w.renderParams(1)); }));
    EXPECT_TRUE(waitFor([&] { return !w.isPageReadable(0); }));

    // A find gives the page up and goes on.
    QSignalSpy found(&w, &PageView::findFinished);
    w.findAllAsync(QStringLiteral("two"));
    ASSERT_TRUE(found.wait(10000));
    EXPECT_EQ(found.at(0).at(1).value<QList<int>>(), QList<int>{2});

    // And the viewer goes whatever its workers are busy with; they give the
    // page up too, so the program's end does not wait on them for long.
    // (Whether a worker is still busy at this moment depends on the machine's
    // speed; the quit tests hold one busy on purpose.)
    w.setPageNumber(1);
    QApplication::processEvents();
    viewer.reset();
    EXPECT_TRUE(background::shutdown(std::chrono::seconds(120)));
    EXPECT_EQ(background::runningCount(), 0);
}

// Pages a point high and 4.5e9 points wide: the image bound holds for the
// image as it is made, its sides rounded up (a fraction of a pixel high
// still makes a row), and the view settles with what the image cache can
// hold instead of rendering without end.
TEST(PdfViewer, PagesAPointHighAndMilesWideStayWithinTheImageBound)
{
    const QByteArray pdf = makeManyPagesPdf(400, "0 0 4500000000 1");
    const PdfDocument document = PdfDocument::fromData(pdf);
    for (const double zoom : {1.0, 0.3, 4.0}) {
        SCOPED_TRACE(zoom);
        Viewer viewer(pdf);
        ASSERT_EQ(viewer.opened, 1);
        QSignalSpy settled(&viewer.widget, &PageView::visiblePagesRendered);
        viewer.widget.setZoomScale(zoom);
        ASSERT_TRUE(waitFor([&] { return settled.count() > 0; }, 60000))
            << "the view never has every page it asks for";
        qint64 cached = 0;
        for (int page = 0; page < 400; ++page) {
            const PdfRenderParams params = viewer.widget.renderParams(page);
            const QSize size = document.renderSize(params);
            EXPECT_LE(qint64(size.width()) * size.height(), 24'000'000) << page;
            if (viewer.widget.hasPageImage(params))
                cached += qint64(size.width()) * size.height() * 4;
        }
        EXPECT_GT(cached, 0);
        EXPECT_LE(cached, PageView::imageCacheBound());
    }
}

// Every key goes to the owner as Qt gives it, with its modifiers.
TEST(PdfViewer, KeysArriveAsQtKeysWithTheirModifiers)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {Qt::Key_PageUp, Qt::NoModifier},
        {Qt::Key_PageDown, Qt::ControlModifier},
        {Qt::Key_C, Qt::ControlModifier},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier},
        {Qt::Key_Equal, Qt::ControlModifier},
        {Qt::Key_Underscore, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_VolumeUp, Qt::NoModifier},
    };
    PageView viewer;
    QSignalSpy keys(&viewer, &PageView::keyPressed);
    for (const Case &c : cases) {
        keys.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QApplication::sendEvent(&viewer, &press);
        ASSERT_EQ(keys.size(), 1) << c.key;
        EXPECT_EQ(keys.at(0).at(0).toInt(), c.key);
        EXPECT_EQ(keys.at(0).at(1).value<Qt::KeyboardModifiers>(), c.modifiers);
    }
}

// A find's current hit is scrolled into view once its page's text is read,
// from far away too, and the counter follows.
TEST(PdfViewer, ShowsTheCurrentHitInView)
{
    Viewer viewer(pagesPdf(8));
    PageView &w = viewer.widget;
    w.setZoomMode(PageView::ZoomMode::FitWidth);
    int reported = 1;
    QObject::connect(&w, &PageView::pageChanged, [&](int page) { reported = page; });
    const QString text = PdfDocument::fromData(pagesPdf(8)).pageText(5);
    const int at = int(text.indexOf(QStringLiteral("第6页")));
    ASSERT_GE(at, 0);
    w.showHit(5, {at, 3});
    ASSERT_TRUE(w.currentHit().has_value());
    EXPECT_EQ(w.currentHit()->page, 5);
    // Shown: the hit's page is at the view's top or just above it.
    ASSERT_TRUE(waitFor([&] { return w.pageNumber() == 6 || w.pageNumber() == 5; }));
    EXPECT_TRUE(waitFor([&] { return w.hasPageImage(w.renderParams(5)); }));
    EXPECT_EQ(reported, w.pageNumber());
    w.clearHit();
    EXPECT_FALSE(w.currentHit().has_value());
}

// Ctrl+A selects the page's text in selection mode only, and a selection is
// also the X11 primary selection where the platform has one.
TEST(PdfViewer, CtrlASelectsThePageInSelectionMode)
{
    Viewer viewer(pagesPdf(3));
    PageView &w = viewer.widget;
    w.setPageNumber(2);
    ASSERT_TRUE(waitFor([&] { return w.hasPageImage(w.renderParams(1)); }));
    QSignalSpy keys(&w, &PageView::keyPressed);
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(&w, &selectAll);
    EXPECT_TRUE(w.selectedText().isEmpty()); // drag mode: the owner's key
    EXPECT_EQ(keys.size(), 1);

    w.setWorkMode(PageView::WorkMode::Select);
    ASSERT_TRUE(waitFor([&] {
        QApplication::sendEvent(&w, &selectAll);
        return !w.selectedText().isEmpty();
    }));
    EXPECT_TRUE(w.selectedText().startsWith(QStringLiteral("第2页")));
    EXPECT_FALSE(w.selectedText().contains(QStringLiteral("第3页")));
    EXPECT_EQ(keys.size(), 1);
    QClipboard *clipboard = QApplication::clipboard();
    if (clipboard->supportsSelection()) {
        EXPECT_EQ(clipboard->text(QClipboard::Selection), w.selectedText());
    }
}

// MuPDF takes seconds to read the page sizes of this document: the reading
// runs off the GUI thread, whose loop goes on meanwhile (a timer keeps
// firing) at a small share of the work's CPU, and the document shows when
// it is read.
TEST(PdfViewer, OpeningASlowDocumentLeavesTheGuiThreadFree)
{
    constexpr int pages = 400000;
    const QByteArray pdf = makeManyPagesPdf(pages);
    PageView viewer;
    viewer.resize(600, 800);
    viewer.show();
    GuiThreadWork gui;
    viewer.openDocument(pdf);
    EXPECT_NE(viewer.pageCount(), pages) << "the document was read on the GUI thread";
    ASSERT_TRUE(waitFor([&] { return viewer.pageCount() == pages; }, 120000));
    gui.stop();
    expectGuiThreadFree(gui);
}

} // namespace

// The finder makes the clause index from the texts it reads, so a find
// afterwards reads no page again; a reference that starts a wrapped line
// ("4.1.1条的规定") is no item.
TEST(PdfFinderIndex, TheClauseIndexComesFromTheTextsTheFinderReads)
{
    const QString reference =
        QStringLiteral("1.0.2 本规范适用于房屋和一般构筑物中承重构件的设计，其材料和强度等级的取值"
                       "应当符合本规范第4.1.1条的规定，并应符合国家现行有关标准的规定。");
    PdfFinder finder(memorySource(
        makeTestPdf({{"1 总则", "1.0.1 为使混凝土结构构件的设计安全可靠，制定本规范。", reference},
                     {"4 材料", "4.1 混凝土", "4.1.1 混凝土强度设计值可按表4.1.1采用。",
                      "表 4.1.1 混凝土强度设计值"}})));
    std::optional<ClauseIndex> index;
    QObject::connect(&finder, &PdfFinder::clauseIndexReady,
                     [&index](const ClauseIndex &made, qint64) { index = made; });
    QList<int> pagesRead;
    QObject::connect(&finder, &PdfFinder::pageTextRead,
                     [&pagesRead](int page, const QString &) { pagesRead.append(page); });
    finder.buildClauseIndex();
    ASSERT_TRUE(waitFor([&index] { return index.has_value(); }));

    QStringList items;
    for (const ClauseItem &item : index->items())
        items.append(citationName(item.id) + QStringLiteral("@") + QString::number(item.page));
    EXPECT_EQ(items, QStringList({"第1章@0", "第1.0.1条@0", "第1.0.2条@0", "第4章@1", "第4.1节@1",
                                  "第4.1.1条@1", "表4.1.1@1"}));

    std::optional<QList<int>> hits;
    QObject::connect(&finder, &PdfFinder::finished,
                     [&hits](quint64, const QString &, const QList<int> &pages) { hits = pages; });
    finder.find(QStringLiteral("混凝土"), 1);
    ASSERT_TRUE(waitFor([&hits] { return hits.has_value(); }));
    EXPECT_EQ(*hits, QList<int>({0, 1, 1, 1}));
    std::sort(pagesRead.begin(), pagesRead.end()); // readers share the pages out
    EXPECT_EQ(pagesRead, QList<int>({0, 1})) << "each page read once";
}
