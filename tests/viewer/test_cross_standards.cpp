// Other standards in a viewer tab: the numbers its text cites are links
// resolved against the catalogue's editions (the tool tip tells the
// edition and its standing; a number the catalogue lacks stays text), the
// information page lists them once each with their standing, and a click
// asks the window for that edition.
#include "BookTabFixture.h"

#include "catalogue/CitedStandards.h"
#include "viewer/CitationsPage.h"
#include "viewer/ClauseBox.h"
#include "viewer/StandingBar.h"

#include <QClipboard>
#include <QMouseEvent>
#include <QTextBrowser>

namespace
{

// Builds a catalogue record from UTF-8 literals. altNum holds the number of the edition this one
// replaces and stays empty for a first edition. The tests below expect the catalogue to follow
// that chain: 21 replaces 20, 31 replaces 30, and 7 replaces 6.
BookRecord edition(qint32 id, const char *name, const char *num, const char *start,
                   const char *altNum = "")
{
    BookRecord book;
    book.ID = id;
    book.Name = QString::fromUtf8(name);
    book.Num = QString::fromUtf8(num);
    book.StartDate = QString::fromUtf8(start);
    book.AltNum = QString::fromUtf8(altNum);
    return book;
}

// A load code in force whose next edition starts only in 2099, a welding
// code replaced in 2020 (its name with markup in it), and this standard's
// own two editions.
std::shared_ptr<const CitedStandards> catalogueStandards()
{
    // Each call builds a new CitedStandards. SetUp calls it twice, once to fetch the tab's own
    // record and once to give the tab its catalogue. The two objects are separate but have the
    // same contents.
    return std::make_shared<const CitedStandards>(QList<BookRecord>{
        edition(20, "建筑结构荷载规范", "GB 50009-2012", "2012-10-01"),
        edition(21, "建筑结构荷载规范", "GB 50009-2098", "2099-01-01", "GB 50009-2012"),
        edition(30, "钢结构<b>焊接</b>规范", "JGJ 81-2002", "2003-01-01"),
        edition(31, "钢结构<b>焊接</b>规范", "JGJ 81-2020", "2020-06-01", "JGJ 81-2002"),
        edition(6, "混凝土结构构件设计规范", "GB 59001-2010", "2011-01-01"),
        edition(7, "混凝土结构构件设计规范", "GB 59001-2021", "2021-10-01", "GB 59001-2010"),
    });
}

class CrossStandardsTest : public BookTabTest
{
protected:
    void SetUp() override
    {
        BookTabTest::SetUp();
        showWindow();
        // The tab shows edition 7, GB 59001-2021. Its own number on page 1 is therefore no link,
        // and edition 6 is the older edition the tests expect to be offered.
        auto record = std::make_unique<BookRecord>(catalogueStandards()->book(7).value());
        tab->setBookData(std::move(record));
        tab->setCitedStandards(catalogueStandards(), nullptr);
        // Page 1 cites the standard's own number and GB 50009-2012. Page 2 cites JGJ 81-2002, JGJ
        // 81 without a year, and DB11/T 1234, which the catalogue does not hold.
        openPages(
            {{"1 总则", "1.0.1 本规范 GB 59001-2021 的荷载应按现行国家标准《建筑结构荷载规范》"
                        "GB 50009-2012 采用。"},
             {"2 材料", "2.0.1 焊接应符合 JGJ 81-2002 的规定，新建工程按 JGJ 81 执行，"
                        "保温应符合 DB11/T 1234 的规定。"}});
        // Tests start only once the clause box has its index, so the pages' texts have been read
        // before any test asks for links.
        ASSERT_TRUE(waitFor([this] { return tab->clauseBox()->hasIndex(); }));
        // Records each ID the tab asks for, in order. The tests compare it against the exact list
        // expected, so an extra or repeated request fails them.
        QObject::connect(tab, &BookTab::citedStandardRequested,
                         [this](qint32 id) { requested.append(id); });
    }

    // setPageNumber is one-based and linksOf is zero-based. Only links that carry a standard
    // number are kept. The wait is an EXPECT, so on a timeout the list comes back empty and the
    // caller's size assertion fails instead.
    QList<PageLink> standardLinksOf(int pageIndex)
    {
        tab->setPageNumber(pageIndex + 1);
        PageView *view = tab->pageView();
        EXPECT_TRUE(waitFor([view, pageIndex] { return view->linksOf(pageIndex) != nullptr; }));
        QList<PageLink> links;
        if (const QList<PageLink> *all = view->linksOf(pageIndex))
            for (const PageLink &link : *all)
                if (!link.standard.isEmpty())
                    links.append(link);
        return links;
    }

    // Presses and releases the left button at the centre of the link's first box, mapped from page
    // to viewport coordinates. The release reports no buttons held. The link must have at least
    // one box.
    void click(int pageIndex, const PageLink &link)
    {
        QWidget *viewport = tab->pageView()->viewport();
        const QPoint at =
            tab->pageView()->toViewport(pageIndex, link.boxes.first().center()).toPoint();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
    }

    QList<qint32> requested;
};

TEST_F(CrossStandardsTest, CitedNumbersAreLinksThatTellTheEditionAndItsStanding)
{
    struct Case {
        int page;
        const char *standard;
        qint32 id; // 0: not held
        const char *toolTip;
    };
    // The cases are in the text's reading order on each page. next[] walks each page's links in
    // that order, so the links must come back in the same order as the text.
    const Case cases[] = {
        // Its replacement has not started: still in force, and says when.
        {0, "GB 50009-2012", 20,
         "《建筑结构荷载规范》GB 50009-2012\n现行，将于 2099年1月1日 被《建筑结构荷载规范》GB "
         "50009-2098 替代"},
        {1, "JGJ 81-2002", 30,
         "《钢结构<b>焊接</b>规范》JGJ 81-2002\n已被《钢结构<b>焊接</b>规范》JGJ 81-2020 替代"},
        // Without a year: the edition in force.
        {1, "JGJ 81", 31, "《钢结构<b>焊接</b>规范》JGJ 81-2020\n现行"},
        {1, "DB11/T 1234", 0, "本库未收录 DB11/T 1234"},
    };
    // Worked count: page 1 has two numbers, but its own GB 59001-2021 is dropped, leaving 1 link.
    // Page 2 has 3 links, one of them unheld.
    QList<PageLink> links[2] = {standardLinksOf(0), standardLinksOf(1)};
    // The standard's own number is no link.
    ASSERT_EQ(links[0].size(), 1);
    ASSERT_EQ(links[1].size(), 3);
    int next[2] = {0, 0};
    for (const Case &c : cases) {
        const PageLink &link = links[c.page].at(next[c.page]++);
        EXPECT_EQ(link.standard, QString::fromUtf8(c.standard));
        EXPECT_EQ(link.standardID, c.id) << c.standard;
        // A link can be followed exactly when the catalogue holds its edition, which is when the
        // case's id is not 0.
        EXPECT_EQ(link.followable, c.id != 0) << c.standard;
        EXPECT_EQ(link.toolTip, QString::fromUtf8(c.toolTip)) << c.standard;
        EXPECT_FALSE(link.boxes.isEmpty()) << c.standard;
    }
}

TEST_F(CrossStandardsTest, AClickOpensAHeldEditionAndAMissingOneStaysText)
{
    const QList<PageLink> links = standardLinksOf(1);
    ASSERT_EQ(links.size(), 3);
    QWidget *viewport = tab->pageView()->viewport();
    click(1, links.at(0));
    EXPECT_EQ(requested, QList<qint32>{30});
    // The click on the unheld number must not add to requested. The move over it must not show the
    // pointing hand either.
    click(1, links.at(2)); // DB11/T 1234
    EXPECT_EQ(requested, QList<qint32>{30});
    QMouseEvent move(QEvent::MouseMove,
                     QPointF(tab->pageView()->toViewport(1, links.at(2).boxes.first().center())),
                     QPointF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    EXPECT_NE(viewport->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(CrossStandardsTest, TheInformationPageListsEachCitedStandardOnceWithItsStanding)
{
    CitationsPage *page = tab->citationsPage();
    ASSERT_TRUE(waitFor([page] { return page->citedListed(); }));
    // The expected lines are the heading, then one line per cited number in text order, with the
    // year-less JGJ 81 resolved through an arrow. Next comes the heading that follows the list.
    // Only those first lines are compared, so later text is not checked.
    const QStringList lines = page->plainText().split(QLatin1Char('\n'));
    const QStringList expected{
        QStringLiteral("引用标准"),
        QStringLiteral("GB 50009-2012 《建筑结构荷载规范》 现行，将于 2099年1月1日 "
                       "被《建筑结构荷载规范》GB 50009-2098 替代"),
        // The name's markup is text.
        QStringLiteral("JGJ 81-2002 《钢结构<b>焊接</b>规范》 已被《钢结构<b>焊接</b>规范》JGJ "
                       "81-2020 替代"),
        QStringLiteral("JGJ 81 → JGJ 81-2020 《钢结构<b>焊接</b>规范》 现行"),
        QStringLiteral("DB11/T 1234 本库未收录"),
        QStringLiteral("被引用"),
    };
    EXPECT_EQ(lines.mid(0, expected.size()), expected) << page->plainText().toStdString();

    // Held ones are links that ask for their edition; the missing one is not.
    auto *text = page->findChild<QTextBrowser *>(QStringLiteral("citationsText"));
    const QString html = text->toHtml();
    // Three links, for editions 20, 30 and 31. DB11/T 1234 has none.
    EXPECT_EQ(html.count(QStringLiteral("href=\"pelk-cited:")), 3);
    emit text->anchorClicked(QUrl(QStringLiteral("pelk-cited:31")));
    EXPECT_EQ(requested, QList<qint32>{31});

    // The lines are text to copy, as the record above them is.
    pages()->setCurrentWidget(infoPage());
    text->selectAll();
    tab->copyText();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(expected.at(4)))
        << QGuiApplication::clipboard()->text().toStdString();
}

TEST_F(CrossStandardsTest, TheComparisonsOfferedFollowTheAltNumChain)
{
    // Edition 7's AltNum is GB 59001-2010, which the catalogue holds as ID 6, so an older
    // comparison exists. No held record gives GB 59001-2021 as its AltNum, so there is no newer
    // one and that button stays hidden.
    EXPECT_EQ(tab->otherEdition(true)->ID, 6);
    EXPECT_FALSE(tab->otherEdition(false));
    auto *bar = tab->findChild<StandingBar *>(QStringLiteral("standingBar"));
    EXPECT_FALSE(bar->isHidden());
    EXPECT_FALSE(bar->findChild<QPushButton *>(QStringLiteral("compareOlderButton"))->isHidden());
    EXPECT_TRUE(bar->findChild<QPushButton *>(QStringLiteral("compareNewerButton"))->isHidden());
    QList<bool> asked;
    // The signal carries the tab and the direction, and only the direction is recorded. true means
    // the older edition.
    QObject::connect(tab, &BookTab::compareRequested,
                     [&asked](BookTab *, bool older) { asked.append(older); });
    bar->findChild<QPushButton *>(QStringLiteral("compareOlderButton"))->click();
    EXPECT_EQ(asked, QList<bool>{true});
}

} // namespace
