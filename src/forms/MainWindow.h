// The main window: the catalogue trees on the left, the workspace of opened
// standards on the right, the menu, the tool bars and the status bar. It
// wires the parts; the tree tabs, viewer tabs and commands do the work.
#pragma once

#include "forms/WindowBase.h"
#include "tree/ImageList.h"
#include "ui_MainWindow.h"

#include <QPointer>
#include <QString>
#include <memory>

class QLabel;
class QMenu;
class QTreeWidgetItem;
class BookTab;
class LinkLabel;
class MessageBoxHost;
class TreeTab;
struct BookRecord;

class MainWindow : public WindowBase, public Ui::MainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *owner = nullptr);
    ~MainWindow() override;

    // The tree tabs' request to show a standard (ownership of book passes).
    void OpenBook(QTreeWidgetItem *node, std::unique_ptr<BookRecord> book, QString fileName,
                  int page);
    void UpdatePageInfo(QObject *sender);
    void BookWorkModeChanged(QObject *sender);
    void UpdateToolButtons();
    // The active page of pageMain when it is a viewer tab, else null.
    BookTab *ActiveBookTab() const;

    // The most pages pageMain may hold (the start page counts) before a
    // standard is opened; one more is refused.
    static constexpr int MaxWorkspacePages = 40;
    // The Tag of the start page, which is never closed.
    static constexpr int kStartPageTag = 99999999;

    // Status bar, from the left, then from the right.
    QLabel *statusAppVersion;
    QLabel *statusDataVersion;
    QLabel *statusMessage;
    QLabel *statusPageInfo;
    LinkLabel *statusLink;

    // The tab menu of pageMain.
    QMenu *tabMenu;
    QAction *menuCloseTab;
    QAction *menuCloseAllTabs;
    QAction *menuCloseOtherTabs;

    MessageBoxHost *messageBoxHost; // draws every message box of the program
    ImageList treeImages;        // the tree nodes' images

    // The installation the window finds data/default and the start page in.
    QString InstallDir;

    TreeTab *SearchResultTab = nullptr; // "检索结果", made by the tree builder
    QString AppTitle;
    // The viewer tab under the pointer at the last right click on the tab
    // strip; becomes null when that tab goes.
    QPointer<BookTab> PopupTab;
    // The search dialog while it is shown.
    QPointer<WindowBase> searchDialog;

public slots:
    // Commands of the menu, the tool bars and the keyboard.
    void tbtnSearchClick();
    void tbtnPrintClick();
    void exitApplication();
    void tbtnHandClick();
    void tbtnSelectClick();
    void tbtnCopyClick();
    void tbtnFindClick();
    void tbtnZoomInClick();
    void tbtnZoomOutClick();
    void tbtnFitWindowClick();
    void tbtnFitWidthClick();
    void tbtnFirstClick();
    void tbtnPrevClick();
    void tbtnNextClick();
    void tbtnLastClick();
    void tbtnToPageClick();
    void closeAllTabs();
    void tbtnHelpClick();
    void tbtnAboutClick();
    void toolButtonMouseEnter(QObject *sender);
    void toolButtonMouseLeave(QObject *sender);
    void handleShortcut(QKeyEvent *key, bool &handled);

    // The tab menu.
    void menuCloseTabClick();
    void menuCloseAllTabsClick();
    void menuCloseOtherTabsClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormCloseQuery();
    void pageMainChange(int index);
    void pageMainMouseUp(QMouseEvent *event, const QPoint &tabBarPos);
    void pageMainClose(int index);

    void makeStatusBar();
    void makeTabMenu();
    void connectCommands();
    void watchHiddenToolButtons();
    BookTab *openTabOf(qint32 bookID) const;
    // The document to show for fileName: the file, one that differs only in
    // letter case, else data/default; empty when none exists.
    QString documentToShow(const QString &fileName) const;
    BookTab *newBookTab(const QString &caption);
    // Frees every viewer tab of pageMain, last to first, except keep.
    void closeBookTabs(const BookTab *keep);

    bool startPageShown = false;
};
