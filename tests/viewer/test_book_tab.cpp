/*
 * Checks the stored-document reader and the viewer tab built on it. readDocumentFile deciphers a
 * file with the test key and returns its bytes followed by one zero byte. Each BookTab test gets a
 * new tab attached to its own QTabWidget window, with the key set, pageChanged counted in
 * pageChanges and every message box recorded in boxes. openPages builds a PDF, stores it
 * enciphered, opens it, waits for the worker to finish and then zeroes the count, so later
 * expectations count only the test's own commands. The tests call the tab's commands directly,
 * answer modal dialogs through ModalAnswers and check page, zoom, work mode, clipboard and
 * sub-page state.
 */
#include "viewer/BookTabFixture.h"
#include "viewer/FindPanel.h"

#include "crypto/DocumentFile.h"
#include "pageview/ManyPagesPdf.h"
#include "pageview/PageView.h"
#include "pdf/MakeRawPdf.h"
#include "support/GuiThreadWork.h"
#include "viewer/ExpandPanel.h"

#include <QClipboard>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <stdexcept>

namespace
{

// ---- Reading the document file ------------------------------------------

TEST(DocumentFile, HandsOverTheDecipheredBytesAndOneZeroByte)
{
    // The directory and the file written into it are removed when this scope ends.
    QTemporaryDir dir;
    // Lengths around the cipher's block and the reader's 8 MiB slices.
    for (const qint64 size : {qint64(0), qint64(5), qint64(13), qint64(8 << 20) + 13}) {
        // Uninitialized is enough because the loop below writes every byte; for size 0 the loop
        // does nothing and the file holds an enciphered empty input.
        QByteArray plain(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            plain[i] = char(i * 7 + i / 251);
        // The same name is used for every size, so each round writes over the previous document.
        const QString path = dir.filePath(QStringLiteral("doc"));
        writeFile(path, encipher(plain));

        // For size 13 the result must hold 14 bytes: the 13 plain bytes, then '\0' at index 13.
        // For size 0 it is the single zero byte.
        const QByteArray document = readDocumentFile(path, testDocumentKey());
        ASSERT_EQ(document.size(), size + 1) << size;
        EXPECT_EQ(document.left(size), plain) << size;
        EXPECT_EQ(document.at(size), '\0') << size;
    }
}

TEST(DocumentFile, AMissingFileIsAnErrorNamingIt)
{
    // The directory does not exist, and the name is not ASCII, so the check below also covers the
    // path arriving in what() as UTF-8 text.
    const QString path = QStringLiteral("/nonexistent/书.pdf");
    try {
        readDocumentFile(path, testDocumentKey());
        // Reached only if the read returns normally; any exception other than DocumentFileError
        // leaves the test and GoogleTest reports it as a failure.
        FAIL() << "no error";
    } catch (const DocumentFileError &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(path)) << error.what();
    }
}

TEST(DocumentFile, AnAbandonedReadGivesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc"));
    // The content is not enciphered and is never deciphered here, because the read is abandoned at
    // the first progress report. 20 MiB is more than two of the reader's 8 MiB slices.
    writeFile(path, QByteArray(20 << 20, 'x'));
    int calls = 0;
    // The callback returns false on its first call. Exactly one call and an empty result show that
    // the reader stops there and returns nothing read so far.
    const QByteArray document = readDocumentFile(path, testDocumentKey(), [&calls](int) {
        ++calls;
        return false;
    });
    EXPECT_TRUE(document.isEmpty());
    EXPECT_EQ(calls, 1);
}

// ---- Opening ------------------------------------------------------------

TEST_F(BookTabTest, OpenFileShowsTheWholeFirstPageOnTheDocumentSubPage)
{
    // The tab starts on the information sub-page and in fit-width mode, so the checks below show
    // that opening a file resets both.
    pages()->setCurrentWidget(infoPage());
    tab->fitWidth();
    const QString path = storeDocument(makeTestPdf(numberedPages(4)));
    tab->openFile(path);
    waitForOpen();

    EXPECT_EQ(tab->fileName(), path);
    EXPECT_EQ(tab->pageCount(), 4);
    EXPECT_EQ(tab->pageNumber(), 1);
    EXPECT_EQ(tab->zoomMode(), PageView::ZoomMode::WholePage);
    // Opening emits pageChanged once, for page 1, with the tab itself as sender.
    EXPECT_EQ(pageChanges, 1);
    EXPECT_EQ(lastSender, tab);
    EXPECT_EQ(pages()->currentWidget(), contentPage());
}

TEST_F(BookTabTest, TheTabIsTheLastAndActivePageWithTwoSubPagesAtTheBottom)
{
    // A second tab is attached after the fixture's tab. It becomes the window's last page and its
    // current page, while the fixture's tab keeps its own sub-pages.
    auto *second = new BookTab(window.get());
    second->setWindowTitle(QStringLiteral("第二本"));
    second->attachTo(window.get());
    EXPECT_EQ(window->count(), 2);
    EXPECT_EQ(window->currentWidget(), second);
    EXPECT_EQ(window->tabText(1), QStringLiteral("第二本"));

    EXPECT_EQ(pages()->tabPosition(), QTabWidget::South);
    ASSERT_EQ(pages()->count(), 2);
    EXPECT_EQ(pages()->tabText(0), QStringLiteral("规范内容"));
    EXPECT_EQ(pages()->tabText(1), QStringLiteral("规范信息"));
    EXPECT_EQ(pages()->currentIndex(), 0);
    EXPECT_EQ(tab->pageView()->parentWidget(), contentPage());
    EXPECT_EQ(infoText()->parentWidget(), infoPage());
    EXPECT_TRUE(infoText()->isReadOnly());
    EXPECT_EQ(infoText()->font().pointSize(), 12);
    EXPECT_EQ(infoText()->font().families().value(0), QStringLiteral("宋体"));
    // The finder and the find panel do not exist before showFindPanel is first called.
    EXPECT_EQ(tab->finder(), nullptr);
    EXPECT_EQ(findPanel(), nullptr);
}

TEST_F(BookTabTest, AnEmptyFileOpensAsAnEmptyDocument)
{
    // An empty plain text still yields an enciphered file. It opens with zero pages and still
    // reports one page change.
    tab->openFile(storeDocument({}));
    waitForOpen();
    EXPECT_EQ(tab->pageCount(), 0);
    EXPECT_EQ(tab->zoomMode(), PageView::ZoomMode::WholePage);
    EXPECT_EQ(pageChanges, 1);
}

TEST_F(BookTabTest, ADocumentTheViewerRejectsLeavesTheTabEmptyAndWorking)
{
    // The header alone makes the bytes look like a PDF. The viewer then rejects the body, and the
    // tab must end with zero pages.
    tab->openFile(storeDocument(QByteArrayLiteral("%PDF-1.4\nthis is no document at all")));
    waitForOpen();
    EXPECT_EQ(tab->pageCount(), 0);
    EXPECT_EQ(pageChanges, 1);
    // Every command still answers without a document.
    tab->nextPage();
    tab->lastPage();
    tab->zoomIn();
    tab->fitWidth();
    tab->markKeyword(QStringLiteral("混凝土"));
    tab->copyText();
    tab->showFindPanel();
    findEdit()->setText(QStringLiteral("混凝土"));
    tab->findPanel()->findButtonClicked();
    ASSERT_TRUE(waitFor([this] { return !tab->isFinding(); }));
    EXPECT_EQ(findResults()->count(), 0);
    EXPECT_EQ(child<QLabel>("findMessage")->text(), QStringLiteral("没有发现您要查找的内容！"));
}

// MuPDF takes seconds to read this document's pages: the reading runs off
// the GUI thread, whose loop goes on meanwhile (a timer keeps firing) at a
// small share of the work's CPU, and the document shows when read.
TEST_F(BookTabTest, ADocumentMuPdfReadsForSecondsOpensWhileTheWindowGoesOn)
{
    // The page count is large enough that reading takes seconds, so the check right after openFile
    // can tell whether the read was synchronous.
    constexpr int pages = 400000;
    const QString path = storeDocument(makeManyPagesPdf(pages));
    // Started before openFile, so the GUI thread's work is measured over the whole read; it is
    // stopped before the check.
    GuiThreadWork gui;
    tab->openFile(path);
    // If the count already equals pages when openFile returns, the pages were read before control
    // came back to the GUI thread.
    EXPECT_NE(tab->pageCount(), pages) << "the document was read on the GUI thread";
    // The 120 s limit covers a slow read; the wait keeps the event loop running, so the result can
    // reach the tab.
    ASSERT_TRUE(waitFor([this] { return tab->pageCount() == pages; }, 120000));
    gui.stop();
    expectGuiThreadFree(gui);
    EXPECT_EQ(tab->pageNumber(), 1);
}

TEST_F(BookTabTest, AFileThatCannotBeReadThrowsAMessageAndKeepsThePath)
{
    // The file was never written. openFile throws at once, after the path has been recorded and
    // before any page change is emitted.
    const QString path = dir.filePath(QStringLiteral("missing"));
    EXPECT_THROW(tab->openFile(path), std::runtime_error);
    EXPECT_EQ(tab->fileName(), path);
    EXPECT_EQ(tab->pageCount(), 0);
    EXPECT_EQ(pageChanges, 0);
}

// The document opens on a worker; the page and the keyword asked for
// meanwhile are applied when it shows.
TEST_F(BookTabTest, ThePageAskedForWhileTheDocumentOpensIsKept)
{
    // The page and the keyword are asked for before the worker has finished. The tab must hold
    // them and apply them when the document shows.
    tab->openFile(storeDocument(makeTestPdf(numberedPages(5))));
    tab->setPageNumber(4);
    tab->markKeyword(QStringLiteral("钢筋"));

    ASSERT_TRUE(waitFor([this] { return tab->pageCount() == 5; }));
    EXPECT_EQ(tab->pageNumber(), 4);
    EXPECT_EQ(tab->zoomMode(), PageView::ZoomMode::WholePage);
    // Two changes: page 1 on opening, then page 4 applied afterwards.
    EXPECT_EQ(pageChanges, 2); // page 1 on opening, then the page asked for
}

TEST_F(BookTabTest, ClosingTheTabWhileItsDocumentOpensIsSafe)
{
    // With 3000 pages the worker is most likely still reading when the tab is deleted.
    tab->openFile(storeDocument(makeManyPagesPdf(3000)));
    delete tab;
    // The fixture keeps no pointer to a deleted tab; the window no longer owns it either.
    tab = nullptr;
    // Delivers any event the worker posted for the deleted tab; the test passes if this returns
    // and the window is empty.
    QApplication::processEvents();
    EXPECT_EQ(window->count(), 0);
}

// The file is read as the pages are shown, through a cache smaller than
// this document: cut short under the open tab (while the clause index reads
// every page), a page read from the file afterwards says it cannot be shown,
// and the tab goes on.
TEST_F(BookTabTest, AFileCutShortUnderTheTabGivesPagesThatCannotBeShown)
{
    constexpr int pages = 30;
    // The padded document is larger than the view's page cache, so later pages must be read from
    // the file again.
    const QString path = storeDocument(paddedPagesPdf(pages, 300000));
    showWindow();
    tab->openFile(path);
    waitForOpen();
    PageView *view = tab->pageView();
    ASSERT_EQ(tab->pageCount(), pages);
    // Waits until page 1 has been drawn, so its image exists before the file is cut.
    ASSERT_TRUE(waitFor([view] { return view->hasPageImage(view->renderParams(0)); }));
    {
        QFile file(path);
        // The file is cut to a tenth of its size; the QFile closes at the end of the block, before
        // any further page is read.
        ASSERT_TRUE(file.resize(file.size() / 10));
    }

    // Page 5: not drawn ahead, and among the first pages the index reads.
    tab->setPageNumber(5);
    // Page 5 has not been drawn yet, so it must be read from the shortened file and is reported
    // unreadable. Page 1 stays readable because it was read before the cut.
    ASSERT_TRUE(waitFor([view] { return !view->isPageReadable(4); }));
    EXPECT_TRUE(view->isPageReadable(0));
    // Forces a paint of the page that cannot be shown; the commands that follow must still work,
    // ending on page 30.
    view->viewport()->repaint();
    tab->lastPage();
    tab->markKeyword(QStringLiteral("钢筋"));
    EXPECT_EQ(tab->pageNumber(), pages);
}

// ---- Pages ----------------------------------------------------------------

TEST_F(BookTabTest, ThePageSetterShowsTheDocumentAndTellsTheHandler)
{
    openPages(numberedPages(6));
    pages()->setCurrentWidget(infoPage());
    // The handler connected in SetUp is present, so setting the page brings the document sub-page
    // back.
    tab->setPageNumber(3);
    EXPECT_EQ(tab->pageNumber(), 3);
    EXPECT_EQ(pageChanges, 1);
    EXPECT_EQ(pages()->currentWidget(), contentPage());
}

TEST_F(BookTabTest, ThePageSetterWithoutAHandlerLeavesTheSubPageAlone)
{
    openPages(numberedPages(6));
    // With the pageChanged handler disconnected, the same setter must leave the information
    // sub-page showing.
    QObject::disconnect(pageChangeConnection);
    pages()->setCurrentWidget(infoPage());
    tab->setPageNumber(3);
    EXPECT_EQ(tab->pageNumber(), 3);
    EXPECT_EQ(pages()->currentWidget(), infoPage());
}

TEST_F(BookTabTest, PageCommandsGoThroughTheSetter)
{
    openPages(numberedPages(6));
    // Plain functions, not pointers to members: GCC 12's ASan+UBSan build
    // miscompiles a pointer-to-member call in such a loop (the vptr check of
    // `this` reads a spill slot that no path has written).
    using Command = void (*)(BookTab &);
    struct Step {
        Command command;
        int page;
    };
    // Each step's page is the page expected after it. The last step stays on page 1, yet the count
    // still goes up, so every command reports a change even when the page is clamped.
    const Step steps[] = {
        {[](BookTab &t) { t.nextPage(); }, 2},     {[](BookTab &t) { t.lastPage(); }, 6},
        {[](BookTab &t) { t.previousPage(); }, 5}, {[](BookTab &t) { t.firstPage(); }, 1},
        {[](BookTab &t) { t.previousPage(); }, 1}, // the viewer clamps
    };
    int changes = 0;
    for (const Step &step : steps) {
        step.command(*tab);
        EXPECT_EQ(tab->pageNumber(), step.page);
        EXPECT_EQ(pageChanges, ++changes);
    }
}

// ---- Zoom -------------------------------------------------------------------

TEST_F(BookTabTest, ZoomStepsAreTestedOnTheScaleBeforeTheStep)
{
    openPages(numberedPages(2));
    // Plain functions for the reason given in PageCommandsGoThroughTheSetter.
    const auto zoomIn = [](BookTab &t) { t.zoomIn(); };
    const auto zoomOut = [](BookTab &t) { t.zoomOut(); };
    struct Case {
        double before;
        void (*command)(BookTab &);
        double after;
    };
    // Each step is 0.25, and the limits 0.25 and 5.0 are checked on the scale before the step. So
    // 5.0 in stays 5.0, but 4.9 in gives 5.15; 0.25 out stays 0.25, but 0.3 out gives 0.05.
    const Case cases[] = {
        {1.0, zoomIn, 1.25}, {1.0, zoomOut, 0.75},  {5.0, zoomIn, 5.0},
        {4.9, zoomIn, 5.15}, {0.25, zoomOut, 0.25}, {0.3, zoomOut, 0.05},
    };
    for (const Case &c : cases) {
        tab->pageView()->setZoomScale(c.before);
        c.command(*tab);
        // A tolerance is needed because sums such as 4.9 + 0.25 are not exact in floating point.
        EXPECT_NEAR(tab->pageView()->zoomScale(), c.after, 1e-9) << "from " << c.before;
        EXPECT_EQ(tab->zoomMode(), PageView::ZoomMode::Custom);
    }
}

TEST_F(BookTabTest, FitCommandsSetTheZoomMode)
{
    openPages(numberedPages(2));
    tab->fitWidth();
    EXPECT_EQ(tab->zoomMode(), PageView::ZoomMode::FitWidth);
    tab->fitWindow();
    EXPECT_EQ(tab->zoomMode(), PageView::ZoomMode::WholePage);
}

// ---- Go to page ---------------------------------------------------------------

ModalAnswers::Answer answerPage(const QString &text, QString *askedWith = nullptr)
{
    // ASSERT_NE inside this void lambda only returns from the lambda; the dialog is then left open
    // and ModalAnswers does not close it.
    return [text, askedWith](QWidget *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->windowTitle(), QStringLiteral("转到指定页"));
        // The expected range is 1–6, so this answer fits only six-page documents.
        EXPECT_EQ(input->labelText(), QStringLiteral("请输入页号（1–6）："));
        if (askedWith) {
            *askedWith = input->textValue();
            // Selected: what is typed replaces it.
            const auto *edit = input->findChild<QLineEdit *>();
            // The whole of the offered text must be selected.
            EXPECT_TRUE(edit && edit->selectedText() == edit->text());
        }
        // The text is set and the dialog accepted from within the timer slot, which returns the
        // tab's modal loop to askForPage.
        input->setTextValue(text);
        input->accept();
    };
}

TEST_F(BookTabTest, ToPageGoesToTheNumberGiven)
{
    openPages(numberedPages(6));
    tab->setPageNumber(2);
    pageChanges = 0;
    QString offered;
    // The offered text is captured from the first question; it must be the page shown, 2.
    ModalAnswers answers({answerPage(QStringLiteral("4"), &offered)});
    tab->askForPage();
    EXPECT_EQ(offered, QStringLiteral("2")); // the page shown
    EXPECT_EQ(tab->pageNumber(), 4);
    EXPECT_EQ(tab->pageNumber(), 4);
    EXPECT_EQ(pageChanges, 1);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(BookTabTest, ToPageWithLettersOrOutsideTheRangeSaysSoAndAsksAgain)
{
    openPages(numberedPages(6));
    QString offeredAgain;
    // The answers are used in order: three bad entries each give an error box and a new question,
    // and the fourth is accepted.
    ModalAnswers answers({answerPage(QStringLiteral("abc")), answerPage(QStringLiteral("7")),
                          answerPage(QStringLiteral("0")),
                          answerPage(QStringLiteral("5"), &offeredAgain)});
    tab->askForPage();
    EXPECT_EQ(boxes.texts(), (QStringList{"请输入正确的数字！", "没有第7页，请输入1–6之间的页号！",
                                          "没有第0页，请输入1–6之间的页号！"}));
    ASSERT_EQ(boxes.boxes().size(), 3);
    EXPECT_EQ(boxes.boxes().first().icon, QMessageBox::Critical);
    // After bad entries the question still offers the page shown, 1, and neither the entry typed
    // nor 6.
    EXPECT_EQ(offeredAgain, QStringLiteral("1")); // the page shown, never clamped to 6
    EXPECT_EQ(tab->pageNumber(), 5);
}

TEST_F(BookTabTest, ToPageCancelledLeavesThePage)
{
    openPages(numberedPages(6));
    tab->setPageNumber(3);
    pageChanges = 0;
    // No answers are given, so ModalAnswers rejects the question and no page change follows.
    ModalAnswers answers({}); // rejects the question
    tab->askForPage();
    EXPECT_EQ(answers.dialogsSeen(), 1);
    EXPECT_EQ(tab->pageNumber(), 3);
    EXPECT_EQ(pageChanges, 0);
}

// ---- Copy -----------------------------------------------------------------------

TEST_F(BookTabTest, CopyTextTakesTheDocumentSelection)
{
    // The word appears only on page 2.
    openPages(numberedPages(3, QStringLiteral("混凝土保护层"), {2}));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // With nothing selected, copyText leaves the clipboard as it was.
    tab->copyText(); // nothing selected
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    selectWord(2, QStringLiteral("混凝土保护层"));
    EXPECT_EQ(tab->selectedText(), QStringLiteral("混凝土保护层"));
    tab->copyText();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("混凝土保护层"));
}

TEST_F(BookTabTest, CopyTextOnTheInformationPageTakesTheMemoSelection)
{
    openPages(numberedPages(1));
    // The record's name is what the information text shows; the tab takes ownership of the record.
    auto record = std::make_unique<BookRecord>();
    record->Name = QStringLiteral("混凝土结构设计规范");
    tab->setBookData(std::move(record));
    pages()->setCurrentWidget(infoPage());

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    tab->copyText(); // nothing selected
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    // From the value on line 3 into line 5: the line ends come across.
    QTextCursor cursor(infoText()->document()->findBlockByNumber(2));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 13);
    cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 2);
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 3);
    infoText()->setTextCursor(cursor);
    tab->copyText();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("混凝土结构设计规范\n\n【规 "));
}

// ---- Keys -------------------------------------------------------------------------

TEST_F(BookTabTest, ViewerKeysAsTheTableGives)
{
    // Shown first, so the view has a real height for the screen-step checks.
    showWindow(); // the screen keys read on by the view's height
    openPages(numberedPages(9, QStringLiteral("钢筋"), {1}));
    int modeChanges = 0;
    // Counts workModeChanged, so the test can tell that only the mode keys raise it.
    QObject::connect(tab, &BookTab::workModeChanged, [&modeChanges] { ++modeChanges; });

    enum Effect {
        None,
        Page,
        Mode,
        ZoomUp,
        ZoomDown,
        FindPanel,
        Copied,
        Asked,
        ScreenUp,
        ScreenDown
    };
    struct Key {
        int code;
        bool ctrl;
        Effect effect;
        int value; // the page or work mode expected
    };
    // For Page entries, value is the page expected from page 5. For Mode entries it sets the
    // starting mode: 0 starts in Select and expects Drag, 1 starts in Drag and expects Select.
    const Key keys[] = {
        {Qt::Key_PageUp, false, ScreenUp, 0},
        {Qt::Key_PageUp, true, Page, 1},
        {Qt::Key_PageDown, false, ScreenDown, 0},
        {Qt::Key_PageDown, true, Page, 9},
        {Qt::Key_End, false, Page, 9},
        {Qt::Key_End, true, Page, 9},
        {Qt::Key_Home, false, Page, 1},
        {Qt::Key_Home, true, Page, 1},
        {Qt::Key_Space, false, ScreenDown, 0},
        {Qt::Key_Space, true, None, 0},
        {Qt::Key_C, false, None, 0},
        {Qt::Key_C, true, Copied, 0},
        {Qt::Key_F, false, None, 0},
        {Qt::Key_F, true, FindPanel, 0},
        {Qt::Key_G, false, None, 0},
        {Qt::Key_G, true, Asked, 0},
        {Qt::Key_H, false, None, 0},
        {Qt::Key_H, true, Mode, 0},
        {Qt::Key_P, false, None, 0},
        {Qt::Key_P, true, Asked, 0},
        {Qt::Key_T, false, None, 0},
        {Qt::Key_T, true, Mode, 1},
        {Qt::Key_Plus, false, None, 0},
        {Qt::Key_Plus, true, ZoomUp, 0},
        {Qt::Key_Equal, true, ZoomUp, 0},
        {Qt::Key_Equal, false, None, 0},
        {Qt::Key_Minus, true, ZoomDown, 0},
        {Qt::Key_Underscore, true, ZoomDown, 0},
        {Qt::Key_Minus, false, None, 0},
        {Qt::Key_Up, true, None, 0},
        {Qt::Key_A, true, None, 0},
        {Qt::Key_F1, false, None, 0},
    };
    // The selection range comes from the first page's text; length 2 is the length of the word.
    selectWord(1, QStringLiteral("钢筋"));
    const QString firstPage = PdfDocument::fromData(openedPdf).pageText(0);
    const PdfTextRange selected{int(firstPage.indexOf(QStringLiteral("钢筋"))), 2};
    for (const Key &key : keys) {
        SCOPED_TRACE(testing::Message()
                     << "key 0x" << std::hex << key.code << " ctrl " << key.ctrl);
        // Every key starts from the same state: the selection, page 5, the starting mode, zoom
        // 1.0, a hidden find panel, a sentinel on the clipboard and zeroed counters.
        tab->pageView()->selectText(0, selected); // a selection for Ctrl+C
        tab->setPageNumber(5);
        // So that the mode key changes it.
        tab->setWorkMode(key.value == 0 ? PageView::WorkMode::Select : PageView::WorkMode::Drag);
        tab->pageView()->setZoomScale(1.0);
        if (findPanel())
            findPanel()->hide();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        pageChanges = 0;
        modeChanges = 0;
        const PageView::WorkMode modeBefore = tab->workMode();

        QScrollBar *bar = tab->pageView()->verticalScrollBar();
        const int scrollBefore = bar->value();

        // Rejects any dialog a key opens; only Ctrl+G and Ctrl+P are expected to open one.
        ModalAnswers answers({}); // Ctrl+G's question and Ctrl+P's print dialog: Cancel
        tab->viewerKeyPressed(key.code, key.ctrl ? Qt::ControlModifier : Qt::NoModifier);

        // A screen step must move by less than the viewport height and more than three quarters of
        // it.
        if (key.effect == ScreenUp || key.effect == ScreenDown) {
            // A page taller than the view reads on by the view's height less a line.
            const int moved = bar->value() - scrollBefore;
            EXPECT_EQ(moved > 0, key.effect == ScreenDown) << moved;
            EXPECT_LT(std::abs(moved), tab->pageView()->viewport()->height());
            EXPECT_GT(std::abs(moved), tab->pageView()->viewport()->height() * 3 / 4);
        } else {
            // Keys that are not screen steps leave the page at 5 unless they are page keys, and a
            // page key must report exactly one change.
            EXPECT_EQ(tab->pageNumber(), key.effect == Page ? key.value : 5);
            EXPECT_EQ(pageChanges, key.effect == Page ? 1 : 0);
        }
        const PageView::WorkMode modeAsked =
            key.value == 0 ? PageView::WorkMode::Drag : PageView::WorkMode::Select;
        EXPECT_EQ(tab->workMode(), key.effect == Mode ? modeAsked : modeBefore);
        EXPECT_EQ(modeChanges, key.effect == Mode ? 1 : 0);
        // From 1.0 a zoom key gives 1.25 or 0.75; every other key must leave 1.0.
        const double zoom = key.effect == ZoomUp ? 1.25 : key.effect == ZoomDown ? 0.75 : 1.0;
        EXPECT_NEAR(tab->pageView()->zoomScale(), zoom, 1e-9);
        EXPECT_EQ(findPanel() && !findPanel()->isHidden(), key.effect == FindPanel);
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  key.effect == Copied ? QStringLiteral("钢筋") : QStringLiteral("before"));
        EXPECT_EQ(answers.dialogsSeen(), key.effect == Asked ? 1 : 0);
    }

    // A page the view shows whole turns on and back, Shift+Space too.
    tab->fitWindow();
    tab->setPageNumber(5);
    tab->viewerKeyPressed(Qt::Key_Space, Qt::NoModifier);
    EXPECT_EQ(tab->pageNumber(), 6);
    tab->viewerKeyPressed(Qt::Key_PageUp, Qt::NoModifier);
    tab->viewerKeyPressed(Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(tab->pageNumber(), 4);
}

TEST_F(BookTabTest, TheWorkModeSetterAloneRaisesNoEvent)
{
    openPages(numberedPages(1));
    int modeChanges = 0;
    QObject::connect(tab, &BookTab::workModeChanged, [&modeChanges] { ++modeChanges; });
    // Only the mode keys emit workModeChanged; calling the setter directly must emit nothing.
    tab->setWorkMode(PageView::WorkMode::Select);
    EXPECT_EQ(tab->workMode(), PageView::WorkMode::Select);
    tab->setWorkMode(PageView::WorkMode::Drag);
    EXPECT_EQ(tab->workMode(), PageView::WorkMode::Drag);
    EXPECT_EQ(modeChanges, 0);
}

// Up and Down anywhere in the tab scroll the document by one wheel step, on
// top of what the key does where the focus is.
TEST_F(BookTabTest, ArrowKeysInsideTheTabScrollTheDocumentOneWheelStep)
{
    openPages(numberedPages(6));
    // Fit-width makes the pages taller than the view, so the scroll bar has room to move.
    tab->fitWidth();
    showWindow();
    QScrollBar *bar = tab->pageView()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    tab->showFindPanel();
    // The key events below go to the focused find edit, so the wait ensures it has focus first.
    ASSERT_TRUE(waitFor([this] { return findEdit()->hasFocus(); }));
    const int top = bar->value();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // The Down key is sent to the find edit, not to the view, yet the document scrolls.
    QApplication::sendEvent(findEdit(), &down);
    const int afterDown = bar->value();
    EXPECT_GT(afterDown, top);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(findEdit(), &up);
    // Up returns exactly to the starting value, so both directions move by the same wheel step.
    EXPECT_EQ(bar->value(), top);

    // Keys outside the tab leave it alone.
    QWidget outside;
    // A separate top-level widget, outside the tab, that takes the focus.
    outside.show();
    outside.activateWindow();
    outside.setFocus();
    ASSERT_TRUE(waitFor([&outside] { return outside.hasFocus(); }));
    // The same Down event sent outside the tab must leave the document's scroll position
    // unchanged.
    QApplication::sendEvent(&outside, &down);
    EXPECT_EQ(bar->value(), top);
}

} // namespace
