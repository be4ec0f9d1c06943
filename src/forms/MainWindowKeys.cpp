// The main window's keys. The reader's keys act wherever the focus is in the
// main window; a standard's own keys act while its tab is shown and no edit
// box keeps the key for itself. The menu items show their keys, so the menus
// teach them.
#include "forms/MainWindow.h"

#include "ui_MainWindow.h"
#include "viewer/BookTab.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>

namespace
{

// An edit box keeps the keys that edit or move in it (Ctrl+C, Ctrl+Home,
// Ctrl+End ...); the others reach the standard's commands from there too.
bool isEditBox(const QWidget *widget)
{
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(widget))
        return !text->isReadOnly();
    return false;
}

bool editBoxKeeps(const QKeyEvent &key)
{
    return isEditBox(QApplication::focusWidget()) &&
           (key.matches(QKeySequence::Copy) || key.matches(QKeySequence::MoveToStartOfDocument) ||
            key.matches(QKeySequence::MoveToEndOfDocument) ||
            key.matches(QKeySequence::SelectStartOfDocument) ||
            key.matches(QKeySequence::SelectEndOfDocument));
}

// Ctrl with a key, Shift ignored (Ctrl++ is Ctrl+Shift+= on most keyboards)
// and the numeric pad's keys taken as the main keyboard's.
bool isCtrl(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return modifiers == Qt::ControlModifier;
}

} // namespace

// The menu shows each item's keys. The keys themselves are handled below,
// wherever the focus is, or by the page (Page Up, Page Down): the items'
// shortcuts are for showing only, so they never compete with a control that
// has the focus.
void MainWindow::showKeysInMenus()
{
    const Ui::MainWindow &ui = *m_ui;
    const struct {
        QAction *item;
        QKeySequence keys;
    } shown[] = {
        {ui.mnuSearch, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {ui.mnuPrint, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {ui.mnuCloseTab, QKeySequence(Qt::CTRL | Qt::Key_W)},
        {ui.actionExit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {ui.mnuHand, QKeySequence(Qt::CTRL | Qt::Key_H)},
        {ui.mnuSelect, QKeySequence(Qt::CTRL | Qt::Key_T)},
        {ui.mnuCopy, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {ui.mnuFind, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {ui.mnuBookmark, QKeySequence(Qt::CTRL | Qt::Key_D)},
        {ui.mnuCopyClause, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
        {ui.mnuFindNext, QKeySequence(Qt::Key_F3)},
        {ui.mnuFindPrevious, QKeySequence(Qt::SHIFT | Qt::Key_F3)},
        {ui.mnuGoToClause, QKeySequence(Qt::CTRL | Qt::Key_L)},
        {ui.mnuFitWindow, QKeySequence(Qt::CTRL | Qt::Key_0)},
        {ui.mnuFitWidth, QKeySequence(Qt::CTRL | Qt::Key_2)},
        {ui.mnuZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {ui.mnuZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {ui.mnuFirst, QKeySequence(Qt::CTRL | Qt::Key_Home)},
        {ui.mnuPrev, QKeySequence(Qt::Key_PageUp)},
        {ui.mnuNext, QKeySequence(Qt::Key_PageDown)},
        {ui.mnuLast, QKeySequence(Qt::CTRL | Qt::Key_End)},
        {ui.mnuToPage, QKeySequence(Qt::CTRL | Qt::Key_G)},
        {ui.mnuBack, QKeySequence(Qt::ALT | Qt::Key_Left)},
        {ui.mnuForward, QKeySequence(Qt::ALT | Qt::Key_Right)},
        {ui.mnuLeftPanel, QKeySequence(Qt::Key_F9)},
        {ui.mnuHelp, QKeySequence(Qt::Key_F1)},
    };
    for (const auto &item : shown) {
        item.item->setShortcut(item.keys);
        item.item->setShortcutContext(Qt::WidgetShortcut);
    }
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
        QMetaObject::invokeMethod(this, &MainWindow::showSearchDialog, Qt::QueuedConnection);
    if (key->key() == Qt::Key_F1)
        QMetaObject::invokeMethod(this, &MainWindow::showHelp, Qt::QueuedConnection);
    if (QApplication::activeWindow() == this && !QApplication::activeModalWidget())
        handled = handleReaderKey(*key) || handleClauseKey(*key) || handleStandardKey(*key);
}

// The keys Linux readers know: Ctrl+W and Ctrl+F4 close the standard shown,
// Ctrl+Tab and Ctrl+Page Down go to the next workspace tab, Ctrl+Shift+Tab
// and Ctrl+Page Up to the previous one, F9 hides and shows the left panel,
// Alt+Left and Alt+Right go back and forward, Ctrl+Q quits. True when the
// key was one of them.
bool MainWindow::handleReaderKey(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool ctrl = modifiers == Qt::ControlModifier;
    if ((ctrl && key.key() == Qt::Key_W) || (ctrl && key.key() == Qt::Key_F4)) {
        closeActiveTab();
        return true;
    }
    if (ctrl && (key.key() == Qt::Key_Tab || key.key() == Qt::Key_PageDown)) {
        switchTab(+1);
        return true;
    }
    if ((modifiers == (Qt::ControlModifier | Qt::ShiftModifier) &&
         (key.key() == Qt::Key_Backtab || key.key() == Qt::Key_Tab)) ||
        (ctrl && key.key() == Qt::Key_PageUp)) {
        switchTab(-1);
        return true;
    }
    if (modifiers == Qt::NoModifier && key.key() == Qt::Key_F9) {
        toggleLeftPanel();
        return true;
    }
    if (ctrl && key.key() == Qt::Key_Q) {
        exitApplication();
        return true;
    }
    if (modifiers == Qt::AltModifier && (key.key() == Qt::Key_Left || key.key() == Qt::Key_Right)) {
        if (key.key() == Qt::Key_Left)
            goBack();
        else
            goForward();
        return true;
    }
    return false;
}

void MainWindow::switchTab(int step)
{
    QTabWidget *pages = m_ui->pageMain;
    pages->setCurrentIndex((pages->currentIndex() + step + pages->count()) % pages->count());
}

// A standard's keys: each runs its menu item, so a command that is disabled
// does nothing. They run once the key has been delivered (some open a
// dialog, see handleShortcut). True when the key was one of them.
bool MainWindow::handleStandardKey(const QKeyEvent &key)
{
    if (!activeBookTab() || !isCtrl(key) || editBoxKeeps(key))
        return false;
    const Ui::MainWindow &ui = *m_ui;
    const struct {
        int key;
        QAction *command;
    } keys[] = {
        {Qt::Key_P, ui.mnuPrint},       {Qt::Key_C, ui.mnuCopy},
        {Qt::Key_F, ui.mnuFind},        {Qt::Key_G, ui.mnuToPage},
        {Qt::Key_H, ui.mnuHand},        {Qt::Key_T, ui.mnuSelect},
        {Qt::Key_Plus, ui.mnuZoomIn},   {Qt::Key_Equal, ui.mnuZoomIn},
        {Qt::Key_Minus, ui.mnuZoomOut}, {Qt::Key_Underscore, ui.mnuZoomOut},
        {Qt::Key_Home, ui.mnuFirst},    {Qt::Key_End, ui.mnuLast},
        {Qt::Key_D, ui.mnuBookmark},    {Qt::Key_0, ui.mnuFitWindow},
        {Qt::Key_2, ui.mnuFitWidth},
    };
    for (const auto &entry : keys) {
        if (entry.key != key.key())
            continue;
        QMetaObject::invokeMethod(entry.command, &QAction::trigger, Qt::QueuedConnection);
        return true;
    }
    return false;
}

// Ctrl+L: the "转到条文" box of the standard shown; Ctrl+Shift+C: its item
// copied with the citation; F4: its outline (目录) shown or hidden.
bool MainWindow::handleClauseKey(const QKeyEvent &key)
{
    BookTab *tab = activeBookTab();
    if (!tab)
        return false;
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_L) {
        tab->focusClauseBox();
        return true;
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && key.key() == Qt::Key_C) {
        tab->copyClauseWithCitation();
        return true;
    }
    if (modifiers == Qt::NoModifier && key.key() == Qt::Key_F4) {
        tab->toggleOutline();
        return true;
    }
    return false;
}
