// The main window's part across standards: each viewer tab gets what cited
// numbers resolve against; a link to another standard opens it (in its tab,
// if it has one) and a citing standard's page opens there, both recorded
// as jumps; 与旧版对照 and 与新版对照 (the 标准 menu, the page's context
// menu, the standing bar) open a comparison tab of the two editions, whose
// clauses open their edition at the clause.
#include "forms/MainWindow.h"

#include "catalogue/BookProvider.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CitedStandards.h"
#include "catalogue/Database.h"
#include "forms/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ShownText.h"
#include "tree/TreeCatalogue.h"
#include "tree/TreeTab.h"
#include "ui_MainWindow.h"
#include "viewer/BookTab.h"
#include "viewer/CompareTab.h"

#include <QMenu>
#include <stdexcept>

void MainWindow::makeCompareCommands()
{
    m_compareOlder = new QAction(QStringLiteral("与旧版对照"), this);
    m_compareOlder->setObjectName(QStringLiteral("mnuCompareOlder"));
    m_compareNewer = new QAction(QStringLiteral("与新版对照"), this);
    m_compareNewer->setObjectName(QStringLiteral("mnuCompareNewer"));
    QAction *before = m_ui->mnuOpenInstallation;
    m_ui->mnuStandard->insertAction(before, m_compareOlder);
    m_ui->mnuStandard->insertAction(before, m_compareNewer);
    m_ui->mnuStandard->insertSeparator(before);
    for (QAction *action : {m_compareOlder, m_compareNewer})
        connect(action, &QAction::triggered, this, [this, older = action == m_compareOlder] {
            if (BookTab *tab = activeBookTab())
                compareEditions(tab, older);
        });
    updateCompareCommands();
}

// Enabled only when the shown standard has that edition.
void MainWindow::updateCompareCommands()
{
    if (!m_compareOlder)
        return;
    const BookTab *tab = activeBookTab();
    m_compareOlder->setEnabled(tab && tab->otherEdition(true));
    m_compareNewer->setEnabled(tab && tab->otherEdition(false));
}

void MainWindow::watchOtherStandards(BookTab *tab)
{
    tab->setCitedStandards(treeCitedStandards(), treeCatalogue().connection());
    connect(tab, &BookTab::citedStandardRequested, this, &MainWindow::openCitedStandard);
    connect(tab, &BookTab::standardPageRequested, this,
            [this](qint32 id, int pageIndex) { openStandardAt(id, pageIndex, 0); });
    connect(tab, &BookTab::compareRequested, this, &MainWindow::compareEditions);
    // The record comes after the tab is made: the commands follow it.
    connect(tab, &BookTab::pageChanged, this, [this] { updateCompareCommands(); });
}

// An open tab shows where it stands; else the standard opens as from its
// catalogue node.
void MainWindow::openCitedStandard(qint32 id)
{
    BookTab *tab = openTabOf(id);
    if (!tab) {
        openStandardByID(id);
        return;
    }
    recordJumpFromActiveTab();
    m_ui->pageMain->setCurrentWidget(tab);
    tab->pageView()->setFocus(Qt::OtherFocusReason);
}

void MainWindow::openStandardAt(qint32 id, int pageIndex, double top)
{
    recordJumpFromActiveTab();
    BookTab *tab = openTabOf(id);
    if (!tab) {
        openStandardByID(id);
        tab = openTabOf(id);
    }
    if (!tab)
        return;
    m_ui->pageMain->setCurrentWidget(tab);
    tab->showPlace(pageIndex, top);
    tab->pageView()->setFocus(Qt::OtherFocusReason);
}

// The document of a standard as the reader opens it, refused when it lies
// outside the installation; empty when there is none.
QString MainWindow::comparedDocument(const BookRecord &book) const
{
    // Not data/default in place of a missing file: there is nothing to compare.
    const QString document =
        documentToShow(documentPathIn(m_installDir + QStringLiteral("/data"), book.Path));
    if (document.isEmpty() || document == documentToShow(QString()))
        return {};
    const std::optional<QString> real = realPathInside(m_installDir, document);
    if (!real && isNamedInside(m_installDir, document))
        throw std::runtime_error(outsideInstallationMessage(document).toStdString());
    return real.value_or(document);
}

void MainWindow::compareEditions(BookTab *tab, bool withOlder)
{
    const std::optional<BookRecord> edition = tab->otherEdition(withOlder);
    if (!edition || !tab->bookData() || !treeCatalogue().connection())
        return;
    // The whole record, with where its document is.
    std::unique_ptr<BookRecord> other;
    try {
        other = BookProvider(treeCatalogue().connection()).bookRecord(edition->ID);
    } catch (const DatabaseError &error) {
        MessageBox::instance().showError(QString::fromUtf8(error.what()));
        return;
    }
    if (!other)
        return;
    const BookRecord &shown = *tab->bookData();
    recordJumpFromActiveTab();
    if (CompareTab *compare =
            withOlder ? openComparison(*other, shown) : openComparison(shown, *other))
        m_ui->pageMain->setCurrentWidget(compare);
}

// The comparison of the two editions: the one made already when they were
// asked before; none when a document cannot be read (the user is told).
CompareTab *MainWindow::openComparison(const BookRecord &older, const BookRecord &newer)
{
    for (int i = 0; i < m_ui->pageMain->count(); ++i)
        if (auto *compare = qobject_cast<CompareTab *>(m_ui->pageMain->widget(i));
            compare && compare->olderID() == older.ID && compare->newerID() == newer.ID)
            return compare;
    try {
        const CompareEdition olderEdition{older, comparedDocument(older)};
        const CompareEdition newerEdition{newer, comparedDocument(newer)};
        for (const CompareEdition *edition : {&olderEdition, &newerEdition})
            if (edition->fileName.isEmpty())
                throw std::runtime_error(
                    (shownText(edition->book.Num) + QStringLiteral(" 的文件不存在！"))
                        .toStdString());
        auto *compare = new CompareTab(olderEdition, newerEdition, this);
        connect(compare, &CompareTab::clauseRequested, this, &MainWindow::openStandardAt);
        connect(compare, &CompareTab::errorMessage, this,
                [](const QString &text) { MessageBox::instance().showError(text); });
        const QString caption = QStringLiteral("对照 %1 / %2").arg(older.Num, newer.Num);
        const int index = m_ui->pageMain->addTab(compare, tabCaption(caption));
        m_ui->pageMain->setTabToolTip(index, plainToolTip(caption));
        return compare;
    } catch (const std::exception &error) {
        MessageBox::instance().showError(QString::fromUtf8(error.what()));
        return nullptr;
    }
}

// Back or forward to a comparison, made again when its tab was closed.
void MainWindow::showComparisonPlace(const ViewPlace &place)
{
    if (!treeCatalogue().connection())
        return;
    std::unique_ptr<BookRecord> older, newer;
    try {
        BookProvider books(treeCatalogue().connection());
        older = books.bookRecord(place.standard);
        newer = books.bookRecord(place.comparedWith);
    } catch (const DatabaseError &error) {
        MessageBox::instance().showError(QString::fromUtf8(error.what()));
        return;
    }
    if (!older || !newer)
        return;
    if (CompareTab *compare = openComparison(*older, *newer)) {
        m_ui->pageMain->setCurrentWidget(compare);
        compare->showPlace(place);
    }
}
