// Another installation in the same window: "打开标准库…".
#include "forms/MainWindow.h"

#include "catalogue/Branding.h"
#include "catalogue/OpenedInstallation.h"
#include "forms/HelpWindow.h"
#include "forms/InstallationSwitch.h"
#include "forms/MessageBox.h"
#include "platform/Installation.h"
#include "platform/ReadingHistory.h"
#include "ui_MainWindow.h"

#include <QDir>

void MainWindow::openInstallation()
{
    const QString dir = chooseInstallationFolder(this, QDir(m_installDir).absolutePath());
    if (!dir.isEmpty())
        reloadInstallation(dir);
}

// Everything of dir is read and checked before the open installation is
// touched; then what shows the old one goes before its catalogue does.
bool MainWindow::reloadInstallation(const QString &dir)
{
    OpenedInstallation opened;
    try {
        opened = ::openInstallation(dir);
    } catch (const InstallationError &error) {
        MessageBox::instance().showError(QString::fromUtf8(error.what()));
        return false;
    }
    const BrandingTexts branding = brandingTexts(opened.brandingItems);
    closeAllTabs();
    if (m_history)
        m_history->save();
    m_history.reset(); // the new installation has a reading history of its own
    m_jumps.clear();   // and its own standards
    updateJumpCommands();
    delete findChild<HelpWindow *>();
    for (int i = m_ui->pageLeft->count() - 1; i >= 0; --i)
        delete m_ui->pageLeft->widget(i);
    m_searchResultTab = nullptr;
    closeBookmarks(); // the new installation has bookmarks of its own

    makeInstallationCurrent(opened);
    m_installDir = opened.dir;
    makeTreeTabs();
    setBranding(branding);
    showStartPage();
    rememberInstallation(m_installDir);
    return true;
}
