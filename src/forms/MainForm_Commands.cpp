// The commands of the main window's menu, tool bars and keyboard. Document
// commands act on the active viewer tab and do nothing without one.
#include "forms/MainForm.h"

#include "DataProvider/Unit_DataBase.h"
#include "forms/Unit_FormHelp.h"
#include "forms/Unit_FormSearch.h"
#include "forms/Unit_MsgBox.h"
#include "forms/Unit_Splash.h"
#include "tree/TreeCatalogue.h"
#include "viewer/Unit_BookTab.h"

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
bool readerShortCut(TFormMain &window, const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    QTabWidget *pages = window.pageMain;
    if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_W) {
        // Later: the key is being delivered to a control of that tab.
        if (TBookViewTab *tab = window.ActiveBookTab())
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
        window.X1Click();
        return true;
    }
    return false;
}

} // namespace

void TFormMain::tbtnSearchClick()
{
    // One dialog at a time; this also catches Ctrl+S pressed inside it.
    if (SearchDialog)
        return;
    SearchDialog = new TFormSearch(this, pageLeft, SearchResultTab);
    SearchDialog->setVisible(false);
    SearchDialog->ShowModal();
    // Freed here, once: the dialog's own release on close is dropped with it.
    delete SearchDialog.data();
    SearchDialog = nullptr;
}

void TFormMain::tbtnPrintClick()
{
    if (TBookViewTab *tab = ActiveBookTab())
        tab->Print();
}

void TFormMain::X1Click()
{
    close();
}

void TFormMain::tbtnHandClick()
{
    if (TBookViewTab *tab = ActiveBookTab()) {
        tab->SetWorkMode(0);
        UpdateToolButtons();
    }
}

void TFormMain::tbtnSelectClick()
{
    if (TBookViewTab *tab = ActiveBookTab()) {
        tab->SetWorkMode(1);
        UpdateToolButtons();
    }
}

void TFormMain::tbtnCopyClick()
{
    if (TBookViewTab *tab = ActiveBookTab())
        tab->CopyText();
}

void TFormMain::tbtnFindClick()
{
    if (TBookViewTab *tab = ActiveBookTab())
        tab->ShowFindPanel();
    else
        TMsgBox::Instance().ShowInfo(kOpenAStandardFirst);
}

void TFormMain::tbtnZoomInClick()
{
    if (TBookViewTab *tab = ActiveBookTab())
        tab->ZoomIn();
}

void TFormMain::tbtnZoomOutClick()
{
    if (TBookViewTab *tab = ActiveBookTab())
        tab->ZoomOut();
}

void TFormMain::tbtnFitWindowClick()
{
    if (TBookViewTab *tab = ActiveBookTab()) {
        tab->FitWindow();
        UpdateToolButtons();
    }
}

void TFormMain::tbtnFitWidthClick()
{
    if (TBookViewTab *tab = ActiveBookTab()) {
        tab->FitWidth();
        UpdateToolButtons();
    }
}

void TFormMain::tbtnFirstClick()
{
    if (TBookViewTab *tab = ActiveBookTab())
        tab->FirstPage();
}

void TFormMain::tbtnPrevClick()
{
    if (TBookViewTab *tab = ActiveBookTab())
        tab->PrevPage();
}

void TFormMain::tbtnNextClick()
{
    if (TBookViewTab *tab = ActiveBookTab())
        tab->NextPage();
}

void TFormMain::tbtnLastClick()
{
    if (TBookViewTab *tab = ActiveBookTab())
        tab->LastPage();
}

void TFormMain::tbtnToPageClick()
{
    if (TBookViewTab *tab = ActiveBookTab())
        tab->ToPage();
}

void TFormMain::ToolButton17Click()
{
    menuCloseAllTabsClick();
}

// The reader shows the help file in its own window: one window, raised when
// asked again. While a modal window is up the help belongs to it, so that
// the modal window does not lock the help out.
void TFormMain::tbtnHelpClick()
{
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = this;
    TFormHelp *help = findChild<TFormHelp *>();
    if (!help) {
        try {
            help = new TFormHelp(InstallDir + QStringLiteral("/pelk.chm"), owner);
        } catch (const ChmError &) {
            TMsgBox::Instance().ShowError(kCannotOpenHelp);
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

void TFormMain::tbtnAboutClick()
{
    TForm_Splash about(this, treeCatalogue().LoadPicture());
    about.CloseOnClick = true;
    about.ShowModal();
}

void TFormMain::toolButtonMouseEnter(QObject *sender)
{
    if (auto *button = qobject_cast<QAction *>(sender))
        setWindowTitle(AppTitle + kHoverSeparator + button->toolTip());
}

void TFormMain::toolButtonMouseLeave(QObject *)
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
void TFormMain::ApplicationEvents2ShortCut(QKeyEvent *key, bool &handled)
{
    if (key->key() == Qt::Key_S && (key->modifiers() & Qt::ControlModifier))
        QMetaObject::invokeMethod(this, &TFormMain::tbtnSearchClick, Qt::QueuedConnection);
    if (key->key() == Qt::Key_F1)
        QMetaObject::invokeMethod(this, &TFormMain::tbtnHelpClick, Qt::QueuedConnection);
    if (QApplication::activeWindow() == this && !QApplication::activeModalWidget())
        handled = readerShortCut(*this, *key);
}
