// The start page the installation brings (splash/index.html), or, when it
// brings none, the plain one built into the reader; 最近阅读 after either,
// and the standards the page names opened on a click.
#include "forms/MainWindow.h"

#include "catalogue/BookProvider.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Database.h"
#include "catalogue/StandardStatus.h"
#include "forms/BuiltInStartPage.h"
#include "forms/StartPageBrowser.h"
#include "platform/Paths.h"
#include "platform/ReadingHistory.h"
#include "tree/TreeCatalogue.h"

#include "ui_MainWindow.h"

#include <QDate>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>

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

namespace
{

// A click on the start page's text: the text of the block (a table cell, a
// line) under it.
class StartPageClicks : public QObject
{
public:
    StartPageClicks(QTextBrowser *browser, std::function<void(const QString &)> clicked)
        : QObject(browser), m_browser(browser), m_clicked(std::move(clicked))
    {
        browser->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
            m_browser->anchorAt(static_cast<QMouseEvent *>(event)->pos()).isEmpty()) {
            const QTextCursor at =
                m_browser->cursorForPosition(static_cast<QMouseEvent *>(event)->pos());
            m_clicked(at.block().text());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTextBrowser *m_browser;
    std::function<void(const QString &)> m_clicked;
};

} // namespace

void MainWindow::showStartPage()
{
    if (!m_ui->startPageBrowser)
        return;
    const QString splashDir = m_installDir + QStringLiteral("/splash");
    // A splash folder that is a link out of the installation shows nothing
    // of where it leads.
    const bool inside = realPathInside(m_installDir, splashDir).has_value();
    m_ui->startPageBrowser->setRootDir(inside ? splashDir : QString());
    if (!m_startPageWired) {
        // "最近阅读" links and the standards the page names open here.
        connect(m_ui->startPageBrowser, &StartPageBrowser::standardLinkClicked, this,
                &MainWindow::openStandardByID);
        new StartPageClicks(m_ui->startPageBrowser,
                            [this](const QString &text) { openStandardNamed(text); });
        m_startPageWired = true;
    }
    showStartPageOf(splashDir);
    m_recentReadingAt = -1; // a new page
    showRecentReading();
}

// A standard the start page names (its number or its name, a cell of its
// own) opens on a click.
void MainWindow::openStandardNamed(const QString &text)
{
    if (text.trimmed().isEmpty() || !treeCatalogue().connection())
        return;
    try {
        const QList<BookRecord> standards =
            BookProvider(treeCatalogue().connection()).standardNumbers();
        if (const std::optional<qint32> id = standardNamedIn(standards, text))
            openStandardByID(*id);
    } catch (const DatabaseError &) {
        // an unreadable catalogue opens nothing
    }
}

// "最近阅读" after the start page: the last standards opened, newest
// first, each a link that opens it. Shown again, it replaces the list it
// showed before, so that it follows the standards opened meanwhile.
void MainWindow::showRecentReading()
{
    if (!m_ui->startPageBrowser)
        return;
    QTextDocument *page = m_ui->startPageBrowser->document();
    if (m_recentReadingAt >= 0 && m_recentReadingAt < page->characterCount()) {
        QTextCursor shown(page);
        shown.setPosition(m_recentReadingAt);
        shown.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        shown.removeSelectedText();
    }
    m_recentReadingAt = -1;
    const QStringList links = recentReadingLinks();
    if (links.isEmpty())
        return;
    QTextCursor end(page);
    end.movePosition(QTextCursor::End);
    m_recentReadingAt = end.position();
    end.insertBlock(QTextBlockFormat(), QTextCharFormat());
    end.insertHtml(QStringLiteral("<h3>最近阅读</h3><p>") + links.join(QStringLiteral("<br>")) +
                   QStringLiteral("</p>"));
}

QStringList MainWindow::recentReadingLinks()
{
    QStringList links;
    if (!treeCatalogue().connection())
        return links;
    for (const qint32 id : history().recent()) {
        try {
            const std::unique_ptr<BookRecord> book =
                BookProvider(treeCatalogue().connection()).bookRecord(id);
            if (!book)
                continue;
            // A standard out of force says so after its link, as in the trees.
            const QString standing =
                citationStanding(*book, treeReplacements(), QDate::currentDate());
            links << recentReadingLink(*book, standing);
        } catch (const DatabaseError &) {
            return {}; // no catalogue: no list
        }
    }
    return links;
}
