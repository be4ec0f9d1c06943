// Bookmarks on a replaced edition in the main window: the 书签 tab says
// where each clause stands in the edition that replaced it, and opens it.
#include "forms/BookmarkPanel.h"
#include "forms/MainCommandsFixture.h"
#include "marks/BookmarkStore.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace
{

class MainBookmarks : public MainCommands
{
protected:
    // The sample's documents are read from the sample installation itself.
    void SetUp() override
    {
        MainCommands::SetUp();
        form->setInstallDir(sampleDir);
    }

    static Bookmark markOnOldEdition(const char *clause)
    {
        Bookmark mark;
        mark.bookId = 13;
        mark.standardNumber = QStringLiteral("JGJ 983-2012");
        mark.standardName = QStringLiteral("施工现场临时用电安全技术规范");
        mark.clause = *parseClauseNumber(QString::fromLatin1(clause));
        return mark;
    }

    QTreeWidgetItem *rowUnder(const QString &clauseName) const
    {
        for (QTreeWidgetItemIterator it(panel()->tree()); *it; ++it)
            if ((*it)->text(0).startsWith(clauseName))
                return (*it)->childCount() ? (*it)->child((*it)->childCount() - 1) : nullptr;
        return nullptr;
    }
    BookmarkPanel *panel() const { return form->findChild<BookmarkPanel *>(); }
};

TEST_F(MainBookmarks, AMarkOnAReplacedEditionSaysWhereItsClauseStandsInTheNewOne)
{
    {
        BookmarkStore store(BookmarkStore::fileFor(sampleDir));
        for (const char *clause : {"1.0.1", "3.0.2", "3.0.3", "4.0.4"})
            ASSERT_TRUE(store.add(markOnOldEdition(clause)));
    }
    pageLeft()->setCurrentWidget(panel());
    // What the sample's typesetter made: 3.0.2 inserted in the new edition,
    // old 3.0.3 reworded, 4.0.4 dropped.
    const QStringList expected = {"新版第1.0.1条，未变", "新版第3.0.3条，未变",
                                  "新版第3.0.4条，已修改", "新版已删除"};
    const QStringList clauses = {"第1.0.1条", "第3.0.2条", "第3.0.3条", "第4.0.4条"};
    ASSERT_TRUE(waitFor([&] { return rowUnder(clauses.last()) != nullptr; }, 30000));
    for (int i = 0; i < clauses.size(); ++i) {
        QTreeWidgetItem *row = rowUnder(clauses[i]);
        ASSERT_NE(row, nullptr) << clauses[i].toStdString();
        EXPECT_EQ(row->text(0), expected[i]);
    }

    // The row opens the new edition at the clause where the old one now stands.
    panel()->tree()->setCurrentItem(rowUnder(QStringLiteral("第3.0.2条")));
    panel()->openCurrent();
    waitForDocuments();
    BookTab *tab = form->activeBookTab();
    ASSERT_NE(tab, nullptr);
    ASSERT_NE(tab->bookData(), nullptr);
    EXPECT_EQ(tab->bookData()->Num.trimmed(), QStringLiteral("JGJ 983-2021"));
}

} // namespace
