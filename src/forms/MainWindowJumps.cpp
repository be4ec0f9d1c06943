// The main window's back and forward lists. Each viewer tab tells where its
// view stood when a jump leaves it; opening a standard or a result hit from
// a tree is a jump too. Back and forward show the place in its tab, opening
// the standard again when its tab was closed. The lists outlive the tabs and
// end with the installation.
#include "forms/MainWindow.h"

#include "ui_MainWindow.h"
#include "viewer/BookTab.h"
#include "viewer/CompareTab.h"

#include <QApplication>
#include <QMouseEvent>

namespace
{

// The mouse's back and forward buttons, pressed anywhere in the window.
class SideButtons : public QObject
{
public:
    SideButtons(MainWindow *window) : QObject(window), m_window(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType() ||
            static_cast<QWidget *>(watched)->window() != m_window)
            return false;
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        if (button == Qt::BackButton)
            m_window->goBack();
        else if (button == Qt::ForwardButton)
            m_window->goForward();
        else
            return false;
        return true;
    }

private:
    MainWindow *m_window;
};

} // namespace

void MainWindow::watchSideButtons()
{
    new SideButtons(this);
    updateJumpCommands();
}

void MainWindow::watchJumps(BookTab *tab)
{
    connect(tab, &BookTab::jumpStarting, this, [this](BookTab *, const ViewPlace &from) {
        if (m_showingJumpPlace || from.standard == 0)
            return;
        m_jumps.recordJump(from);
        updateJumpCommands();
    });
}

// A standard or a page opened from a tree, or a clause from a comparison,
// leaves the standard or the comparison shown.
void MainWindow::recordJumpFromActiveTab()
{
    if (m_showingJumpPlace)
        return;
    if (BookTab *tab = activeBookTab()) {
        tab->recordJump();
    } else if (const std::optional<ViewPlace> place = activePlace()) {
        m_jumps.recordJump(*place);
        updateJumpCommands();
    }
}

// What the active tab shows, as back and forward name it; none for the
// start page or a tab still opening.
std::optional<ViewPlace> MainWindow::activePlace() const
{
    QWidget *shown = m_ui->pageMain->currentWidget();
    if (const auto *tab = qobject_cast<BookTab *>(shown); tab && tab->bookData())
        return tab->place();
    if (const auto *compare = qobject_cast<CompareTab *>(shown))
        return compare->place();
    return std::nullopt;
}

void MainWindow::goBack()
{
    if (const std::optional<ViewPlace> place = m_jumps.goBack(activePlace()))
        showJumpPlace(*place);
    updateJumpCommands();
}

void MainWindow::goForward()
{
    if (const std::optional<ViewPlace> place = m_jumps.goForward(activePlace()))
        showJumpPlace(*place);
    updateJumpCommands();
}

void MainWindow::showJumpPlace(const ViewPlace &place)
{
    if (place.comparedWith) {
        showComparisonPlace(place);
        return;
    }
    m_showingJumpPlace = true;
    BookTab *tab = openTabOf(place.standard);
    if (!tab) {
        openStandardByID(place.standard);
        tab = openTabOf(place.standard);
    }
    if (tab) {
        m_ui->pageMain->setCurrentWidget(tab);
        tab->showPlace(place.page, place.top);
        tab->pageView()->setFocus(Qt::OtherFocusReason);
    }
    m_showingJumpPlace = false;
}

void MainWindow::updateJumpCommands()
{
    const Ui::MainWindow &ui = *m_ui;
    for (QAction *action : {ui.mnuBack, ui.toolBack})
        action->setEnabled(m_jumps.canGoBack());
    for (QAction *action : {ui.mnuForward, ui.toolForward})
        action->setEnabled(m_jumps.canGoForward());
}
