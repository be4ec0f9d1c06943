// The tabs of the last session opened again at their places when the
// reader starts (an option, on by default), and one edition of a standard
// opened from another at the same clause.
#include "forms/MainCommandsFixture.h"
#include "pdf/ClauseIndex.h"
#include "platform/Installation.h"
#include "support/WaitFor.h"
#include "tree/TreeTab.h"
#include "viewer/ClauseBox.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

namespace
{

class MainSession : public MainCommands
{
protected:
    // A standard opened as from the catalogue, so that it can open again.
    BookTab *openRecorded(qint32 id)
    {
        setCurrentInstallation(sampleDir);
        std::unique_ptr<BookRecord> book =
            BookProvider(treeCatalogue().connection()).bookRecord(id);
        EXPECT_TRUE(book) << id;
        if (!book)
            return nullptr;
        const QString path = documentPathOf(*book);
        form->openBook(nullptr, std::move(book), path, 1);
        waitForDocuments();
        return form->activeBookTab();
    }
    BookTab *openIndexed(qint32 id)
    {
        BookTab *tab = openRecorded(id);
        if (tab) {
            EXPECT_TRUE(waitFor([tab] { return tab->clauseBox()->hasIndex(); }));
        }
        return tab;
    }
    // The reader quits and starts again over the same installation.
    void restart()
    {
        form->close();
        form.reset();
        QApplication::processEvents();
        form = std::make_unique<MainWindow>();
        form->setInstallDir(install.path());
        form->resize(1200, 800);
        form->show();
        QApplication::processEvents();
        waitForDocuments();
    }
    QList<qint32> openIDs() const
    {
        QList<qint32> ids;
        for (int i = 0; i < pageMain()->count(); ++i)
            if (auto *tab = qobject_cast<BookTab *>(pageMain()->widget(i)))
                ids << tab->bookData()->ID;
        return ids;
    }
};

TEST_F(MainSession, TheLastSessionsTabsOpenAgainAtTheirPlaces)
{
    EXPECT_TRUE(action("mnuRestoreSession")->isChecked()); // on by default
    BookTab *first = openRecorded(1);
    ASSERT_NE(first, nullptr);
    first->pageView()->showPagePoint(3, 42);
    BookTab *second = openRecorded(9);
    ASSERT_NE(second, nullptr);
    second->pageView()->showPagePoint(2, 120.5);
    BookTab *third = openRecorded(2);
    ASSERT_NE(third, nullptr);
    const QList<ViewPlace> places = {first->place(), second->place(), third->place()};
    pageMain()->setCurrentWidget(second);

    restart();
    ASSERT_EQ(openIDs(), QList<qint32>({1, 9, 2}));
    for (int i = 0; i < 3; ++i) {
        auto *tab = qobject_cast<BookTab *>(pageMain()->widget(i + 1));
        EXPECT_EQ(tab->place().page, places[i].page) << i;
        EXPECT_NEAR(tab->place().top, places[i].top, 0.5) << i;
    }
    EXPECT_EQ(form->activeBookTab()->bookData()->ID, 9);
    // The counter speaks of the tab shown, not of the last one to open.
    QApplication::processEvents();
    EXPECT_EQ(part<QLabel>("statusPageInfo")->text(), QStringLiteral("第%1页/共%2页")
                                                          .arg(form->activeBookTab()->pageNumber())
                                                          .arg(form->activeBookTab()->pageCount()));
    EXPECT_FALSE(action("toolBack")->isEnabled()) << "a restored tab is no jump";

    // The start page shown at the end is shown again; closed tabs stay closed.
    delete pageMain()->widget(2);
    pageMain()->setCurrentIndex(0);
    restart();
    EXPECT_EQ(openIDs(), QList<qint32>({1, 2}));
    EXPECT_EQ(pageMain()->currentIndex(), 0);

    // Turned off, the next start shows the start page alone, and stays off.
    action("mnuRestoreSession")->setChecked(false);
    restart();
    EXPECT_TRUE(openIDs().isEmpty());
    EXPECT_FALSE(action("mnuRestoreSession")->isChecked());
}

// 打开新标准 opens the newer edition at the clause the older one shows: the
// clause the comparison pairs with it, renumbered or not; the link to the
// older edition does the same the other way.
TEST_F(MainSession, AnotherEditionOpensAtTheSameClause)
{
    BookTab *older = openIndexed(13); // JGJ 983-2012
    ASSERT_NE(older, nullptr);
    auto *status = part<QStatusBar>("statusBar");
    const struct {
        const char *shown;
        const char *opened; // null: the new edition has none
    } cases[] = {
        {"3.0.2", "3.0.3"},                     // a clause inserted before it renumbered it
        {"5.2.1", "5.2.1"}, {"3.0.3", "3.0.4"}, // renumbered and reworded
        {"4.0.4", nullptr},                     // left out of the new edition
        {"6.0.3", "6.0.3"},
    };
    BookTab *opened = nullptr;
    for (const auto &c : cases) {
        pageMain()->setCurrentWidget(older);
        ASSERT_TRUE(older->goToClause(QString::fromUtf8(c.shown))) << c.shown;
        const std::optional<ViewPlace> before =
            opened ? std::optional(opened->place()) : std::nullopt;
        older->findChild<QPushButton *>(QStringLiteral("openNewerButton"))->click();
        BookTab *newer = opened = form->activeBookTab();
        ASSERT_NE(newer, older) << c.shown;
        ASSERT_EQ(newer->bookData()->ID, 9);
        if (c.opened) {
            ASSERT_TRUE(waitFor([&] {
                const auto reached = newer->clauseBox()->reachedItem();
                return reached && reached->id.number == QString::fromUtf8(c.opened);
            })) << c.shown;
            EXPECT_EQ(newer->clauseAtTop()->id.number, QString::fromUtf8(c.opened));
        } else {
            EXPECT_TRUE(waitFor([&] {
                return status->currentMessage() ==
                       QStringLiteral("本版本中没有与第%1条对应的条文").arg(c.shown);
            })) << status->currentMessage().toStdString();
            // The edition already open stays where it was.
            ASSERT_TRUE(before);
            EXPECT_EQ(newer->place(), *before);
        }
    }

    BookTab *newer = form->activeBookTab();
    ASSERT_TRUE(newer->goToClause(QStringLiteral("3.0.4")));
    auto *link = newer->findChild<QLabel *>(QStringLiteral("replacedLinks"));
    ASSERT_NE(link, nullptr);
    emit link->linkActivated(QStringLiteral("pelk-book:13"));
    EXPECT_EQ(form->activeBookTab(), older);
    EXPECT_TRUE(
        waitFor([&] { return older->clauseAtTop()->id.number == QStringLiteral("3.0.3"); }));
}

} // namespace
