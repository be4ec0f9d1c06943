// The commands of the main window's menu, tool bars and keyboard. Document
// commands act on the active viewer tab and do nothing without one.
#include "forms/MainWindow.h"

#include "catalogue/Catalogue.h"
#include "forms/HelpWindow.h"
#include "forms/SearchDialog.h"
#include "forms/MessageBox.h"
#include "forms/SplashWindow.h"
#include "tree/TreeCatalogue.h"
#include "viewer/BookTab.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>

namespace
{

const QString kOpenAStandardFirst = QStringLiteral("请先打开规范！");
const QString kCannotOpenHelp = QStringLiteral("不能打开帮助文件！");
const QString kHoverSeparator = QStringLiteral("  —  ");

// The keys Linux readers know, where no command of the window has them:
// Ctrl+W closes the standard shown, Ctrl+Tab and Ctrl+Shift+Tab go to the
// next and previous workspace tab, Ctrl+Q quits. True when the key was one
// of them.
bool readerShortCut(MainWindow &window, const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    QTabWidget *pages = window.pageMain;
    if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_W) {
        // Later: the key is being delivered to a control of that tab.
        if (BookTab *tab = window.ActiveBookTab())
            tab->deleteLater();
        return true;
    }
    if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_Tab) {
        pages->setCurrentIndex((pages->currentIndex() + 1) % pages->count());
        return true;
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) &&
        (key.key() == Qt::Key_Backtab || key.key() == Qt::Key_Tab)) {
        pages->setCurrentIndex((pages->currentIndex() + pages->count() - 1) % pages->count());
        return true;
    }
    if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_Q) {
        window.exitApplication();
        return true;
    }
    return false;
}

} // namespace

void MainWindow::tbtnSearchClick()
{
    // One dialog at a time; this also catches Ctrl+S pressed inside it.
    if (searchDialog)
        return;
    searchDialog = new SearchDialog(this, pageLeft, SearchResultTab);
    searchDialog->setVisible(false);
    searchDialog->ShowModal();
    // Freed here, once: the dialog's own release on close is dropped with it.
    delete searchDialog.data();
    searchDialog = nullptr;
}

void MainWindow::tbtnPrintClick()
{
    if (BookTab *tab = ActiveBookTab())
        tab->print();
}

void MainWindow::exitApplication()
{
    close();
}

void MainWindow::tbtnHandClick()
{
    if (BookTab *tab = ActiveBookTab()) {
        tab->setWorkMode(PageView::WorkMode::Drag);
        UpdateToolButtons();
    }
}

void MainWindow::tbtnSelectClick()
{
    if (BookTab *tab = ActiveBookTab()) {
        tab->setWorkMode(PageView::WorkMode::Select);
        UpdateToolButtons();
    }
}

void MainWindow::tbtnCopyClick()
{
    if (BookTab *tab = ActiveBookTab())
        tab->copyText();
}

void MainWindow::tbtnFindClick()
{
    if (BookTab *tab = ActiveBookTab())
        tab->showFindPanel();
    else
        MessageBox::Instance().ShowInfo(kOpenAStandardFirst);
}

void MainWindow::tbtnZoomInClick()
{
    if (BookTab *tab = ActiveBookTab())
        tab->zoomIn();
}

void MainWindow::tbtnZoomOutClick()
{
    if (BookTab *tab = ActiveBookTab())
        tab->zoomOut();
}

void MainWindow::tbtnFitWindowClick()
{
    if (BookTab *tab = ActiveBookTab()) {
        tab->fitWindow();
        UpdateToolButtons();
    }
}

void MainWindow::tbtnFitWidthClick()
{
    if (BookTab *tab = ActiveBookTab()) {
        tab->fitWidth();
        UpdateToolButtons();
    }
}

void MainWindow::tbtnFirstClick()
{
    if (BookTab *tab = ActiveBookTab())
        tab->firstPage();
}

void MainWindow::tbtnPrevClick()
{
    if (BookTab *tab = ActiveBookTab())
        tab->previousPage();
}

void MainWindow::tbtnNextClick()
{
    if (BookTab *tab = ActiveBookTab())
        tab->nextPage();
}

void MainWindow::tbtnLastClick()
{
    if (BookTab *tab = ActiveBookTab())
        tab->lastPage();
}

void MainWindow::tbtnToPageClick()
{
    if (BookTab *tab = ActiveBookTab())
        tab->askForPage();
}

void MainWindow::closeAllTabs()
{
    menuCloseAllTabsClick();
}

// The reader shows the help file in its own window: one window, raised when
// asked again. While a modal window is up the help belongs to it, so that
// the modal window does not lock the help out.
void MainWindow::tbtnHelpClick()
{
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = this;
    HelpWindow *help = findChild<HelpWindow *>();
    if (!help) {
        try {
            help = new HelpWindow(InstallDir + QStringLiteral("/pelk.chm"), owner);
        } catch (const ChmError &) {
            MessageBox::Instance().ShowError(kCannotOpenHelp);
            return;
        }
        help->setAttribute(Qt::WA_DeleteOnClose);
    } else if (help->parentWidget() != owner && owner != this) {
        help->setParent(owner, help->windowFlags());
    }
    help->show();
    help->raise();
    help->activateWindow();
}

void MainWindow::tbtnAboutClick()
{
    SplashWindow about(this, treeCatalogue().LoadPicture());
    about.CloseOnClick = true;
    about.ShowModal();
}

void MainWindow::toolButtonMouseEnter(QObject *sender)
{
    if (auto *button = qobject_cast<QAction *>(sender))
        setWindowTitle(AppTitle + kHoverSeparator + button->toolTip());
}

void MainWindow::toolButtonMouseLeave(QObject *)
{
    setWindowTitle(AppTitle);
}

// Ctrl+S and F1 work wherever the focus is, and the key still reaches the
// focused control. Their commands run once the key has been delivered: a
// command that opens a window while the key is still on its way through the
// application's filters would let that window's own filter, installed in
// front, hand the same key to this handler again. The reader's own keys
// (close a standard, switch tabs, quit) act only while the main window
// itself is active.
void MainWindow::handleShortcut(QKeyEvent *key, bool &handled)
{
    if (key->key() == Qt::Key_S && (key->modifiers() & Qt::ControlModifier))
        QMetaObject::invokeMethod(this, &MainWindow::tbtnSearchClick, Qt::QueuedConnection);
    if (key->key() == Qt::Key_F1)
        QMetaObject::invokeMethod(this, &MainWindow::tbtnHelpClick, Qt::QueuedConnection);
    if (QApplication::activeWindow() == this && !QApplication::activeModalWidget())
        handled = readerShortCut(*this, *key);
}
