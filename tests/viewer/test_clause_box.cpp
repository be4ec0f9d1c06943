// Reading by clause in a viewer tab: the "转到条文" box goes to an item's
// page with its number marked, says what it cannot find, goes to the
// commentary on Shift+Enter; an item is copied with its citation; the bar
// above the pages says where the standard stands.
#include "BookTabFixture.h"

#include "viewer/ClauseBox.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <functional>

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
        setRecord();
    }

    // The catalogue record every standard of these tests has.
    void setRecord()
    {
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

    // A selection inside another item in view copies that one.
    tab->setPageNumber(4);
    selectWord(4, QStringLiteral("设计值"));
    tab->copyClauseWithCitation();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(
        QStringLiteral("《混凝土结构构件设计规范》GB 59001-2021 第4.1.3条")))
        << QGuiApplication::clipboard()->text().toStdString();
}

// What "复制条文及出处" copies is what the engineer sees: the item under
// the right-clicked point, else the selection in view, else the item at the
// top of the view; a selection left behind by a jump or a scroll does not
// count, and nothing outside the numbered text is copied.
class CopyClauseTest : public ClauseBoxTest
{
protected:
    void openWithBackMatter()
    {
        openPages({{"混凝土结构构件设计规范", "GB 59001-2021"},
                   {"1 总则", "1.0.1 为使混凝土结构构件的设计安全可靠，制定本规范。"},
                   {"4 材料", "4.1 混凝土", "4.1.1 混凝土强度等级应按立方体抗压强度标准值确定。",
                    "4.1.2 预应力混凝土构件宜选用较高强度等级的混凝土。"},
                   {"4.1.3 混凝土强度设计值可按表4.1.3采用。", "表 4.1.3 混凝土强度设计值"},
                   {"附录B 混凝土试件", "B.0.1 试件应在标准条件下养护。",
                    "B.0.2 试件的尺寸应符合设计要求。", "本规范用词说明",
                    "1 为便于在执行本规范条文时区别对待，对要求严格程度不同的用词说明如下。"},
                   {"条文说明", "4.1.1 混凝土强度等级偏低时，构件的耐久性会受到影响。"}});
        ASSERT_TRUE(waitFor([this] { return box()->hasIndex(); }));
        setRecord();
        QObject::connect(tab, &BookTab::statusMessage,
                         [this](const QString &text) { status = text; });
    }

    // The last line of the clipboard: the citation.
    QString copied()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("-"));
        status.clear();
        tab->copyClauseWithCitation();
        return QGuiApplication::clipboard()->text();
    }
    static QString citationOf(const QString &copied)
    {
        return copied.section(QLatin1Char('\n'), -1);
    }

    // The viewport point of an item's first line.
    QPoint pointOf(const QString &number)
    {
        const ClauseItem item = *box()->index()->find(*parseClauseNumber(number));
        return tab->pageView()->toViewport(item.page, QPointF(60, item.top + 4)).toPoint();
    }

    // Right-clicks the page and chooses "复制条文及出处" from its menu;
    // false when the entry is greyed.
    bool copyFromMenuAt(const QPoint &at)
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("-"));
        bool enabled = false;
        QTimer::singleShot(50, [&enabled] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions())
                if (action->text() == QStringLiteral("复制条文及出处")) {
                    enabled = action->isEnabled();
                    if (enabled)
                        action->trigger();
                }
            menu->close();
        });
        emit tab->pageView()->customContextMenuRequested(at);
        return enabled;
    }

    QString status;
};

TEST_F(CopyClauseTest, CopiesTheClauseShownWhateverMovedTheView)
{
    showWindow();
    openWithBackMatter();
    PageView *view = tab->pageView();
    const QString cite = QStringLiteral("《混凝土结构构件设计规范》GB 59001-2021 ");
    struct Case {
        const char *what;
        std::function<void()> move;
        const char *cited;
    };
    const Case cases[] = {
        {"a jump, then another page",
         [&] {
             enter(QStringLiteral("4.1.3"));
             tab->setPageNumber(2);
         },
         "第1.0.1条"},
        {"a jump, then the wheel back a page",
         [&] {
             enter(QStringLiteral("1.0.1"));
             view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() +
                                                 view->viewport()->height());
         },
         "第4.1.1条"},
        {"a page turned to its heading", [&] { tab->setPageNumber(5); }, "第B.0.1条"},
        {"a clause at the top", [&] { enter(QStringLiteral("4.1.2")); }, "第4.1.2条"},
        {"the commentary", [&] { enter(QStringLiteral("4.1.1"), Qt::ShiftModifier); },
         "第4.1.1条条文说明"},
        {"a selection over two clauses in view",
         [&] {
             tab->setPageNumber(3);
             selectWord(3, QStringLiteral("立方体"));
             const auto [page, start] = *view->selectionStart();
             const QString text = PdfDocument::fromData(openedPdf).pageText(2);
             view->selectText(page, {start, int(text.indexOf(QStringLiteral("较高"))) - start});
         },
         "第4.1.1条～第4.1.2条"},
    };
    for (const Case &c : cases) {
        c.move();
        QApplication::processEvents();
        const QString text = copied();
        EXPECT_EQ(citationOf(text), cite + QString::fromUtf8(c.cited)) << c.what;
        EXPECT_EQ(status, QStringLiteral("已复制 %1 及出处").arg(QString::fromUtf8(c.cited)))
            << c.what;
    }
    // Both clauses of the selection are copied whole.
    EXPECT_TRUE(copied().startsWith(QStringLiteral(
        "4.1.1 混凝土强度等级应按立方体抗压强度标准值确定。\n4.1.2 预应力混凝土构件")));
}

TEST_F(CopyClauseTest, TheContextMenuCopiesTheClauseUnderThePointer)
{
    showWindow();
    openWithBackMatter();
    enter(QStringLiteral("4.1.1")); // 4.1.1 at the top, marked
    ASSERT_TRUE(copyFromMenuAt(pointOf(QStringLiteral("4.1.2"))));
    EXPECT_EQ(citationOf(QGuiApplication::clipboard()->text()).toStdString(),
              "《混凝土结构构件设计规范》GB 59001-2021 第4.1.2条");
}

// The last clause of an appendix ends where the back matter begins, and the
// back matter, like the cover, holds no clause to copy.
TEST_F(CopyClauseTest, TheBackMatterAndTheCoverHoldNoClause)
{
    showWindow();
    openWithBackMatter();
    enter(QStringLiteral("B.0.2"));
    EXPECT_EQ(copied(), QStringLiteral("B.0.2 试件的尺寸应符合设计要求。\n"
                                       "《混凝土结构构件设计规范》GB 59001-2021 第B.0.2条"));

    const PdfTextPage page = PdfDocument::fromData(openedPdf).textPage(4);
    const QRectF wording = page.boxes.at(page.text.indexOf(QStringLiteral("区别对待")));
    const QPoint backMatter = tab->pageView()->toViewport(4, wording.center()).toPoint();
    EXPECT_FALSE(copyFromMenuAt(backMatter)) << "the entry is greyed on the back matter";

    tab->setPageNumber(1);
    QApplication::processEvents();
    EXPECT_EQ(copied(), QStringLiteral("-")) << "the clipboard is left alone";
    EXPECT_EQ(status, QStringLiteral("此处没有条文，未复制"));
}

TEST_F(CopyClauseTest, TheCitationSaysWhenTheStandardIsNotInForce)
{
    openWithBackMatter();
    tab->setCitationStanding(QStringLiteral("（已被 GB 59001-2031 替代）"));
    enter(QStringLiteral("1.0.1"));
    EXPECT_EQ(citationOf(copied()),
              QStringLiteral(
                  "《混凝土结构构件设计规范》GB 59001-2021 第1.0.1条（已被 GB 59001-2031 替代）"));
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

// What the box said of the item it showed goes once the view moves on: a
// note left beside another page would speak of a clause no longer shown.
TEST_F(ClauseBoxTest, TheNoteOnTheItemShownGoesOnceTheViewMoves)
{
    showWindow();
    openStandard();
    QScrollBar *bar = tab->pageView()->verticalScrollBar();
    const struct {
        const char *move;
        std::function<void()> run;
    } moves[] = {
        {"a scroll", [&] { bar->setValue(bar->value() + 20); }},
        {"the next page", [&] { tab->nextPage(); }},
        {"a page down",
         [&] {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
             QApplication::sendEvent(tab->pageView(), &key);
         }},
    };
    for (const auto &move : moves) {
        enter(QStringLiteral("4.1.2"), Qt::ShiftModifier);
        EXPECT_EQ(box()->message(), QStringLiteral("本条没有条文说明")) << move.move;
        QApplication::processEvents();
        EXPECT_EQ(box()->message(), QStringLiteral("本条没有条文说明")) << move.move;
        move.run();
        EXPECT_TRUE(box()->message().isEmpty()) << move.move;
    }
    // A miss is about what was typed, not about the view: it stays.
    enter(QStringLiteral("4.1.9"));
    bar->setValue(bar->value() - 20);
    EXPECT_EQ(box()->message(), QStringLiteral("未找到条文 4.1.9"));
}

// "替代 GB 1-2010": the number the standard replaces is a link that opens it.
TEST_F(ClauseBoxTest, TheNumbersAStandardReplacesAreLinks)
{
    openStandard();
    QList<qint32> asked;
    QObject::connect(tab, &BookTab::openStandardRequested, [&asked](qint32 id) { asked << id; });
    tab->setStandingNotices({{QStringLiteral("替代 GB 1-2010、<b>GB 2</b>"),
                              0,
                              {{5, QStringLiteral("旧规范"), QStringLiteral("GB 1-2010")},
                               {6, QStringLiteral("另一本"), QStringLiteral("<b>GB 2</b>")}}}});
    auto *links = tab->findChild<QLabel *>(QStringLiteral("replacedLinks"));
    ASSERT_TRUE(links);
    EXPECT_EQ(links->text(), QStringLiteral("替代 <a href=\"pelk-book:5\">GB 1-2010</a>、"
                                            "<a href=\"pelk-book:6\">&lt;b&gt;GB 2&lt;/b&gt;</a>"));
    emit links->linkActivated(QStringLiteral("pelk-book:6"));
    emit links->linkActivated(QStringLiteral("pelk-book:x"));
    EXPECT_EQ(asked, QList<qint32>({6}));
}

} // namespace
