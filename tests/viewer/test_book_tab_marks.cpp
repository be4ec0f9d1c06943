// Bookmarks in a viewer tab: Ctrl+D marks the clause shown (or the one the
// selection is in), says so in the status bar, and takes the mark off when
// the clause has one.
#include "BookTabFixture.h"

#include "marks/BookmarkStore.h"
#include "viewer/ClauseBox.h"

namespace
{

// Fixture that opens a five-page standard in a tab, records each status-bar message in status, and
// saves marks into a store kept in a temporary directory.
class BookTabMarksTest : public BookTabTest
{
protected:
    void openStandard()
    {
        // Pages count from 1 in the order listed: 4.1.1 is on page 3, 4.1.3 on page 4, and the
        // commentary on 4.1.1 is on page 5.
        openPages({{"目次", "1 总则 2", "4 材料 3"},
                   {"1 总则", "1.0.1 为使混凝土结构构件的设计安全可靠，制定本规范。"},
                   {"4 材料", "4.1 混凝土", "4.1.1 混凝土强度等级应按立方体抗压强度标准值确定。",
                    "4.1.2 预应力混凝土构件宜选用较高强度等级的混凝土。"},
                   {"4.1.3 混凝土强度设计值可按表4.1.3采用。", "表 4.1.3 混凝土强度设计值"},
                   {"条文说明", "4.1.1 混凝土强度等级偏低时，构件的耐久性会受到影响。"}});
        // goToClause and toggleBookmark need the clause index, which is built after the pages
        // open, so the fixture waits for it here.
        ASSERT_TRUE(waitFor([this] { return tab->clauseBox()->hasIndex(); }));
        auto record = std::make_unique<BookRecord>();
        record->ID = 7;
        record->Name = QStringLiteral("混凝土结构构件设计规范");
        // The trailing space is deliberate: the first test expects the mark to hold "GB
        // 59001-2021" without it.
        record->Num = QStringLiteral("GB 59001-2021 ");
        tab->setBookData(std::move(record));
        QObject::connect(tab, &BookTab::statusMessage,
                         [this](const QString &text) { status = text; });
        tab->setBookmarkStore(&store);
    }

    // Lists each stored mark as its full citation, so a test can check both which marks remain and
    // whether each is a clause or a commentary mark.
    QStringList marked() const
    {
        QStringList names;
        for (const Bookmark &mark : store.all())
            names << bookmarkCitation(mark);
        return names;
    }

    // Members are built in the order they are declared, so marksDir must stay above store; the
    // store's file path comes from this directory.
    QTemporaryDir marksDir;
    BookmarkStore store{marksDir.filePath(QStringLiteral("marks.db"))};
    QString status;
};

TEST_F(BookTabMarksTest, CtrlDMarksTheClauseShownAndTakesTheMarkOffAgain)
{
    showWindow();
    openStandard();
    ASSERT_TRUE(tab->goToClause(QStringLiteral("4.1.1")));
    tab->toggleBookmark();
    EXPECT_EQ(status, QStringLiteral("已添加书签：第4.1.1条"));
    // Keeps a copy of the list, so the reference taken on the next lines stays valid.
    const QList<Bookmark> marks = store.all();
    ASSERT_EQ(marks.size(), 1);
    const Bookmark &mark = marks.first();
    EXPECT_EQ(mark.bookId, 7);
    EXPECT_EQ(mark.standardNumber, QStringLiteral("GB 59001-2021"));
    // This is page 3 because 4.1.1 is on the third page given to openPages.
    EXPECT_EQ(mark.page, 3);
    EXPECT_FALSE(mark.commentary);
    EXPECT_TRUE(mark.clauseText.startsWith(QStringLiteral("4.1.1 混凝土强度等级应按")))
        << mark.clauseText.toStdString();

    // The commentary of the same clause is a mark of its own.
    ASSERT_TRUE(tab->goToClause(QStringLiteral("4.1.1"), true));
    tab->toggleBookmark();
    EXPECT_EQ(status, QStringLiteral("已添加书签：第4.1.1条条文说明"));

    ASSERT_TRUE(tab->goToClause(QStringLiteral("4.1.1")));
    // Marking 4.1.1 again removes only its clause mark. The commentary mark added above stays,
    // which is the only citation left.
    tab->toggleBookmark();
    EXPECT_EQ(status, QStringLiteral("已删除书签：第4.1.1条"));
    EXPECT_EQ(marked(), QStringList{QStringLiteral(
                            "《混凝土结构构件设计规范》GB 59001-2021 第4.1.1条条文说明")});
}

TEST_F(BookTabMarksTest, TheSelectionsClauseIsMarked)
{
    showWindow();
    openStandard();
    // The selection is on page 4, inside 4.1.3. Bookmarking follows the clause the selection is
    // in.
    tab->setPageNumber(4);
    selectWord(4, QStringLiteral("设计值"));
    tab->toggleBookmark();
    EXPECT_EQ(status, QStringLiteral("已添加书签：第4.1.3条"));
    EXPECT_EQ(marked(),
              QStringList{QStringLiteral("《混凝土结构构件设计规范》GB 59001-2021 第4.1.3条")});
}

} // namespace

// A bookmarked clause has a mark beside its first line whose tool tip is the
// note; on a mandatory clause it stands beside the 强 mark, not over it.
TEST_F(BookTabMarksTest, BookmarkedClausesAreMarkedInTheMarginBesideTheMandatoryMarks)
{
    showWindow();
    // The notice page names 4.1.2 as mandatory, so the view puts a 强 mark beside that clause.
    openPages({{"公告", "其中，第4.1.2条为强制性条文，必须严格执行。"},
               {"4 材料", "4.1 混凝土", "4.1.1 混凝土强度等级应按立方体抗压强度标准值确定。",
                "4.1.2 预应力混凝土构件宜选用较高强度等级的混凝土。"}});
    ASSERT_TRUE(waitFor([this] { return tab->clauseBox()->hasIndex(); }));
    auto record = std::make_unique<BookRecord>();
    record->Num = QStringLiteral("GB 59001-2021");
    tab->setBookData(std::move(record));
    tab->setBookmarkStore(&store);

    for (const char *clause : {"4.1.1", "4.1.2"}) {
        ASSERT_TRUE(tab->goToClause(QString::fromLatin1(clause)));
        tab->toggleBookmark();
    }
    // The lookup uses the standard number and the parsed clause number. The false argument matches
    // a mark like the first test's, whose commentary field is false.
    const std::optional<Bookmark> noted = store.find(
        QStringLiteral("GB 59001-2021"), *parseClauseNumber(QStringLiteral("4.1.2")), false);
    ASSERT_TRUE(noted);
    ASSERT_TRUE(store.setNote(noted->id, QStringLiteral("核对图S-12的保护层厚度")));

    PageView *view = tab->pageView();
    auto marksOf = [view](const QString &label) {
        QList<MarginMark> found;
        for (const MarginMark &mark : view->marginMarks())
            if (mark.label == label)
                found.append(mark);
        return found;
    };
    const QList<MarginMark> mandatory = marksOf(QStringLiteral("强"));
    const QList<MarginMark> bookmarks = marksOf(QStringLiteral("签"));
    ASSERT_EQ(mandatory.size(), 1);
    ASSERT_EQ(bookmarks.size(), 2);
    EXPECT_EQ(bookmarks[0].toolTip, QStringLiteral("书签：第4.1.1条"));
    // 4.1.1 has no 强 mark, so its bookmark takes the first slot.
    EXPECT_EQ(bookmarks[0].slot, 0);
    EXPECT_EQ(bookmarks[1].toolTip, QStringLiteral("书签：第4.1.2条\n核对图S-12的保护层厚度"));
    // 4.1.2's bookmark sits at the same height as its 强 mark but in its own rectangle. A hit test
    // at that rectangle's centre finds the 签 mark.
    EXPECT_EQ(bookmarks[1].top, mandatory[0].top);
    EXPECT_FALSE(view->marginMarkRect(bookmarks[1]).intersects(view->marginMarkRect(mandatory[0])));
    EXPECT_EQ(view->marginMarkAt(view->marginMarkRect(bookmarks[1]).center())->label,
              QStringLiteral("签"));

    // The last goToClause went to 4.1.2, so this toggle removes that clause's mark. The 强 mark is
    // unaffected.
    tab->toggleBookmark(); // the view still shows 4.1.2: its mark goes
    EXPECT_EQ(marksOf(QStringLiteral("签")).size(), 1);
    EXPECT_EQ(marksOf(QStringLiteral("强")).size(), 1);
}
