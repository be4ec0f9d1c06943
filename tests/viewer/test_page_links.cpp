// The references of a standard's text as links of its tab: found for the
// pages shown once the clause index is known, none to an item the standard
// lacks, a preview of the target as the tool tip, and a click without a
// drag that goes to the target as a jump, in both work modes; a drag in
// selection mode still selects.
#include "BookTabFixture.h"

#include "viewer/ClauseBox.h"

#include <QMouseEvent>

namespace
{

class PageLinksTest : public BookTabTest
{
protected:
    void SetUp() override
    {
        BookTabTest::SetUp();
        showWindow();
        openPages({{"目次", "1 总则 2", "4 材料 3"},
                   {"1 总则", "1.0.1 结构设计应符合本规范第4.1.3条和第4.1.9条的规定，"
                              "强度按表4.1.3取用。"},
                   {"4 材料", "4.1 混凝土", "4.1.1 混凝土强度等级应按立方体抗压强度标准值确定。",
                    "4.1.2 预应力混凝土构件宜选用较高强度等级的混凝土。"},
                   {"4.1.3 混凝土强度设计值可按表4.1.3采用。", "表 4.1.3 混凝土强度设计值"}});
        auto record = std::make_unique<BookRecord>();
        record->ID = 7;
        record->Name = QStringLiteral("混凝土结构构件设计规范");
        tab->setBookData(std::move(record));
        ASSERT_TRUE(waitFor([this] { return tab->clauseBox()->hasIndex(); }));
        QObject::connect(tab, &BookTab::jumpStarting,
                         [this](BookTab *, const ViewPlace &from) { jumps.append(from); });
    }

    // The links of page 2 once the view shows it.
    const QList<PageLink> &linksOfPageTwo()
    {
        tab->setPageNumber(2);
        PageView *view = tab->pageView();
        EXPECT_TRUE(waitFor([view] { return view->linksOf(1) != nullptr; }));
        static const QList<PageLink> none;
        return view->linksOf(1) ? *view->linksOf(1) : none;
    }

    QPoint centreOf(const PageLink &link) const
    {
        return tab->pageView()->toViewport(1, link.boxes.first().center()).toPoint();
    }

    void mouse(QEvent::Type type, const QPoint &at, Qt::MouseButtons held)
    {
        QWidget *viewport = tab->pageView()->viewport();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    void click(const QPoint &at)
    {
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }

    QList<ViewPlace> jumps;
};

TEST_F(PageLinksTest, ReferencesToItemsTheStandardHasAreLinksWithAPreview)
{
    const QList<PageLink> &links = linksOfPageTwo();
    ASSERT_EQ(links.size(), 2); // 第4.1.9条: no such clause
    EXPECT_EQ(links.at(0).item->id, (ClauseNumber{ClauseKind::Clause, QStringLiteral("4.1.3")}));
    EXPECT_EQ(links.at(0).item->page, 3);
    EXPECT_EQ(links.at(1).item->id, (ClauseNumber{ClauseKind::Table, QStringLiteral("4.1.3")}));
    EXPECT_TRUE(links.at(0).toolTip.startsWith(
        QStringLiteral("第4.1.3条（第4页）\n4.1.3 混凝土强度设计值")))
        << links.at(0).toolTip.toStdString();
    for (const PageLink &link : links)
        EXPECT_FALSE(link.boxes.isEmpty());

    // The pointing hand over a link, the mode's cursor beside it.
    QWidget *viewport = tab->pageView()->viewport();
    mouse(QEvent::MouseMove, centreOf(links.at(0)), Qt::NoButton);
    EXPECT_EQ(viewport->cursor().shape(), Qt::PointingHandCursor);
    mouse(QEvent::MouseMove, centreOf(links.at(0)) + QPoint(0, 200), Qt::NoButton);
    EXPECT_EQ(viewport->cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(PageLinksTest, AClickGoesToTheTargetAsAJumpInBothModes)
{
    for (const PageView::WorkMode mode : {PageView::WorkMode::Drag, PageView::WorkMode::Select}) {
        tab->setWorkMode(mode);
        const QList<PageLink> links = linksOfPageTwo();
        ASSERT_FALSE(links.isEmpty());
        const ViewPlace before = tab->place();
        jumps.clear();
        click(centreOf(links.at(0)));
        EXPECT_EQ(tab->pageNumber(), 4) << int(mode);
        ASSERT_EQ(jumps.size(), 1);
        EXPECT_EQ(jumps.first(), before);
    }
}

TEST_F(PageLinksTest, ADragFromALinkSelectsAndGoesNowhere)
{
    tab->setWorkMode(PageView::WorkMode::Select);
    const QList<PageLink> links = linksOfPageTwo();
    ASSERT_FALSE(links.isEmpty());
    const QPoint from = centreOf(links.at(0));
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(QEvent::MouseMove, from + QPoint(60, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, from + QPoint(60, 0), Qt::NoButton);
    EXPECT_EQ(tab->pageNumber(), 2);
    EXPECT_TRUE(jumps.isEmpty());
    EXPECT_FALSE(tab->selectedText().isEmpty());
}

} // namespace
