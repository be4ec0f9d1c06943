// Reading by clause in a viewer tab: the "转到条文" box goes to an item's
// page with its number marked, says what it cannot find, goes to the
// commentary on Shift+Enter; an item is copied with its citation; the bar
// above the pages says where the standard stands.
#include "BookTabFixture.h"

#include "viewer/ClauseBox.h"

#include <QClipboard>
#include <QKeyEvent>

namespace
{

class ClauseBoxTest : public BookTabTest
{
protected:
    // Five pages: clauses on pages 2 to 4, their commentary on page 5.
    void openStandard()
    {
        openPages({{"目次", "1 总则 2", "4 材料 3"},
                   {"1 总则", "1.0.1 为使混凝土结构构件的设计安全可靠，制定本规范。"},
                   {"4 材料", "4.1 混凝土", "4.1.1 混凝土强度等级应按立方体抗压强度标准值确定。",
                    "4.1.2 预应力混凝土构件宜选用较高强度等级的混凝土。"},
                   {"4.1.3 混凝土强度设计值可按表4.1.3采用。", "表 4.1.3 混凝土强度设计值"},
                   {"条文说明", "4.1.1 混凝土强度等级偏低时，构件的耐久性会受到影响。"}});
        ASSERT_TRUE(waitFor([this] { return box()->hasIndex(); }));
        auto record = std::make_unique<BookRecord>();
        record->ID = 1;
        record->Name = QStringLiteral("混凝土结构构件设计规范");
        record->Num = QStringLiteral("GB 59001-2021");
        tab->setBookData(std::move(record));
    }

    ClauseBox *box() const { return tab->clauseBox(); }

    void enter(const QString &typed, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        box()->edit()->setText(typed);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, modifiers, QStringLiteral("\r"));
        QApplication::sendEvent(box()->edit(), &key);
    }
};

TEST_F(ClauseBoxTest, TheBoxHasItsNameAndGoesToTheItemsPage)
{
    showWindow(); // the view reads the text of the pages it shows
    openStandard();
    EXPECT_EQ(box()->edit()->accessibleName(), QStringLiteral("转到条文"));
    EXPECT_EQ(box()->edit()->placeholderText(), QStringLiteral("转到条文"));

    const struct {
        const char *typed;
        int page;
    } cases[] = {{"4.1.3", 4},   {"第4.1.1条", 3}, {"４．１．２", 3}, {"1", 2},
                 {"表4.1.3", 4}, {"1.0.1条", 2},   {"4.1", 3}};
    for (const auto &c : cases) {
        tab->setPageNumber(1);
        pageChanges = 0;
        enter(QString::fromUtf8(c.typed));
        EXPECT_EQ(tab->pageNumber(), c.page) << c.typed;
        EXPECT_GE(pageChanges, 1) << c.typed << ": the page counter follows";
        EXPECT_TRUE(box()->message().isEmpty()) << c.typed;
    }
    // The number is marked (selected, ready to copy) once the view has the
    // page's text.
    PageView *view = tab->pageView();
    EXPECT_TRUE(waitFor([view] { return !view->selectedText().isEmpty(); }, 5000));
    EXPECT_EQ(view->selectedText(), QStringLiteral("4.1"));
}

TEST_F(ClauseBoxTest, AnUnknownNumberIsSaidAndTheViewStays)
{
    openStandard();
    tab->setPageNumber(3);
    for (const char *typed : {"4.1.9", "附录B", "混凝土"}) {
        enter(QString::fromUtf8(typed));
        EXPECT_EQ(box()->message(), QStringLiteral("未找到条文 ") + QString::fromUtf8(typed));
        EXPECT_EQ(tab->pageNumber(), 3);
    }
    // Typing again clears the message.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_4, Qt::NoModifier, QStringLiteral("4"));
    QApplication::sendEvent(box()->edit(), &key);
    EXPECT_TRUE(box()->message().isEmpty());
}

// Enter that reaches an item hands the keys to the pages (PageDown reads
// on at once); a miss keeps them in the box for a corrected number.
TEST_F(ClauseBoxTest, TheKeysGoToThePagesAfterAJumpAndStayInTheBoxAfterAMiss)
{
    showWindow();
    openStandard();
    window->activateWindow();
    box()->focusBox();
    ASSERT_TRUE(waitFor([this] { return box()->edit()->hasFocus(); }));

    enter(QStringLiteral("4.1.9"));
    EXPECT_TRUE(box()->edit()->hasFocus());
    EXPECT_EQ(box()->message(), QStringLiteral("未找到条文 4.1.9"));

    enter(QStringLiteral("4.1.1"));
    EXPECT_EQ(tab->pageNumber(), 3);
    EXPECT_TRUE(tab->pageView()->hasFocus());
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &pageDown);
    EXPECT_TRUE(waitFor([this] { return tab->pageNumber() == 4; }, 5000))
        << "PageDown reads on from the item's page";
}

TEST_F(ClauseBoxTest, ShiftEnterGoesToTheCommentary)
{
    openStandard();
    enter(QStringLiteral("4.1.1"), Qt::ShiftModifier);
    EXPECT_EQ(tab->pageNumber(), 5);
    enter(QStringLiteral("4.1.1"));
    EXPECT_EQ(tab->pageNumber(), 3);
    // Without a commentary of its own, the clause itself.
    enter(QStringLiteral("4.1.2"), Qt::ShiftModifier);
    EXPECT_EQ(tab->pageNumber(), 3);
}

TEST_F(ClauseBoxTest, CopiesTheItemWithItsCitation)
{
    openStandard();
    enter(QStringLiteral("4.1.1"));
    QGuiApplication::clipboard()->clear();
    tab->copyClauseWithCitation();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("4.1.1 混凝土强度等级应按立方体抗压强度标准值确定。\n"
                             "《混凝土结构构件设计规范》GB 59001-2021 第4.1.1条"));

    // A selection inside another item copies that one.
    selectWord(4, QStringLiteral("设计值"));
    tab->copyClauseWithCitation();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(
        QStringLiteral("《混凝土结构构件设计规范》GB 59001-2021 第4.1.3条")))
        << QGuiApplication::clipboard()->text().toStdString();
}

TEST_F(ClauseBoxTest, TheStandingBarSaysWhatReplacesTheStandard)
{
    openStandard();
    QList<qint32> asked;
    QObject::connect(tab, &BookTab::openStandardRequested, [&asked](qint32 id) { asked << id; });
    tab->setStandingNotices({{QStringLiteral("本标准已被《新规范》GB 2-2024 替代"), 7},
                             {QStringLiteral("本标准将于 2028年7月1日 施行"), 0}});
    auto *open = tab->findChild<QPushButton *>(QStringLiteral("openNewerButton"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->text(), QStringLiteral("打开新标准"));
    open->click();
    EXPECT_EQ(asked, QList<qint32>({7}));
    const QString info = child<QPlainTextEdit>("infoText")->toPlainText();
    EXPECT_TRUE(info.contains(QStringLiteral("本标准已被《新规范》GB 2-2024 替代")));
    EXPECT_TRUE(info.contains(QStringLiteral("本标准将于 2028年7月1日 施行")));
}

} // namespace
