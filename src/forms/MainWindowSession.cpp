// Where the standards were left: each standard's page and zoom (the reading
// history), and the tabs of the last session, opened again at their places
// when the window next shows, as browsers do. Both live in the user's own
// folders, one session per installation.
#include "forms/MainWindow.h"

#include "platform/ReadingHistory.h"
#include "platform/UserSettings.h"
#include "ui_MainWindow.h"
#include "viewer/BookTab.h"

#include <QAction>
#include <QCryptographicHash>
#include <QMenu>
#include <QStringList>

namespace
{

const QString kRestoreSessionKey = QStringLiteral("session/restoreTabs");

// The session's keys of one installation: its folder, hashed, names a group.
QString sessionKey(const QString &installDir, const char *name)
{
    const QByteArray folder =
        QCryptographicHash::hash(installDir.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("session/") + QString::fromLatin1(folder) + QLatin1Char('/') +
           QLatin1String(name);
}

// A tab of the session as the settings keep it: "ID page top".
QString sessionEntry(const ViewPlace &place)
{
    return QStringLiteral("%1 %2 %3").arg(place.standard).arg(place.page).arg(place.top);
}

std::optional<ViewPlace> parseSessionEntry(const QString &entry)
{
    const QStringList parts = entry.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return std::nullopt;
    bool idRead = false, pageRead = false, topRead = false;
    const ViewPlace place{parts[0].toInt(&idRead), parts[1].toInt(&pageRead),
                          parts[2].toDouble(&topRead)};
    if (!idRead || !pageRead || !topRead || place.standard <= 0 || place.page < 0 ||
        !(place.top >= 0))
        return std::nullopt;
    return place;
}

} // namespace

bool MainWindow::restoresSession()
{
    return userSetting(kRestoreSessionKey, true).toBool();
}

// 查看 ▸ 启动时恢复上次打开的标准: on unless the user turned it off.
void MainWindow::makeSessionOption()
{
    auto *option = new QAction(QStringLiteral("启动时恢复上次打开的标准(&R)"), this);
    option->setObjectName(QStringLiteral("mnuRestoreSession"));
    option->setCheckable(true);
    option->setChecked(restoresSession());
    connect(option, &QAction::toggled, this,
            [](bool on) { setUserSetting(kRestoreSessionKey, on); });
    m_ui->mnuView->addSeparator();
    m_ui->mnuView->addAction(option);
}

// The open standards, in the order of their tabs, each at the place at the
// top of its view, and which of them was shown (-1: the start page).
void MainWindow::saveSession()
{
    QStringList tabs;
    int current = -1;
    for (int i = 0; i < m_ui->pageMain->count(); ++i) {
        const auto *tab = qobject_cast<const BookTab *>(m_ui->pageMain->widget(i));
        if (!tab || !tab->bookData())
            continue;
        if (tab == activeBookTab())
            current = int(tabs.size());
        tabs.append(sessionEntry(tab->place()));
    }
    setUserSetting(sessionKey(m_installDir, "tabs"), tabs);
    setUserSetting(sessionKey(m_installDir, "current"), current);
}

// The standards of the last session open again, each at its zoom (the
// reading history) and its place; one the catalogue no longer holds is left
// out. Nothing of it is recorded as a jump.
void MainWindow::restoreSession()
{
    if (!restoresSession())
        return;
    const QStringList tabs = userSetting(sessionKey(m_installDir, "tabs")).toStringList();
    if (tabs.isEmpty())
        return; // nothing to reopen: whatever shows meanwhile stays shown
    const int current = userSetting(sessionKey(m_installDir, "current"), -1).toInt();
    BookTab *shown = nullptr;
    m_showingJumpPlace = true;
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        const std::optional<ViewPlace> place = parseSessionEntry(tabs[i]);
        if (!place || openTabOf(place->standard))
            continue;
        openStandardByID(place->standard);
        if (BookTab *tab = openTabOf(place->standard)) {
            tab->showPlace(place->page, place->top);
            if (i == current)
                shown = tab;
        }
    }
    m_showingJumpPlace = false;
    if (shown)
        m_ui->pageMain->setCurrentWidget(shown);
    else if (m_ui->tabStart)
        m_ui->pageMain->setCurrentWidget(m_ui->tabStart);
}

// Where the view stands: its page, its zoom mode and, zoomed by hand, the
// factor.
ReadingPlace MainWindow::placeShownBy(const PageView &view)
{
    const bool custom = view.zoomMode() == PageView::ZoomMode::Custom;
    return {view.pageNumber(), int(view.zoomMode()), custom ? view.zoomScale() : 0};
}

// The zoom the standard was left at; a mode the file should not hold is the
// view's own.
void MainWindow::restoreZoom(BookTab &tab, const ReadingPlace &place)
{
    if (place.zoomMode == int(PageView::ZoomMode::FitWidth))
        tab.setZoom(PageView::ZoomMode::FitWidth, 0);
    else if (place.zoomMode == int(PageView::ZoomMode::Custom) && place.scale > 0)
        tab.setZoom(PageView::ZoomMode::Custom, place.scale);
}
