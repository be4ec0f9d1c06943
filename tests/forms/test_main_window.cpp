// The main window over the sample catalogue: opening standards into the
// workspace, the tab menu, closing, the status bar and the tool buttons.
#include "catalogue/BookProvider.h"
#include "catalogue/Catalogue.h"
#include "forms/MainWindowFixture.h"
#include "forms/ToolBarImages.h"
#include "support/MessageBoxRecorder.h"
#include "support/SampleLibrary.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"
#include "tree/TreeCatalogue.h"
#include "tree/TreeTab.h"
#include "viewer/BookTab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace
{

// Adds to the MainWindowTest fixture the helpers for the data directory, tab lookup, bulk opening
// and right clicks on the tab bar.
class MainForm : public MainWindowTest
{
protected:
    // Copies the sample's data/default file into the installation's data directory. Tests that
    // call this expect a missing document to open that file instead.
    void withFallback()
    {
        ASSERT_TRUE(QFile::copy(sampleDir + QStringLiteral("/data/default"),
                                dataDir() + QStringLiteral("/default")));
    }
    // Gives the data directory inside the fixture's temporary installation.
    QString dataDir() const { return install.path() + QStringLiteral("/data"); }

    // qobject_cast yields null for a page that is not a BookTab, such as the start page at index
    // 0.
    BookTab *tabAt(int index) const { return qobject_cast<BookTab *>(pageMain()->widget(index)); }
    // Lists every tab caption in tab order, start page included, so a whole layout can be compared
    // in one assertion.
    QStringList captions() const
    {
        QStringList result;
        for (int i = 0; i < pageMain()->count(); ++i)
            result.append(pageMain()->tabText(i));
        return result;
    }
    // Opens records with ids 1 to count, each named by its own number, all on the same sample
    // document at page 1. Their tabs read "1", "2" and so on.
    void openBooks(int count)
    {
        for (int id = 1; id <= count; ++id)
            form->openBook(nullptr, bookData(id, QString::number(id)), sampleDocument(), 1);
    }
    // A right button released at pos of the tab bar (local coordinates).
    void rightClickTabBar(const QPoint &pos)
    {
        // Only a button release is sent. The tests then read contextMenuTab, so the window is
        // expected to pick the tab when the button is released.
        QTabBar *bar = pageMain()->tabBar();
        QMouseEvent release(QEvent::MouseButtonRelease, pos, bar->mapToGlobal(pos), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &release);
        // The tab menu is hidden again so it does not stay open over the following steps.
        part<QMenu>("tabMenu")->hide();
    }
};

// A fresh window shows only the start page. The left panel holds at least three pages, with search
// results and bookmarks as the last two, and starts in Drag mode with Fit Width.
TEST_F(MainForm, StartsWithTheStartPageAndTheCatalogueTrees)
{
    ASSERT_EQ(pageMain()->count(), 1);
    EXPECT_EQ(pageMain()->tabText(0), QStringLiteral("起始页"));
    EXPECT_EQ(pageMain()->widget(0), part<QWidget>("tabStart"));
    ASSERT_GE(pageLeft()->count(), 3);
    // The search result tab must be the second to last page of the left panel.
    EXPECT_EQ(pageLeft()->widget(pageLeft()->count() - 2),
              static_cast<QWidget *>(form->searchResultTab()));
    EXPECT_EQ(pageLeft()->tabText(pageLeft()->count() - 2), QStringLiteral("检索结果"));
    EXPECT_EQ(pageLeft()->tabText(pageLeft()->count() - 1), QStringLiteral("书签"));
    EXPECT_EQ(part<QWidget>("panelLeft")->width(), 269);
    EXPECT_TRUE(part<QToolBar>("smallToolBar")->isVisible());
    EXPECT_FALSE(part<QToolBar>("toolbar")->isVisible());
    EXPECT_TRUE(action("toolHand")->isChecked());
    EXPECT_TRUE(action("toolFitWidth")->isChecked());
}

// Walks every menu of the menu bar and renders each item's text, with "-" for a separator, joined
// by commas. Any renamed, added, dropped or reordered item fails the comparison.
TEST_F(MainForm, MenusHoldEveryCommandInOrder)
{
    QStringList menus;
    for (QAction *menu : part<QMenuBar>("menuBar")->actions()) {
        QStringList items;
        for (QAction *item : menu->menu()->actions())
            items.append(item->isSeparator() ? QStringLiteral("-") : item->text());
        menus.append(menu->text() + QStringLiteral(": ") + items.join(QLatin1Char(',')));
    }
    EXPECT_EQ(menus,
              QStringList({
                  "标准(&S): 搜索(&S),打印(&P),关闭标签页,-,与旧版对照,与新版对照,-,打开标准库…,"
                  "退出(&X)",
                  "编辑(&E): "
                  "拖拽模式,文本选择模式,-,复制文本(&C),复制条文及出处(&L),-,查找(&F),"
                  "查找下一个(&N),查找上一个(&V),-,添加书签(&D),导出书签(&E)…",
                  "查看(&V): 放大(&I),缩小(&O),-,整页显示(&H),适合宽度(&W),-,第一页(&F),"
                  "上一页(&P),下一页(&N),最后一页(&L),转到指定页(&T),转到条文(&C)…,-,后退(&K),"
                  "前进(&J),-,左侧面板(&B),-,启动时恢复上次打开的标准(&R)",
                  "帮助(&H): 帮助(&H),-,关于(&A)...",
              }));
}

// Covers both toolbars, including the hidden large one.
TEST_F(MainForm, EveryToolButtonHasItsCaptionHintAndImage)
{
    for (QToolBar *bar : {part<QToolBar>("smallToolBar"), part<QToolBar>("toolbar")})
        for (QAction *button : bar->actions()) {
            if (button->isSeparator())
                continue;
            EXPECT_FALSE(button->text().isEmpty()) << button->objectName().toStdString();
            EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
            // A QWidgetAction such as the zoom box is checked only for its text and tooltip, not
            // for an image.
            if (!qobject_cast<QWidgetAction *>(button)) { // the zoom box shows no image
                EXPECT_FALSE(button->icon().pixmap(QSize(42, 42)).isNull())
                    << button->objectName().toStdString();
            }
        }
    EXPECT_EQ(action("toolCloseAll")->toolTip(), QStringLiteral("关闭所有窗口"));
    // The zoom-out and search buttons are pinned to images 17 and 14, as buttonImageIndex reports
    // them.
    EXPECT_EQ(buttonImageIndex(action("toolZoomOut")), 17);
    EXPECT_EQ(buttonImageIndex(action("tbtnSearch")), 14);
}

// The null first argument is passed here as in every other call. The last argument is the page the
// new tab opens at.
TEST_F(MainForm, OpensAStandardInANewTabAtItsPage)
{
    form->openBook(nullptr, bookData(7, QStringLiteral("混凝土结构构件设计规范")), sampleDocument(),
                   2);
    waitForDocuments();
    ASSERT_EQ(pageMain()->count(), 2);
    BookTab *tab = form->activeBookTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(pageMain()->tabText(1), QStringLiteral("混凝土结构构件设计规范"));
    ASSERT_TRUE(tab->bookData());
    EXPECT_EQ(tab->bookData()->ID, 7);
    EXPECT_EQ(tab->pageNumber(), 2);
    EXPECT_EQ(tab->fileName(), sampleDocument());
    // boxes records message boxes; an empty list means none was shown.
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// Opening id 7 again with another file and page 3 reuses its tab. The record and caption are
// replaced, but the document already loaded stays.
TEST_F(MainForm, AStandardAlreadyOpenIsShownInItsTab)
{
    form->openBook(nullptr, bookData(7, QStringLiteral("A")), sampleDocument(), 1);
    form->openBook(nullptr, bookData(8, QStringLiteral("B")), sampleDocument("GB59002-2020.pdf"),
                   1);
    // The tab is taken before the third call so its identity can be compared afterwards.
    BookTab *first = tabAt(1);
    form->openBook(nullptr, bookData(7, QStringLiteral("A again")),
                   sampleDocument("GB59002-2020.pdf"), 3);
    waitForDocuments();
    // No second tab; the one there names the record it now shows.
    EXPECT_EQ(captions(), QStringList({"起始页", "A again", "B"}));
    EXPECT_EQ(form->activeBookTab(), first);
    EXPECT_EQ(first->bookData()->Name, QStringLiteral("A again")) << "the record is replaced";
    EXPECT_EQ(first->fileName(), sampleDocument()) << "the document is not loaded again";
    EXPECT_EQ(first->pageNumber(), 3);
}

// With no fallback file, a missing document opens no tab and raises one critical box naming the
// path. With the fallback in place, the default file opens instead.
TEST_F(MainForm, AMissingDocumentFallsBackToTheDefaultOrIsNamed)
{
    const QString missing = dataDir() + QStringLiteral("/books/none.pdf");
    form->openBook(nullptr, bookData(1, QStringLiteral("A")), missing, 1);
    EXPECT_EQ(pageMain()->count(), 1);
    EXPECT_EQ(boxes.texts(), QStringList({missing + QStringLiteral("不存在！")}));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().icon, QMessageBox::Critical);

    // Recorded boxes are cleared so the second half checks only its own.
    boxes.clear();
    withFallback();
    form->openBook(nullptr, bookData(1, QStringLiteral("A")), missing, 1);
    // Opening the same missing record twice must still leave only one tab.
    form->openBook(nullptr, bookData(1, QStringLiteral("A")), missing, 1);
    EXPECT_EQ(captions(), QStringList({"起始页", "A"})) << "the fallback tab is reused";
    EXPECT_EQ(tabAt(1)->fileName(), dataDir() + QStringLiteral("/default"));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// A relative path in backslash form that climbs out of the data directory opens the fallback, even
// though the file it names exists.
TEST_F(MainForm, APathThatLeavesTheDataDirectoryIsAMissingDocument)
{
    withFallback();
    ASSERT_TRUE(QFile::copy(sampleDocument(), install.path() + QStringLiteral("/secret.pdf")));
    const QString path = documentPathIn(dataDir(), QStringLiteral("\\..\\secret.pdf"));
    form->openBook(nullptr, bookData(1, QStringLiteral("A")), path, 1);
    ASSERT_NE(form->activeBookTab(), nullptr);
    EXPECT_EQ(form->activeBookTab()->fileName(), dataDir() + QStringLiteral("/default"));
}

// The record spells the folder and file in lower case, while the disk copy uses other case. The
// tab must report the spelling found on disk.
TEST_F(MainForm, ADocumentCopiedWithOtherLetterCaseIsFound)
{
    withFallback();
    ASSERT_TRUE(QDir().mkpath(dataDir() + QStringLiteral("/Books")));
    const QString onDisk = dataDir() + QStringLiteral("/Books/GB59001-2021.PDF");
    ASSERT_TRUE(QFile::copy(sampleDocument(), onDisk));
    form->openBook(nullptr, bookData(1, QStringLiteral("A")),
                   documentPathIn(dataDir(), QStringLiteral("\\books\\gb59001-2021.pdf")), 1);
    ASSERT_NE(form->activeBookTab(), nullptr);
    EXPECT_EQ(form->activeBookTab()->fileName(), onDisk);
}

// Thirty-nine standards plus the start page make 40 pages, and the 40th standard still opens,
// making 41. After that both a new id, 41, and one already open, 5, are refused.
TEST_F(MainForm, FortyPagesAreTheLimitEvenForAStandardAlreadyOpen)
{
    openBooks(39);
    EXPECT_EQ(pageMain()->count(), 40);
    form->openBook(nullptr, bookData(40, QStringLiteral("40")), sampleDocument(), 1);
    EXPECT_EQ(pageMain()->count(), 41) << "the 40th standard still opens";
    EXPECT_TRUE(boxes.boxes().isEmpty());

    // The start page is made current so that any activation would show as a change of index.
    pageMain()->setCurrentIndex(0);
    for (qint32 id : {41, 5}) {
        form->openBook(nullptr, bookData(id, QStringLiteral("x")), sampleDocument(), 2);
        EXPECT_EQ(pageMain()->count(), 41);
        EXPECT_EQ(pageMain()->currentIndex(), 0) << "nothing is activated";
    }
    EXPECT_EQ(boxes.texts(),
              QStringList(
                  2, QStringLiteral("您打开的标准太多了，为保证程序性能，建议先关闭不用的标准！")));
    EXPECT_EQ(boxes.boxes().first().icon, QMessageBox::Information);
    // Tab 5 keeps its name "5", so the refused reopen did not replace the record with "x".
    EXPECT_EQ(tabAt(5)->bookData()->Name, QStringLiteral("5"));
}

// The tab menu acts on the tab under the right click. Closing that tab resets contextMenuTab to
// null, and "close others" keeps only the remembered tab.
TEST_F(MainForm, TabMenuActsOnTheTabUnderTheRightClick)
{
    openBooks(3);
    QTabBar *bar = pageMain()->tabBar();
    rightClickTabBar(bar->tabRect(2).center());
    EXPECT_EQ(form->contextMenuTab(), tabAt(2));
    action("menuCloseTab")->trigger();
    EXPECT_EQ(captions(), QStringList({"起始页", "1", "3"}));
    EXPECT_EQ(form->contextMenuTab(), nullptr);

    rightClickTabBar(bar->tabRect(1).center());
    action("menuCloseOtherTabs")->trigger();
    EXPECT_EQ(captions(), QStringList({"起始页", "1"}));

    openBooks(3);
    // A right click on the start page leaves no tab remembered, yet "close all" still clears every
    // viewer tab.
    rightClickTabBar(bar->tabRect(0).center());
    EXPECT_EQ(form->contextMenuTab(), nullptr) << "the start page is no viewer tab";
    action("menuCloseAllTabs")->trigger();
    EXPECT_EQ(captions(), QStringList({"起始页"}));
}

// A right click that lands beside the tabs, on the page control itself, clears any remembered tab.
TEST_F(MainForm, RightClickOutsideAnyTabRemembersNoTab)
{
    openBooks(3);
    QTabBar *bar = pageMain()->tabBar();
    rightClickTabBar(bar->tabRect(1).center());
    ASSERT_NE(form->contextMenuTab(), nullptr);

    // Beside the last tab, on the strip of the page control itself.
    const QPoint beside = bar->tabRect(3).topRight() + QPoint(40, 4);
    // The point lies 40 pixels right of and 4 below the last tab's top-right corner. It is mapped
    // into the page control's coordinates because the event goes to that control.
    const QPoint onPageMain = bar->mapTo(pageMain(), beside);
    // Guards that the point falls outside the bar or over no tab, so the click truly misses every
    // tab.
    ASSERT_FALSE(bar->rect().contains(beside) && bar->tabAt(beside) >= 0);
    QMouseEvent release(QEvent::MouseButtonRelease, onPageMain, pageMain()->mapToGlobal(onPageMain),
                        Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pageMain(), &release);
    part<QMenu>("tabMenu")->hide();
    EXPECT_EQ(form->contextMenuTab(), nullptr);

    action("menuCloseTab")->trigger();
    // With no tab remembered, "close tab" closes nothing, while "close others" closes every viewer
    // tab because none is exempt.
    EXPECT_EQ(pageMain()->count(), 4) << "closes nothing";
    action("menuCloseOtherTabs")->trigger();
    EXPECT_EQ(captions(), QStringList({"起始页"})) << "closes every viewer tab";
}

TEST_F(MainForm, TheStartPageCannotBeClosedAViewerTabCan)
{
    openBooks(1);
    QTabBar *bar = pageMain()->tabBar();
    // The close button's side comes from the style hint, so the lookup works on either side.
    const auto side = QTabBar::ButtonPosition(
        bar->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, bar));
    QWidget *startButton = bar->tabButton(0, side);
    EXPECT_TRUE(!startButton || !startButton->isVisible());
    // A close request for index 0 is ignored, and both pages remain.
    emit pageMain()->tabCloseRequested(0);
    EXPECT_EQ(pageMain()->count(), 2);

    // The QPointer turns null once the BookTab is destroyed, which shows the closed tab was freed.
    QPointer<BookTab> tab = tabAt(1);
    auto *closeButton = qobject_cast<QAbstractButton *>(bar->tabButton(1, side));
    ASSERT_NE(closeButton, nullptr);
    closeButton->click();
    EXPECT_EQ(captions(), QStringList({"起始页"}));
    EXPECT_TRUE(tab.isNull()) << "a closed tab is freed";
}

// A standard closed and opened again from its catalogue node, even after a
// restart, shows the page it was left on at the zoom it had, a factor set
// by hand included.
TEST_F(MainForm, AStandardReopensWhereItWasLeftWithItsZoom)
{
    // Three zoom states are checked. Scale 0 is given for the two fit modes, and the exact scale
    // is compared only for Custom.
    const struct {
        PageView::ZoomMode mode;
        double scale;
    } cases[] = {{PageView::ZoomMode::Custom, 1.5},
                 {PageView::ZoomMode::FitWidth, 0},
                 {PageView::ZoomMode::WholePage, 0}};
    for (const auto &c : cases) {
        // Used only to label the failure messages.
        const int mode = int(c.mode);
        form->openBook(nullptr, bookData(7, QStringLiteral("A")), sampleDocument(), 1);
        waitForDocuments();
        BookTab *tab = form->activeBookTab();
        ASSERT_NE(tab, nullptr);
        tab->setZoom(c.mode, c.scale);
        tab->setPageNumber(3);
        emit pageMain()->tabCloseRequested(1);
        ASSERT_EQ(pageMain()->count(), 1);

        // Assigning a new window frees the old one. The new window is pointed at the same
        // installation before the standard is opened again.
        form = std::make_unique<MainWindow>(); // the reader started again
        form->setInstallDir(install.path());
        form->show();
        // Page 1 is requested but page 3 is expected, so the remembered place wins over the
        // requested page.
        form->openBook(nullptr, bookData(7, QStringLiteral("A")), sampleDocument(), 1);
        waitForDocuments();
        tab = form->activeBookTab();
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->pageNumber(), 3) << mode;
        EXPECT_EQ(tab->zoomMode(), c.mode) << mode;
        if (c.mode == PageView::ZoomMode::Custom) {
            EXPECT_DOUBLE_EQ(tab->pageView()->zoomScale(), c.scale);
        }
        // The tab is closed so the next case starts again from a single page.
        emit pageMain()->tabCloseRequested(1);
    }
}

// "最近阅读" on the start page follows the standards as they are opened,
// newest first, without a restart.
TEST_F(MainForm, TheStartPageListsTheStandardsReadAsTheyOpen)
{
    // The lines expected on the start page are each record's number and name from the catalogue,
    // separated by a space.
    auto *page = part<QTextBrowser>("startPageBrowser");
    BookProvider books(catalogue->connection());
    const std::unique_ptr<BookRecord> first = books.bookRecord(1);
    const std::unique_ptr<BookRecord> second = books.bookRecord(2);
    ASSERT_TRUE(first && second);
    const QString firstLine = first->Num + QLatin1Char(' ') + first->Name;
    const QString secondLine = second->Num + QLatin1Char(' ') + second->Name;
    EXPECT_FALSE(page->toPlainText().contains(QStringLiteral("最近阅读")));

    // The records' own names are passed, so the tab matches the catalogue line.
    form->openBook(nullptr, bookData(1, first->Name), sampleDocument(), 1);
    form->openBook(nullptr, bookData(2, second->Name), sampleDocument("GB59002-2020.pdf"), 1);
    waitForDocuments();
    pageMain()->setCurrentIndex(0);
    const QString shown = page->toPlainText();
    // After two opens the heading appears exactly once, with the later standard listed above the
    // earlier.
    EXPECT_EQ(shown.count(QStringLiteral("最近阅读")), 1);
    const qsizetype newest = shown.indexOf(secondLine);
    EXPECT_GE(newest, 0) << shown.toStdString();
    EXPECT_GT(shown.indexOf(firstLine), newest);

    // Read again: first, and listed once.
    form->openBook(nullptr, bookData(1, first->Name), sampleDocument(), 1);
    // Reopening standard 1 moves it to the top without adding a second line for it.
    const QString again = page->toPlainText();
    EXPECT_EQ(again.count(firstLine), 1);
    EXPECT_LT(again.indexOf(firstLine), again.indexOf(secondLine));
}

// A standard out of force says so in "最近阅读" too, as in the trees.
TEST_F(MainForm, TheStartPageSaysWhichStandardsReadAreOutOfForce)
{
    // Each case's id and file are opened, and the status line shown for it is expected on the
    // start page.
    auto *page = part<QTextBrowser>("startPageBrowser");
    const struct {
        qint32 id;
        const char *file;
        const char *line;
    } cases[] = {
        {13, "JGJ983-2012.pdf",
         "JGJ 983-2012 施工现场临时用电安全技术规范（已被 JGJ 983-2021 替代）"},
        {12, "DB99T1012-2026.pdf", "DB99/T 1012-2026 外墙外保温工程技术标准（2028年7月1日起施行）"},
        {9, "JGJ983-2021.pdf", "JGJ 983-2021 建筑施工现场临时用电安全技术规程\n"},
    };
    // Every record is given the placeholder name "名称", yet the expected lines carry other names,
    // so the page must build its lines from the catalogue by id.
    for (const auto &c : cases)
        form->openBook(nullptr, bookData(c.id, QStringLiteral("名称")), sampleDocument(c.file), 1);
    waitForDocuments();
    // A newline is appended so that the third expected line, which ends in "\n", can match even at
    // the very end. That line checks that no note follows the name.
    const QString shown = page->toPlainText() + QLatin1Char('\n');
    for (const auto &c : cases)
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.line))) << c.line << "\n"
                                                               << shown.toStdString();
}

// The status label reads "第N页/共M页" for the shown tab, follows page changes, and is empty while the
// start page is current.
TEST_F(MainForm, StatusBarShowsThePageOfTheActiveStandard)
{
    form->openBook(nullptr, bookData(1, QStringLiteral("A")), sampleDocument(), 3);
    waitForDocuments();
    BookTab *tab = form->activeBookTab();
    ASSERT_GE(tab->pageCount(), 3);
    const QString expected = QStringLiteral("第3页/共%1页").arg(tab->pageCount());
    EXPECT_EQ(part<QLabel>("statusPageInfo")->text(), expected);
    tab->setPageNumber(1);
    EXPECT_EQ(part<QLabel>("statusPageInfo")->text(),
              QStringLiteral("第1页/共%1页").arg(tab->pageCount()));
    pageMain()->setCurrentIndex(0);
    EXPECT_EQ(part<QLabel>("statusPageInfo")->text(), QString());
    pageMain()->setCurrentIndex(1);
    EXPECT_EQ(part<QLabel>("statusPageInfo")->text(),
              QStringLiteral("第1页/共%1页").arg(tab->pageCount()));
}

// The checked state and image of each mode button follow the active tab's work and zoom modes
// after updateToolButtons runs.
TEST_F(MainForm, ToolButtonsFollowTheModesOfTheActiveStandard)
{
    form->openBook(nullptr, bookData(1, QStringLiteral("A")), sampleDocument(), 1);
    waitForDocuments();
    BookTab *tab = form->activeBookTab();
    const struct {
        PageView::WorkMode workMode;
        bool dragDown;
        int handImage, selectImage;
    } workCases[] = {{PageView::WorkMode::Select, false, 11, 18},
                     {PageView::WorkMode::Drag, true, 17, 12}};
    for (const auto &c : workCases) {
        tab->setWorkMode(c.workMode);
        form->updateToolButtons();
        EXPECT_EQ(action("toolHand")->isChecked(), c.dragDown) << int(c.workMode);
        EXPECT_EQ(action("toolSelect")->isChecked(), !c.dragDown) << int(c.workMode);
        EXPECT_EQ(buttonImageIndex(action("tbtnHand")), c.handImage) << int(c.workMode);
        EXPECT_EQ(buttonImageIndex(action("tbtnSelect")), c.selectImage) << int(c.workMode);
    }
    const struct {
        // A pointer to a BookTab member function, called through ->* so each row picks its fit.
        void (BookTab::*fit)();
        bool wholePageDown;
        int windowImage, widthImage;
    } zoomCases[] = {{&BookTab::fitWindow, true, 19, 5}, {&BookTab::fitWidth, false, 4, 20}};
    for (const auto &c : zoomCases) {
        (tab->*c.fit)();
        form->updateToolButtons();
        EXPECT_EQ(action("toolFitWindow")->isChecked(), c.wholePageDown);
        EXPECT_EQ(action("toolFitWidth")->isChecked(), !c.wholePageDown);
        EXPECT_EQ(buttonImageIndex(action("tbtnFitWindow")), c.windowImage);
        EXPECT_EQ(buttonImageIndex(action("tbtnFitWidth")), c.widthImage);
    }
    // The start page leaves the buttons as they are.
    pageMain()->setCurrentIndex(0);
    // On the start page, updateToolButtons leaves Fit Width checked, as the last fit set it.
    form->updateToolButtons();
    EXPECT_TRUE(action("toolFitWidth")->isChecked());
}

// Closing the window frees every workspace page before any left panel page.
TEST_F(MainForm, ClosingFreesTheWorkspaceFirstThenTheTrees)
{
    openBooks(2);
    QStringList freed;
    for (QTabWidget *pages : {pageMain(), pageLeft()})
        for (int i = 0; i < pages->count(); ++i)
            QObject::connect(pages->widget(i), &QObject::destroyed,
                             [&freed, pages] { freed.append(pages->objectName()); });
    const int mainPages = pageMain()->count();
    const int leftPages = pageLeft()->count();
    form->close();
    QStringList expected;
    for (int i = 0; i < mainPages; ++i)
        expected.append(QStringLiteral("pageMain"));
    for (int i = 0; i < leftPages; ++i)
        expected.append(QStringLiteral("pageLeft"));
    EXPECT_EQ(freed, expected);
    // After closing, the workspace is empty and the window no longer reports a search result tab.
    EXPECT_EQ(pageMain()->count(), 0);
    EXPECT_EQ(form->searchResultTab(), nullptr);
}

} // namespace
