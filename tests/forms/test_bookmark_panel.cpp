// The 书签 tab: bookmarks under their standards in clause order with their
// notes, the filter, Delete and Ctrl+Z, the note editor's keys, Enter to
// open, and another reader's change shown.
#include "forms/BookmarkPanel.h"
#include "marks/BookmarkStore.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace
{

// Every mark gets book 1. The name is chosen by the standard number: GB 50010-2010 gets its own
// name, and any other number gets the second one. The clause text is the number, a space, then the
// text.
Bookmark markOf(const QString &standard, const QString &number, const QString &text,
                const QString &note = {})
{
    Bookmark mark;
    mark.bookId = 1;
    mark.standardNumber = standard;
    mark.standardName = standard == QStringLiteral("GB 50010-2010")
                            ? QStringLiteral("混凝土结构设计规范")
                            : QStringLiteral("建筑抗震设计规范");
    mark.clause = {ClauseKind::Clause, number};
    mark.clauseText = number + QLatin1Char(' ') + text;
    mark.note = note;
    return mark;
}

class BookmarkPanelTest : public ::testing::Test
{
protected:
    // 4.1.10 is added before 4.1.9. Compared as strings, "4.1.10" comes first because '1' < '9',
    // so the expected order in the first test shows the panel sorts by clause number.
    void SetUp() override
    {
        store.add(markOf("GB 50010-2010", "4.1.10", "钢筋的锚固长度", "核对 S-12"));
        store.add(markOf("GB 50010-2010", "4.1.9", "混凝土保护层厚度"));
        store.add(markOf("GB 50011-2010", "5.1.1", "抗震设防烈度", "第一行\n第二行"));
        panel.setStore(&store);
        panel.resize(300, 400);
        panel.show();
    }

    // Each shown row's text, indented by its depth.
    QStringList rows() const
    {
        QStringList texts;
        // The tree is walked depth-first; a row is skipped if it or its direct parent is hidden.
        for (QTreeWidgetItemIterator it(panel.tree()); *it; ++it) {
            if ((*it)->isHidden() || ((*it)->parent() && (*it)->parent()->isHidden()))
                continue;
            int depth = 0;
            for (QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
                ++depth;
            // Two spaces a level: standards at 0, clauses at 2, notes at 4.
            texts << QString(depth * 2, QLatin1Char(' ')) + (*it)->text(0);
        }
        return texts;
    }

    QTreeWidgetItem *rowStarting(const QString &start) const
    {
        // Returns the first match in tree order, or nullptr when no row starts with the text.
        for (QTreeWidgetItemIterator it(panel.tree()); *it; ++it)
            if ((*it)->text(0).startsWith(start))
                return *it;
        return nullptr;
    }

    // Only a KeyPress is sent, with no release.
    static void press(QWidget *to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(to, &event);
    }

    // The members are built in this order: the directory first, so the store's file path exists,
    // and the panel last, so it is destroyed before the store it was given.
    QTemporaryDir dir;
    BookmarkStore store{dir.filePath(QStringLiteral("marks.db"))};
    BookmarkPanel panel;
};

TEST_F(BookmarkPanelTest, ShowsStandardsWithTheirClausesInOrderAndTheNotesBelow)
{
    EXPECT_EQ(rows(), QStringList({"《混凝土结构设计规范》GB 50010-2010",
                                   "  第4.1.9条 混凝土保护层厚度", "  第4.1.10条 钢筋的锚固长度",
                                   "    核对 S-12", "《建筑抗震设计规范》GB 50011-2010",
                                   "  第5.1.1条 抗震设防烈度", "    第一行\n第二行"}));
    // Lower-case "s-12" finds the note "核对 S-12", so the filter ignores case and reads notes. The
    // matching clause's standard stays shown, and its sibling 4.1.9 is hidden.
    panel.filterBox()->setText(QStringLiteral("s-12"));
    EXPECT_EQ(rows(), QStringList({"《混凝土结构设计规范》GB 50010-2010",
                                   "  第4.1.10条 钢筋的锚固长度", "    核对 S-12"}));
    // A match in the clause text keeps that clause's note shown beneath it.
    panel.filterBox()->setText(QStringLiteral("设防"));
    EXPECT_EQ(rows(), QStringList({"《建筑抗震设计规范》GB 50011-2010", "  第5.1.1条 抗震设防烈度",
                                   "    第一行\n第二行"}));
}

TEST_F(BookmarkPanelTest, DeleteRemovesAndCtrlZBringsBack)
{
    const QStringList before = rows();
    // With the note row current, Delete removes the whole bookmark: the store drops from 3 to 2
    // and the 4.1.10 row is gone.
    panel.tree()->setCurrentItem(rowStarting(QStringLiteral("核对")));
    press(panel.tree(), Qt::Key_Delete);
    EXPECT_EQ(store.all().size(), 2);
    EXPECT_FALSE(rowStarting(QStringLiteral("第4.1.10条")));
    // Ctrl+Z brings back the bookmark together with its note, and the rows match their earlier
    // order.
    press(panel.tree(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(store.find("GB 50010-2010", {ClauseKind::Clause, "4.1.10"}, false)->note,
              QStringLiteral("核对 S-12"));
}

TEST_F(BookmarkPanelTest, TheNoteEditorSavesOnEnterTakesShiftEnterAndCancelsOnEscape)
{
    panel.tree()->setCurrentItem(rowStarting(QStringLiteral("第4.1.9条")));
    press(panel.tree(), Qt::Key_F2);
    QPlainTextEdit *editor = panel.noteEditor();
    ASSERT_TRUE(editor);
    editor->insertPlainText(QStringLiteral("看表 4.1.9"));
    // Shift+Return adds a line break inside the note; the plain Return below saves the note and
    // closes the editor.
    press(editor, Qt::Key_Return, Qt::ShiftModifier);
    editor->insertPlainText(QStringLiteral("和图 S-3"));
    press(editor, Qt::Key_Return);
    EXPECT_FALSE(panel.noteEditor());
    const auto note = [this] {
        return store.find("GB 50010-2010", {ClauseKind::Clause, "4.1.9"}, false)->note;
    };
    EXPECT_EQ(note(), QStringLiteral("看表 4.1.9\n和图 S-3"));

    // A double click on the note edits it too; Escape keeps it as it was.
    panel.tree()->setCurrentItem(rowStarting(QStringLiteral("看表")));
    // The double click is emitted as the signal. The note row is found by its first line "看表".
    emit panel.tree()->itemDoubleClicked(rowStarting(QStringLiteral("看表")), 0);
    ASSERT_TRUE(panel.noteEditor());
    panel.noteEditor()->setPlainText(QStringLiteral("丢掉"));
    press(panel.noteEditor(), Qt::Key_Escape);
    EXPECT_FALSE(panel.noteEditor());
    // Lets any queued work from Escape run before the stored note is read back.
    QApplication::processEvents();
    EXPECT_EQ(note(), QStringLiteral("看表 4.1.9\n和图 S-3"));
}

TEST_F(BookmarkPanelTest, EnterOpensTheBookmarkAndAnotherReadersChangeShows)
{
    std::optional<Bookmark> opened;
    QObject::connect(&panel, &BookmarkPanel::openRequested,
                     [&opened](const Bookmark &mark) { opened = mark; });
    panel.tree()->setCurrentItem(rowStarting(QStringLiteral("第5.1.1条")));
    press(panel.tree(), Qt::Key_Return);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->clause.number, QStringLiteral("5.1.1"));

    // A second store on the same file stands for another reader. Its addition shows only after
    // checkForChanges reports it.
    BookmarkStore other(store.file());
    other.add(markOf("GB 50011-2010", "3.3.2", "场地类别"));
    EXPECT_FALSE(rowStarting(QStringLiteral("第3.3.2条")));
    EXPECT_TRUE(store.checkForChanges());
    EXPECT_TRUE(rowStarting(QStringLiteral("第3.3.2条")));
}

} // namespace
