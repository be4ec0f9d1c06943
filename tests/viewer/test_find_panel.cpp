#include "viewer/BookTabFixture.h"
#include "viewer/FindPanel.h"

#include "pageview/PageView.h"
#include "pageview/PdfFinder.h"
#include "pdf/PdfDocument.h"
#include "viewer/ClauseBox.h"
#include "viewer/ExpandPanel.h"

#include <QClipboard>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace
{

const QString kWord = QStringLiteral("混凝土保护层");

class FindPanelTest : public BookTabTest
{
protected:
    // The word on pages 3, 3, 5, 5, 5 and 9 of nine.
    void openNinePages()
    {
        openPages(numberedPages(9, kWord, {3, 3, 5, 5, 5, 9}));
        tab->showFindPanel();
    }

    void find(const QString &text)
    {
        findEdit()->setText(text);
        tab->findPanel()->findButtonClicked();
        ASSERT_TRUE(waitFor([this] { return !tab->isFinding(); }));
    }

    QStringList entries() const
    {
        QStringList texts;
        for (int i = 0; i < findResults()->count(); ++i)
            texts << findResults()->item(i)->text().section(QLatin1Char('\n'), 0, 0);
        return texts;
    }

    // Types one character into the find box as the keyboard would.
    void type(QChar character)
    {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(findEdit(), &press);
    }
};

TEST_F(FindPanelTest, ThePanelDocksAtTheRightOfTheDocumentWithItsControls)
{
    openNinePages();
    ExpandPanel *panel = findPanel();
    EXPECT_EQ(panel->parentWidget(), contentPage());
    EXPECT_EQ(panel->caption(), QStringLiteral("规范内容查找"));
    EXPECT_EQ(panel->width(), 200);
    EXPECT_EQ(findTop()->height(), 80);
    EXPECT_EQ(findPrompt()->text(), QStringLiteral("请输入您要查找的内容："));
    EXPECT_EQ(findPrompt()->pos(), QPoint(5, 10));
    EXPECT_EQ(findEdit()->geometry(), QRect(5, 30, 121, 22));
    EXPECT_EQ(findButton()->text(), QStringLiteral("查找(&F)"));
    EXPECT_EQ(findButton()->geometry(), QRect(128, 30, 60, 22));
    // Its caption fits, whatever the application's look asks of buttons.
    EXPECT_LE(findButton()->sizeHint().width(), findButton()->width());
    EXPECT_EQ(findResultLabel()->text(), QStringLiteral("查找结果："));
    EXPECT_EQ(findResultLabel()->pos(), QPoint(5, 60));
    EXPECT_EQ(clearFindButton()->text(), QStringLiteral("清除查找结果(&C)"));
    EXPECT_TRUE(findMenu()->isEmpty());

    showWindow();
    // Right of the view, the list between the top part and the clear button.
    EXPECT_EQ(panel->geometry().right(), contentPage()->rect().right());
    EXPECT_LE(tab->pageView()->geometry().right(), panel->geometry().left());
    const QRect list = findResults()->geometry();
    EXPECT_GE(list.top(), findTop()->geometry().bottom());
    EXPECT_LE(list.bottom(), clearFindButton()->geometry().top());

    // The panel finds with a finder over the document: no second viewer.
    EXPECT_NE(tab->finder(), nullptr);
    EXPECT_EQ(tab->findChildren<PageView *>().size(), 1);
}

// The pages are read once per tab: a panel opened after the clause index
// was made finds in the texts read for it, tool tips and marks included.
TEST_F(FindPanelTest, APanelOpenedLaterFindsInTheTextsReadForTheClauseIndex)
{
    openPages(numberedPages(9, kWord, {3, 3, 5, 5, 5, 9}));
    ASSERT_TRUE(waitFor([this] { return tab->clauseBox()->hasIndex(); }));
    tab->showFindPanel();
    int pagesReadAgain = 0;
    QObject::connect(tab->finder(), &PdfFinder::pageTextRead,
                     [&pagesReadAgain] { ++pagesReadAgain; });
    find(kWord);
    EXPECT_EQ(entries(), (QStringList{"第3页 (2处)", "第5页 (3处)", "第9页 (1处)"}));
    EXPECT_TRUE(findResults()->item(2)->toolTip().contains(kWord));
    EXPECT_EQ(tab->pageView()->currentHit().value().page, 2);
    EXPECT_EQ(pagesReadAgain, 0);
}

TEST_F(FindPanelTest, HitsOnPages3_3_5_5_5_9GiveOneEntryPerPageInOrder)
{
    openNinePages();
    tab->setPageNumber(2);
    pageChanges = 0;
    find(kWord);
    EXPECT_EQ(entries(), (QStringList{"第3页 (2处)", "第5页 (3处)", "第9页 (1处)"}));
    EXPECT_EQ(findResults()->item(1)->data(Qt::UserRole).toInt(), 5);
    // The words around the page's first hit, in the entry and its tool tip.
    EXPECT_TRUE(findResults()->item(1)->toolTip().contains(kWord));
    EXPECT_TRUE(findResults()->item(1)->text().section(QLatin1Char('\n'), 1).contains(kWord));
    EXPECT_TRUE(boxes.texts().isEmpty());
    // The first hit is shown, with no page change of the tab's own.
    EXPECT_EQ(tab->pageView()->currentHit().value().page, 2);
    EXPECT_EQ(pageChanges, 0);
}

// Enter again, F3 and Shift+F3 step through the hits in reading order
// across the pages, round from the last to the first.
TEST_F(FindPanelTest, EnterAgainAndF3StepThroughTheHitsAcrossPages)
{
    openNinePages();
    find(kWord);
    const auto shown = [this] {
        const std::optional<PageView::Hit> hit = tab->pageView()->currentHit();
        return hit ? hit->page + 1 : 0;
    };
    QList<int> pages{shown()};
    QList<int> starts{tab->pageView()->currentHit().value().range.start};
    for (int i = 0; i < 6; ++i) {
        if (i % 2 == 0)
            tab->findPanel()->findButtonClicked(); // Enter again
        else
            tab->viewerKeyPressed(Qt::Key_F3, Qt::NoModifier);
        pages << shown();
        starts << tab->pageView()->currentHit().value().range.start;
    }
    EXPECT_EQ(pages, (QList<int>{3, 3, 5, 5, 5, 9, 3}));
    EXPECT_NE(starts.at(0), starts.at(1)); // the second hit on page 3
    EXPECT_EQ(findResults()->currentItem()->data(Qt::UserRole).toInt(), 3);
    tab->viewerKeyPressed(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(shown(), 9);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_F3, Qt::ShiftModifier);
    QApplication::sendEvent(findEdit(), &back);
    EXPECT_EQ(shown(), 5);
    EXPECT_EQ(tab->pageNumber(), 5);
    EXPECT_EQ(findResults()->currentItem()->data(Qt::UserRole).toInt(), 5);
}

// The first Escape takes the list and the page's marks off and keeps the
// text for another try; the next one closes the panel. The clear button
// takes the marks too.
TEST_F(FindPanelTest, EscapeAndTheClearButtonTakeTheMarksOffThePage)
{
    openNinePages();
    find(kWord);
    ASSERT_TRUE(tab->pageView()->currentHit().has_value());
    clearFindButton()->click();
    EXPECT_FALSE(tab->pageView()->currentHit().has_value());

    find(kWord);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QApplication::sendEvent(findEdit(), &escape);
    EXPECT_EQ(findEdit()->text(), kWord);
    EXPECT_EQ(findResults()->count(), 0);
    EXPECT_FALSE(tab->pageView()->currentHit().has_value());
    EXPECT_FALSE(findPanel()->isHidden());
    QApplication::sendEvent(findEdit(), &escape);
    EXPECT_TRUE(findPanel()->isHidden());
}

TEST_F(FindPanelTest, HitsOnlyOnTheFirstPageGiveOneEntry)
{
    openPages(numberedPages(3, kWord, {1, 1, 1}));
    tab->showFindPanel();
    find(QStringLiteral("  ") + kWord + QStringLiteral("\t")); // blanks do not count
    EXPECT_EQ(entries(), QStringList{QStringLiteral("第1页 (3处)")});
}

// Chinese input methods type the ideographic space, pasted text brings
// no-break spaces: around the text they count no more than plain blanks,
// and the find ends with its hits.
TEST_F(FindPanelTest, IdeographicAndNoBreakSpacesAroundTheTextDoNotCount)
{
    openNinePages();
    const QStringList pages{"第3页 (2处)", "第5页 (3处)", "第9页 (1处)"};
    for (const QString &text :
         {QStringLiteral("\u3000") + kWord, kWord + QStringLiteral("\u3000\u3000"),
          QStringLiteral("\u00a0") + kWord + QStringLiteral(" \u00a0")}) {
        SCOPED_TRACE(text.toStdString());
        tab->findPanel()->clearFindResults();
        find(text);
        EXPECT_EQ(entries(), pages);
    }
    boxes.clear();
    findEdit()->setText(QStringLiteral("\u3000\u00a0\u3000"));
    tab->findPanel()->findButtonClicked();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请填写查找内容!")});
    EXPECT_FALSE(tab->isFinding());
}

TEST_F(FindPanelTest, NoHitSaysSoAndLeavesTheListEmpty)
{
    openNinePages();
    find(QStringLiteral("预应力"));
    EXPECT_EQ(findResults()->count(), 0);
    // Said beside the box, with no box to dismiss; typing again takes it away.
    EXPECT_TRUE(boxes.texts().isEmpty());
    auto *message = child<QLabel>("findMessage");
    EXPECT_EQ(message->text(), QStringLiteral("没有发现您要查找的内容！"));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(findEdit(), &key);
    EXPECT_TRUE(message->text().isEmpty());
}

TEST_F(FindPanelTest, EnterWithAnEmptyOrBlankBoxAsksForATextAndKeepsTheList)
{
    openNinePages();
    find(kWord);
    ASSERT_EQ(findResults()->count(), 3);
    for (const QString &text : {QString(), QStringLiteral("   ")}) {
        boxes.clear();
        findEdit()->setText(text);
        type(QChar(13));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请填写查找内容!")});
        EXPECT_EQ(findResults()->count(), 3);
    }
    // Enter typed into the box finds, too.
    findEdit()->setText(kWord);
    tab->findPanel()->clearFindResults();
    type(QChar(13));
    ASSERT_TRUE(waitFor([this] { return !tab->isFinding(); }));
    EXPECT_EQ(findResults()->count(), 3);
}

// Every printable character, DEL and Backspace go into the box (ASCII too:
// "C30" is a word), control characters stay out; every typed character
// empties the list, so entries always belong to the box's text.
TEST_F(FindPanelTest, TheFindBoxTakesPrintableCharactersAndEveryKeyEmptiesTheList)
{
    openNinePages();
    struct Case {
        QChar typed;
        bool passes;
    };
    const Case cases[] = {
        {QChar(u'a'), true},  {QChar(u'Z'), true},  {QChar(u'7'), true},   {QChar(u'.'), true},
        {QChar(u'%'), true},  {QChar(0x16), false}, // Ctrl+V
        {QChar(0x1B), false}, {QChar(u'土'), true}, {QChar(0x3000), true}, {QChar(u' '), true},
        {QChar(8), true},     {QChar(0x7F), true},  {QChar(0xE9), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "char U+" << std::hex << int(c.typed.unicode()));
        find(kWord);
        ASSERT_EQ(findResults()->count(), 3);
        EXPECT_EQ(tab->findPanel()->filterFindKey(c.typed), c.passes ? c.typed : QChar(0));
        EXPECT_EQ(findResults()->count(), 0);
    }

    // Through the keyboard: letters, digits and Chinese go in, and what is
    // pasted passes the same rule.
    findEdit()->clear();
    type(QChar(u'a'));
    type(QChar(u'1'));
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QGuiApplication::clipboard()->setText(QStringLiteral("a混b"));
    QApplication::sendEvent(findEdit(), &paste);
    type(QChar(u'钢'));
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("筋a"));
    QApplication::sendEvent(findEdit(), &committed);
    EXPECT_EQ(findEdit()->text(), QStringLiteral("a1a混b钢筋a"));
    // The editing keys work: Ctrl+A selects, Ctrl+Z undoes.
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QApplication::sendEvent(findEdit(), &selectAll);
    EXPECT_EQ(findEdit()->selectedText(), QStringLiteral("a1a混b钢筋a"));
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
    QApplication::sendEvent(findEdit(), &undo);
    EXPECT_NE(findEdit()->text(), QStringLiteral("a1a混b钢筋a"));
}

TEST_F(FindPanelTest, DoubleClickMovesTheViewWithoutAPageChangeAndMarksTheText)
{
    openNinePages();
    int marked = -1;
    QObject::connect(tab->pageView(), &PageView::searchCounted, tab,
                     [&marked](const QString &text, int count) {
                         if (text == kWord)
                             marked = count;
                     });
    find(kWord);
    tab->setPageNumber(1);
    pageChanges = 0;
    findResults()->setCurrentRow(1);
    tab->findPanel()->resultDoubleClicked();
    EXPECT_EQ(tab->pageNumber(), 5);
    EXPECT_EQ(pageChanges, 0);
    // The visible view marks every hit of the box's text.
    ASSERT_TRUE(waitFor([&marked] { return marked >= 0; }));
    EXPECT_EQ(marked, 6);

    // Nothing selected: nothing happens.
    findResults()->clearSelection();
    tab->setPageNumber(2);
    tab->findPanel()->resultDoubleClicked();
    EXPECT_EQ(tab->pageNumber(), 2);
}

TEST_F(FindPanelTest, ShowingTheOpenPanelAgainKeepsTextAndResults)
{
    openNinePages();
    find(kWord);
    tab->showFindPanel();
    EXPECT_EQ(findEdit()->text(), kWord);
    EXPECT_EQ(findResults()->count(), 3);
}

TEST_F(FindPanelTest, APanelClosedAndShownAgainIsEmpty)
{
    openNinePages();
    find(kWord);
    findPanel()->closeButton()->click();
    EXPECT_TRUE(findPanel()->isHidden());
    const PdfFinder *const finder = tab->finder();
    tab->showFindPanel();
    EXPECT_FALSE(findPanel()->isHidden());
    EXPECT_TRUE(findEdit()->text().isEmpty());
    EXPECT_EQ(findResults()->count(), 0);
    EXPECT_EQ(tab->finder(), finder); // built once per tab
}

TEST_F(FindPanelTest, TheClearButtonEmptiesTheList)
{
    openNinePages();
    find(kWord);
    clearFindButton()->click();
    EXPECT_EQ(findResults()->count(), 0);
    EXPECT_EQ(findEdit()->text(), kWord);
}

// A new key while a find runs drops it: its entries would belong to an old text.
TEST_F(FindPanelTest, TypingWhileAFindRunsDropsItsResults)
{
    openNinePages();
    findEdit()->setText(kWord);
    tab->findPanel()->findButtonClicked();
    tab->findPanel()->filterFindKey(QChar(u'土'));
    EXPECT_FALSE(tab->isFinding());
    QApplication::processEvents();
    waitFor([] { return false; }, 300);
    EXPECT_EQ(findResults()->count(), 0);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// The tab goes while its find still runs: nothing of it may be reached later.
TEST_F(FindPanelTest, ClosingTheTabWhileAFindRunsIsSafe)
{
    openNinePages();
    findEdit()->setText(kWord);
    tab->findPanel()->findButtonClicked();
    delete tab;
    tab = nullptr;
    waitFor([] { return false; }, 300);
    EXPECT_EQ(window->count(), 0);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

} // namespace

namespace
{

// A standard of the sample library, as the reader's installation holds it:
// the list names exactly the pages whose text holds the word, in order.
TEST_F(FindPanelTest, ASampleStandardListsEveryPageThatHoldsTheWord)
{
    const QString path = QStringLiteral(PELK_BIN_DIR "/data/standards/GB59001-2021.pdf");
    if (!QFile::exists(path))
        GTEST_SKIP() << "the sample library is not built: " << path.toStdString();
    tab->openFile(path);
    waitForOpen();
    ASSERT_GT(tab->pageCount(), 1);

    const QString word = QStringLiteral("钢筋");
    QStringList expected;
    const PdfDocument document = PdfDocument::fromData(decipher(readFile(path)));
    for (int page = 0; page < document.pageCount(); ++page) {
        if (const qsizetype hits = findInText(document.pageText(page), word).size())
            expected << QStringLiteral("第%1页 (%2处)").arg(page + 1).arg(hits);
    }
    ASSERT_FALSE(expected.isEmpty());

    tab->showFindPanel();
    find(word);
    EXPECT_EQ(entries(), expected);
}

} // namespace
