// The whole search flow on the sample library, from Ctrl+S to a page hit
// opened with its words marked.
#include "forms/MainCommandsFixture.h"
#include "pageview/PageView.h"
#include "support/SampleLibrary.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"
#include "tree/TreeTab.h"
#include "viewer/BookTab.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeWidget>
#include <gtest/gtest.h>

// The whole flow on the sample library, by keyboard and mouse: Ctrl+S, words
// typed into the dialog, Enter, the result tree, a double-click on a page hit.
class SearchFlow : public MainCommands
{
protected:
    // SetUp runs the base setup first so that `form` exists, and points the installation at the
    // sample. It then swaps the result tab's open-book callback for a wrapper that keeps the old
    // one and forwards to it.
    void SetUp() override
    {
        MainCommands::SetUp();
        form->setInstallDir(sampleDir);
        // The tree tabs find documents beside the executable; the tests run
        // from their own directory, so the path is made in the sample's.
        OpenBookCallback open = form->searchResultTab()->onOpenBook();
        // The wrapper captures the previous callback by value and ignores the path the tab passes
        // in. It replaces that path with one found under the sample's data folder, then hands the
        // rest on unchanged.
        form->searchResultTab()->setOnOpenBook([open](QTreeWidgetItem *node,
                                                      std::unique_ptr<BookRecord> book,
                                                      const QString &, int page) {
            // book->Path must be read here, before the next line moves `book` into the callback
            // and leaves the local pointer null.
            const QString path = documentPathIn(sampleDir + QStringLiteral("/data"), book->Path);
            open(node, std::move(book), path, page);
        });
    }

    // Ctrl+S, then `fill` in the dialog, then Enter; returns when the dialog
    // has closed.
    void searchByKeyboard(const std::function<void(SearchDialog *)> &fill)
    {
        QWidget *focus = focusOnTree();
        // onModal runs the first callable, then the second one on the modal that appears. `shown`
        // is false when no modal came up, and the ASSERT below reports that.
        const bool shown = onModal(
            [&] { pressKey(focus, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13")); },
            [&](QWidget *modal) {
                auto *dialog = static_cast<SearchDialog *>(modal);
                fill(dialog);
                // Enter goes to whatever `fill` left focused; if nothing has focus it goes to the
                // AND line, so the keypress still reaches the dialog.
                QWidget *edit = dialog->focusWidget() ? dialog->focusWidget()
                                                      : dialogPart<QLineEdit>(dialog, "txt_and");
                pressKey(edit, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            });
        // An ASSERT in this void helper only leaves the helper. Callers therefore check the tree
        // again themselves.
        ASSERT_TRUE(shown);
        ASSERT_EQ(form->searchDialog(), nullptr);
    }
    static void typeText(QWidget *edit, const QString &text)
    {
        // Each UTF-16 unit is sent as its own key event with Key_unknown and the character as its
        // text, so the line edit inserts it as typed input.
        edit->setFocus();
        for (QChar c : text)
            pressKey(edit, Qt::Key_unknown, Qt::NoModifier, QString(c));
    }
    // Null when the result tree has no top-level item yet.
    QTreeWidgetItem *root() const { return form->searchResultTab()->treeView()->topLevelItem(0); }
    void doubleClick(QTreeWidgetItem *item)
    {
        QTreeWidget *tree = form->searchResultTab()->treeView();
        // Scrolling first puts the item's rectangle inside the viewport, so its centre is a point
        // that hits the item.
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        // The order press, release, double-click, release is what a real double-click delivers.
        // The events go to the viewport because the item view handles mouse input there.
        QMouseEvent press(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &release);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, tree->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &twice);
        QMouseEvent release2(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at),
                             Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &release2);
    }
};

TEST_F(SearchFlow, APageHitOpensTheStandardAtItsPageWithTheWordMarked)
{
    searchByKeyboard([](SearchDialog *dialog) {
        typeText(dialogPart<QLineEdit>(dialog, "txt_and"), QStringLiteral("混凝土"));
    });
    ASSERT_NE(root(), nullptr);
    // The command-line tool runs the same search, and the first line of its output must equal the
    // tree's root label.
    const ToolResult tool = runTool({"search", sampleDir, "--all", "混凝土"});
    EXPECT_EQ(root()->text(0), QString::fromUtf8(tool.out.split('\n').first()));
    EXPECT_TRUE(root()->text(0).startsWith(QStringLiteral("[混凝土]检索结果：共找到")));
    EXPECT_EQ(pageLeft()->currentWidget(), form->searchResultTab());
    ASSERT_GT(root()->childCount(), 0);
    QTreeWidgetItem *standard = root()->child(0);
    // More than one child is required because the hit taken below is child(1).
    ASSERT_GT(standard->childCount(), 1);
    // Expanding the standard makes the hit visible, so doubleClick can find a rectangle for it.
    standard->setExpanded(true);
    QTreeWidgetItem *hit = standard->child(1);
    const int page = nodeData(hit)->PgBegin;
    // For example, a hit with PgBegin 12 is labelled "第12页".
    EXPECT_EQ(hit->text(0), QStringLiteral("第%1页").arg(page));

    doubleClick(hit);
    waitForDocuments();
    BookTab *tab = form->activeBookTab();
    ASSERT_NE(tab, nullptr);
    // The entry shows the number before the name and the count of pages
    // hit; the tab, the name alone.
    EXPECT_FALSE(tab->bookData()->Num.isEmpty());
    // For example, Num "GB 1" and Name "X" give an entry starting "GB 1 X (", with the count of
    // pages after it.
    EXPECT_TRUE(standard->text(0).startsWith(tab->bookData()->Num + QLatin1Char(' ') +
                                             nodeData(standard)->Name + QStringLiteral(" (")));
    EXPECT_EQ(tab->windowTitle(), nodeData(standard)->Name);
    EXPECT_EQ(tab->pageNumber(), page);
    EXPECT_EQ(pageMain()->tabText(pageMain()->currentIndex()), nodeData(standard)->Name);
    // The word is marked: the viewer counts its hits over the document.
    int marked = -1;
    QObject::connect(tab->pageView(), &PageView::searchCounted,
                     [&](const QString &text, int count) {
                         if (text == QStringLiteral("混凝土"))
                             marked = count;
                     });
    // The count may arrive after opening. waitFor polls until the lambda holds or the 10000 limit
    // is reached.
    EXPECT_TRUE(waitFor([&] { return marked >= 0; }, 10000));
    EXPECT_GT(marked, 0);

    // A second search replaces the first tree.
    searchByKeyboard([](SearchDialog *dialog) {
        typeText(dialogPart<QLineEdit>(dialog, "txt_and"), QStringLiteral("焊缝"));
        // The OR words are split by a full-width space, and the tree header below shows them
        // joined by OR.
        typeText(dialogPart<QLineEdit>(dialog, "txt_or"), QStringLiteral("坡口　熔深"));
    });
    // Exactly one top-level item shows that the new tree replaced the first one rather than being
    // added beside it.
    ASSERT_EQ(form->searchResultTab()->treeView()->topLevelItemCount(), 1);
    EXPECT_TRUE(root()->text(0).startsWith(QStringLiteral("[焊缝 AND (坡口 OR 熔深)]检索结果")));
}

TEST_F(SearchFlow, ACatalogueFieldSearchListsStandardsThatOpenAtPageOne)
{
    searchByKeyboard([](SearchDialog *dialog) {
        // Checking the group turns on the catalogue-field search. Its text matches field 0 in the
        // tool call below.
        dialogPart<QGroupBox>(dialog, "grp_info")->setChecked(true);
        typeText(dialogPart<QLineEdit>(dialog, "txt_info"), QStringLiteral("建筑"));
        // Row [1] with choice 2 matches the tool's "2=GB".
        dialog->fieldRows()[1].field->setCurrentIndex(2); // row 2 asks the number
        typeText(dialog->fieldRows()[1].value, QStringLiteral("GB"));
    });
    ASSERT_NE(root(), nullptr);
    const ToolResult tool = runTool({"search", sampleDir, "--field", "0=建筑", "--field", "2=GB"});
    // SkipEmptyParts drops the trailing empty line. The first line is the header and each later
    // line is one standard, trimmed before comparison.
    const QStringList lines = QString::fromUtf8(tool.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(root()->text(0), lines.first());
    ASSERT_EQ(root()->childCount(), lines.size() - 1);
    for (int i = 0; i < root()->childCount(); ++i) {
        EXPECT_EQ(root()->child(i)->text(0), lines.at(i + 1).trimmed());
        // A catalogue search lists standards only, with no page hits under them.
        EXPECT_EQ(root()->child(i)->childCount(), 0);
    }
    QTreeWidgetItem *standard = root()->child(root()->childCount() - 1);
    doubleClick(standard);
    waitForDocuments();
    BookTab *tab = form->activeBookTab();
    ASSERT_NE(tab, nullptr);
    // Unlike a page search, the entry is just the number, a space and the tab's title, with no
    // page count.
    EXPECT_EQ(standard->text(0), tab->bookData()->Num + QLatin1Char(' ') + tab->windowTitle());
    EXPECT_EQ(tab->pageNumber(), 1);
}
