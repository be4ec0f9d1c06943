// The outline panel (目录) of a viewer tab: the tree the clause index gives
// (chapters, sections, clauses, tables under their section, the appendix,
// the commentary on its own), the mandatory clauses marked and listed alone,
// a click that goes to the item, the entry that follows the view, and the
// panel shown and hidden.
#include "BookTabFixture.h"

#include "pdf/MakeRawPdf.h"
#include "viewer/ClauseBox.h"
#include "viewer/OutlineModel.h"
#include "viewer/OutlinePanel.h"

#include <QCheckBox>
#include <QClipboard>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

namespace
{

void click(QWidget *widget, const QPoint &at)
{
    const QPointF global = widget->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

class OutlinePanelTest : public BookTabTest
{
protected:
    void openStandard()
    {
        openPages(
            {{"公告", "其中，第1.0.2、4.1.2（1）、", "B.0.1条（款）为强制性条文，必须严格执行。"},
             {"1 总则", "1.0.1 为使设计安全可靠，制定本规范。", "1.0.2 本规范适用于房屋的设计。"},
             {"4 材料", "4.1 混凝土", "4.1.1 混凝土强度等级应按立方体抗压强度标准值确定。",
              "4.1.2 预应力混凝土构件宜选用较高强度等级的混凝土。", "表 4.1.2 强度等级", "4.2 钢筋",
              "4.2.1 钢筋宜选用带肋钢筋。"},
             {"附录B 试验方法", "B.0.1 试件应按规定养护。"},
             {"条文说明", "4 材料", "4.1.1 混凝土强度等级偏低时，耐久性会受到影响。"}});
        ASSERT_TRUE(waitFor([this] { return tab->clauseBox()->hasIndex(); }));
        ASSERT_TRUE(waitFor([this] { return model()->rowCount() > 0; }));
    }

    OutlinePanel *panel() const { return tab->outlinePanel(); }
    OutlineModel *model() const { return panel()->model(); }

    // The tree as indented lines: the entries' numbers (the text before the
    // first blank), two spaces a level, "*" after a mandatory clause.
    QStringList shape(const QModelIndex &parent = {}, int depth = 0) const
    {
        QStringList lines;
        for (int row = 0; row < model()->rowCount(parent); ++row) {
            const QModelIndex index = model()->index(row, 0, parent);
            const QString title = index.data().toString();
            const bool mandatory = index.data(Qt::AccessibleDescriptionRole).toString() ==
                                   QStringLiteral("强制性条文");
            lines.append(QString(depth * 2, QLatin1Char(' ')) +
                         title.section(QLatin1Char(' '), 0, 0) +
                         (mandatory ? QStringLiteral("*") : QString()));
            lines += shape(index, depth + 1);
        }
        return lines;
    }

    QModelIndex entry(const QString &number) const
    {
        const QModelIndexList found =
            model()->match(model()->index(0, 0), Qt::DisplayRole, number + QLatin1Char(' '), 1,
                           Qt::MatchStartsWith | Qt::MatchRecursive);
        return found.value(0);
    }
};

TEST_F(OutlinePanelTest, IsATreeOfTheStandardWithTheCommentaryApart)
{
    openStandard();
    EXPECT_EQ(shape(), (QStringList{"1", "  1.0.1", "  1.0.2*", "4", "  4.1", "    4.1.1",
                                    "    4.1.2*", "    表4.1.2", "  4.2", "    4.2.1", "附录B",
                                    "  B.0.1*", "条文说明", "  4", "    4.1.1"}));
    // Each entry: its number and first words; the mark in the tool tip and
    // the accessible description, and a visible one.
    const QModelIndex clause = entry(QStringLiteral("4.1.2"));
    ASSERT_TRUE(clause.isValid());
    EXPECT_EQ(clause.data().toString(),
              QStringLiteral("4.1.2 预应力混凝土构件宜选用较高强度等级的混凝土。"));
    EXPECT_TRUE(clause.data(Qt::ToolTipRole).toString().contains(QStringLiteral("强制性条文")));
    EXPECT_FALSE(clause.data(Qt::DecorationRole).isNull());
    const QModelIndex plain = entry(QStringLiteral("4.1.1"));
    EXPECT_FALSE(plain.data(Qt::ToolTipRole).toString().contains(QStringLiteral("强制性条文")));
    EXPECT_TRUE(plain.data(Qt::DecorationRole).isNull());
}

TEST_F(OutlinePanelTest, TheFilterListsExactlyTheMandatoryClausesFlat)
{
    openStandard();
    QCheckBox *filter = panel()->mandatoryFilter();
    EXPECT_EQ(filter->text(), QStringLiteral("只看强制性条文"));
    ASSERT_TRUE(filter->isEnabled());
    filter->setChecked(true);
    EXPECT_EQ(shape(), (QStringList{"1.0.2*", "4.1.2*", "B.0.1*"}));
    filter->setChecked(false);
    EXPECT_EQ(shape().size(), 15);
}

TEST_F(OutlinePanelTest, WithoutAnnouncementTheFilterIsOff)
{
    openPages(
        {{"1 总则", "1.0.1 为使设计安全可靠，制定本规范。", "1.0.2 本规范适用于房屋的设计。"}});
    ASSERT_TRUE(waitFor([this] { return model()->rowCount() > 0; }));
    EXPECT_FALSE(panel()->mandatoryFilter()->isEnabled());
    EXPECT_FALSE(shape().join(QString()).contains(QLatin1Char('*')));
    EXPECT_TRUE(tab->pageView()->marginMarks().isEmpty());
}

TEST_F(OutlinePanelTest, AClickGoesToTheItemAndTheEntryFollowsTheView)
{
    showWindow();
    openStandard();
    QTreeView *tree = panel()->clauseTree();
    const QModelIndex appendix = entry(QStringLiteral("B.0.1"));
    tree->scrollTo(appendix);
    click(tree->viewport(), tree->visualRect(appendix).center());
    EXPECT_EQ(tab->pageNumber(), 4);
    EXPECT_GE(pageChanges, 1);
    EXPECT_EQ(tab->clauseBox()->reachedItem()->id.number, QStringLiteral("B.0.1"));

    // The view moved by other means: the entry at its top is selected, and
    // nothing moves the view back.
    // (It follows once the page is drawn.)
    tab->setPageNumber(3);
    EXPECT_TRUE(waitFor([&] {
        return model()->nodeOf(tree->currentIndex()) == model()->nodeOf(entry(QStringLiteral("4")));
    }));
    tab->goToClause(QStringLiteral("4.2.1"));
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->currentIndex(), entry(QStringLiteral("4.2.1")));
    EXPECT_EQ(tab->pageNumber(), 3);
}

TEST_F(OutlinePanelTest, TheButtonAndTheKeyShowAndHideItAndItsWidthIsKept)
{
    openStandard();
    auto *button = child<QToolButton>("outlineButton");
    ASSERT_TRUE(button);
    const bool shown = tab->isOutlineShown();
    EXPECT_EQ(button->isChecked(), shown);
    button->click();
    EXPECT_EQ(tab->isOutlineShown(), !shown);
    tab->toggleOutline();
    EXPECT_EQ(tab->isOutlineShown(), shown);
    EXPECT_EQ(button->isChecked(), shown);

    // A new tab shows it as the last one left it.
    tab->setOutlineShown(true);
    button->click(); // hidden, and remembered
    BookTab other(window.get());
    EXPECT_FALSE(other.isOutlineShown());
    button->click();
    BookTab third(window.get());
    EXPECT_TRUE(third.isOutlineShown());
}

// The mandatory clauses in the page margin, the "转到条文" message and the
// copied citation.
TEST_F(OutlinePanelTest, MandatoryClausesAreMarkedWhereverTheyAreShown)
{
    openStandard();
    QStringList marked;
    for (const MarginMark &mark : tab->pageView()->marginMarks()) {
        marked.append(QStringLiteral("%1@%2").arg(mark.toolTip).arg(mark.page + 1));
        EXPECT_GT(mark.top, 0);
    }
    EXPECT_EQ(marked, (QStringList{"第1.0.2条为强制性条文@2", "第4.1.2条为强制性条文@3",
                                   "第B.0.1条为强制性条文@4"}));

    tab->goToClause(QStringLiteral("4.1.2"));
    EXPECT_EQ(tab->clauseBox()->message(), QStringLiteral("第4.1.2条为强制性条文"));
    tab->goToClause(QStringLiteral("4.1.1"));
    EXPECT_TRUE(tab->clauseBox()->message().isEmpty());

    auto record = std::make_unique<BookRecord>();
    record->Name = QStringLiteral("混凝土结构构件设计规范");
    record->Num = QStringLiteral("GB 59001-2021");
    tab->setBookData(std::move(record));
    tab->goToClause(QStringLiteral("4.1.2"));
    tab->copyClauseWithCitation();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(
        QStringLiteral("《混凝土结构构件设计规范》GB 59001-2021 第4.1.2条（强制性条文）")))
        << QGuiApplication::clipboard()->text().toStdString();
}

} // namespace

// A document with an outline of its own shows it in a tab of its own, chosen
// first; an entry is a jump that Back returns from.
TEST_F(OutlinePanelTest, TheDocumentsOwnOutlineIsATabAndItsEntriesAreJumps)
{
    showWindow();
    tab->openFile(storeDocument(makeRawPdf({
        "<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        rawPage(200, 300),
        rawPage(200, 300),
        "<< /Type /Outlines /First 6 0 R /Last 6 0 R /Count 1 >>",
        "<< /Title (1.1 Scope) /Parent 5 0 R /Dest [4 0 R /XYZ 0 200 0] >>",
    })));
    waitForOpen();
    auto *tree = child<QTreeWidget>("documentTree");
    ASSERT_TRUE(tree);
    ASSERT_TRUE(waitFor([tree] { return tree->topLevelItemCount() == 1; }));
    auto *tabs = child<QTabWidget>("outlineTabs");
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("文档目录"));

    QList<ViewPlace> jumpedFrom;
    QObject::connect(tab, &BookTab::jumpStarting,
                     [&](BookTab *, const ViewPlace &from) { jumpedFrom.append(from); });
    const ViewPlace start = tab->place();
    QTreeWidgetItem *entry = tree->topLevelItem(0);
    tree->scrollToItem(entry);
    click(tree->viewport(), tree->visualItemRect(entry).center());
    EXPECT_EQ(tab->pageNumber(), 2);
    ASSERT_EQ(jumpedFrom.size(), 1);
    EXPECT_EQ(jumpedFrom.first(), start);
}
