// The start page the installation brings (splash/index.html), or, when it
// brings none, the plain one built into the reader.
#include "forms/MainWindow.h"

#include "catalogue/BookProvider.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Database.h"
#include "forms/BuiltInStartPage.h"
#include "forms/StartPageBrowser.h"
#include "tree/TreeCatalogue.h"

#include "ui_MainWindow.h"

#include <QFileInfo>

void MainWindow::showStartPageOf(const QString &splashDir)
{
    StartPageBrowser *page = m_ui->startPageBrowser;
    const QString index = splashDir + QStringLiteral("/index.html");
    // A page that is there but refused (a link out of the installation)
    // says so; only a missing one is replaced.
    if (QFileInfo(index).exists() || QFileInfo(index).isSymLink()) {
        page->setSource(QUrl::fromLocalFile(index));
        return;
    }
    QList<BookRecord> standards;
    if (treeCatalogue().connection()) {
        try {
            standards = BookProvider(treeCatalogue().connection()).standardNumbers();
        } catch (const DatabaseError &) {
            // an unreadable catalogue lists nothing
        }
    }
    page->setHtml(builtInStartPage(windowTitle(), standards));
}
