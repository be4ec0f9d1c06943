// The user's bookmarks in the main window: the marks file of the shown
// installation, the 书签 tab, Ctrl+D on the standard shown, and the export.
#include "forms/MainWindow.h"

#include "catalogue/BookProvider.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Database.h"
#include "catalogue/StandardStatus.h"
#include "forms/BookmarkEditions.h"
#include "forms/BookmarkPanel.h"
#include "forms/MessageBox.h"
#include "marks/BookmarkExport.h"
#include "marks/BookmarkStore.h"
#include "tree/TreeCatalogue.h"
#include "ui_MainWindow.h"
#include "viewer/BookTab.h"
#include "viewer/DocumentLoader.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QStandardPaths>

namespace
{

// What the watcher looks at: the file, its log (written on every change)
// and the folder, where the log appears and goes.
QStringList watchedPaths(const QString &file)
{
    QStringList paths{QFileInfo(file).absolutePath()};
    for (const QString &path : {file, file + QStringLiteral("-wal")})
        if (QFileInfo::exists(path))
            paths << path;
    return paths;
}

} // namespace

BookmarkStore *MainWindow::bookmarks()
{
    if (m_installDir.isEmpty())
        return nullptr;
    const QString file = BookmarkStore::fileFor(m_installDir);
    if (m_bookmarks && m_bookmarks->file() == file)
        return m_bookmarks.get();
    closeBookmarks();
    m_bookmarks = std::make_unique<BookmarkStore>(file, QDir(m_installDir).absolutePath());
    if (!m_bookmarks->message().isEmpty()) {
        // Told once the window is up, never from inside the command that
        // made the store.
        QMetaObject::invokeMethod(
            this, [text = m_bookmarks->message()] { MessageBox::instance().showError(text); },
            Qt::QueuedConnection);
    }
    BookmarkStore *store = m_bookmarks.get();
    // Another reader's changes show when the file changes, and when the
    // window comes back to the front.
    m_bookmarkWatch = new QFileSystemWatcher(watchedPaths(file), this);
    auto recheck = [this, store, file] {
        store->checkForChanges();
        if (m_bookmarkWatch)
            m_bookmarkWatch->addPaths(watchedPaths(file));
    };
    connect(m_bookmarkWatch, &QFileSystemWatcher::fileChanged, store, recheck);
    connect(m_bookmarkWatch, &QFileSystemWatcher::directoryChanged, store, recheck);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, store,
            [store](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    store->checkForChanges();
            });
    if (m_bookmarkPanel)
        m_bookmarkPanel->setStore(store);
    followBookmarksIntoNewerEditions(store);
    for (BookTab *tab : m_ui->pageMain->findChildren<BookTab *>())
        tab->setBookmarkStore(store);
    return store;
}

void MainWindow::closeBookmarks()
{
    delete m_bookmarkWatch;
    m_bookmarkWatch = nullptr;
    delete m_bookmarkEditions;
    m_bookmarkEditions = nullptr;
    m_bookmarks.reset();
}

// The 书签 tab, after the catalogue's trees and the results.
void MainWindow::makeBookmarkTab()
{
    m_bookmarkPanel = new BookmarkPanel(m_ui->pageLeft);
    m_ui->pageLeft->addTab(m_bookmarkPanel, QStringLiteral("书签"));
    connect(m_bookmarkPanel, &BookmarkPanel::openRequested, this, &MainWindow::openBookmark);
    connect(m_bookmarkPanel, &BookmarkPanel::exportRequested, this, &MainWindow::exportBookmarks);
    connect(m_bookmarkPanel, &BookmarkPanel::errorMessage, this,
            [](const QString &text) { MessageBox::instance().showError(text); });
    connect(m_ui->pageLeft, &QTabWidget::currentChanged, m_bookmarkPanel, [this] {
        if (m_ui->pageLeft->currentWidget() == m_bookmarkPanel)
            bookmarks();
    });
    m_bookmarkPanel->setStore(m_bookmarks.get());
}

void MainWindow::toggleBookmark()
{
    BookTab *tab = activeBookTab();
    if (!tab)
        return;
    tab->setBookmarkStore(bookmarks());
    tab->toggleBookmark();
}

// The standard of the bookmark, by its catalogue ID while that still names
// the same standard, else by its number; then the clause, or its page when
// the clause is not found.
void MainWindow::openBookmark(const Bookmark &mark)
{
    if (!treeCatalogue().connection())
        return;
    bool sameStandard = false;
    try {
        const std::unique_ptr<BookRecord> book =
            BookProvider(treeCatalogue().connection()).bookRecord(mark.bookId);
        sameStandard = book && comparableNumber(book->Num) == comparableNumber(mark.standardNumber);
    } catch (const DatabaseError &) {
        // looked up by its number below
    }
    if (sameStandard)
        openStandardByID(mark.bookId);
    else
        openStandardNamed(mark.standardNumber);
    BookTab *tab = activeBookTab();
    if (!tab || !tab->bookData() ||
        comparableNumber(tab->bookData()->Num) != comparableNumber(mark.standardNumber)) {
        MessageBox::instance().showInfo(
            QStringLiteral("本标准库中没有 %1。").arg(bookmarkStandardName(mark)));
        return;
    }
    tab->setPageNumber(mark.page);
    tab->goToClause(citationName(mark.clause), mark.commentary);
}

// Bookmarks on a replaced edition say where their clause stands in the
// edition that replaces it, whether or not that one has taken effect.
void MainWindow::followBookmarksIntoNewerEditions(BookmarkStore *store)
{
    auto finder = [this](const Bookmark &mark) -> std::optional<BookmarkEditions::Editions> {
        const std::optional<StandardLink> newer = treeReplacements().replacedBy(mark.bookId);
        if (!newer || !treeCatalogue().connection())
            return std::nullopt;
        try {
            BookProvider books(treeCatalogue().connection());
            const std::unique_ptr<BookRecord> older = books.bookRecord(mark.bookId);
            const std::unique_ptr<BookRecord> newerBook = books.bookRecord(newer->ID);
            // A mark made under another catalogue may name another standard.
            if (!older || !newerBook ||
                comparableNumber(older->Num) != comparableNumber(mark.standardNumber))
                return std::nullopt;
            Bookmark newerStandard;
            newerStandard.bookId = newerBook->ID;
            newerStandard.standardNumber = newerBook->Num.trimmed();
            newerStandard.standardName = newerBook->Name;
            BookmarkEditions::Editions editions{newerStandard, readableDocumentOf(*older),
                                                readableDocumentOf(*newerBook)};
            if (!editions.older || !editions.newer)
                return std::nullopt;
            return editions;
        } catch (const DatabaseError &) {
            return std::nullopt;
        }
    };
    m_bookmarkEditions = new BookmarkEditions(finder, this);
    connect(m_bookmarkEditions, &BookmarkEditions::rowsChanged, this,
            [this](const QHash<qint64, NewerEditionRow> &rows) {
                if (m_bookmarkPanel)
                    m_bookmarkPanel->setNewerEditions(rows);
            });
    auto follow = [this, store] {
        if (m_bookmarkEditions)
            m_bookmarkEditions->follow(store->all());
    };
    connect(store, &BookmarkStore::changed, m_bookmarkEditions, follow);
    follow();
}

// The standard's document when it can be read from inside the
// installation, as the comparison finds it; else none.
SharedDocumentSource MainWindow::readableDocumentOf(const BookRecord &book) const
{
    try {
        const QString document = comparedDocument(book);
        return document.isEmpty() ? SharedDocumentSource{} : DocumentLoader::sourceFor(document);
    } catch (const std::exception &) {
        return {};
    }
}

void MainWindow::exportBookmarks()
{
    BookmarkStore *store = bookmarks();
    const QList<Bookmark> marks = store ? store->all() : QList<Bookmark>{};
    if (marks.isEmpty()) {
        MessageBox::instance().showInfo(QStringLiteral("没有书签可导出。"));
        return;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString csvFilter = QStringLiteral("CSV (*.csv)");
    QString chosenFilter;
    QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("导出书签"), folder + QStringLiteral("/书签.md"),
        QStringLiteral("Markdown (*.md);;") + csvFilter, &chosenFilter);
    if (file.isEmpty())
        return;
    // The format goes by the name's ending; a name typed without one gets
    // that of the format chosen.
    if (QFileInfo(file).suffix().isEmpty())
        file += chosenFilter == csvFilter ? QStringLiteral(".csv") : QStringLiteral(".md");
    QString error;
    if (!::exportBookmarks(marks, file, &error))
        MessageBox::instance().showError(
            QStringLiteral("无法写入 %1：%2").arg(QDir::toNativeSeparators(file), error));
    else
        m_ui->statusBar->showMessage(QStringLiteral("已导出 %1 个书签").arg(marks.size()), 5000);
}
