// One edition of a standard opened from another: "打开新标准" on the
// standing bar, or the link to the edition it replaces. The other edition
// opens at the clause this one shows at its top.
#include "forms/MainWindow.h"

#include "catalogue/StandardStatus.h"
#include "tree/TreeCatalogue.h"
#include "ui_MainWindow.h"
#include "viewer/BookTab.h"

void MainWindow::openEditionOf(BookTab *from, qint32 id)
{
    const BookRecord *book = from ? from->bookData() : nullptr;
    const std::optional<ClauseItem> item = from ? from->clauseAtTop() : std::nullopt;
    const ClauseIndex *index = from ? from->clauseIndex() : nullptr;
    bool toNewer = false;
    bool toOlder = false;
    if (book) {
        const Replacements &replacements = treeReplacements();
        const std::optional<StandardLink> newer = replacements.replacedBy(book->ID);
        toNewer = newer && newer->ID == id;
        for (const StandardLink &older : replacements.replaces(book->ID))
            toOlder = toOlder || older.ID == id;
    }
    // A copy: the other tab matches against it later, on a worker.
    const ClauseIndex shown = index ? *index : ClauseIndex();
    // An edition already open keeps its place until the clause is found.
    BookTab *tab = openTabOf(id);
    if (tab) {
        recordJumpFromActiveTab();
        m_ui->pageMain->setCurrentWidget(tab);
    } else {
        openStandardByID(id);
        tab = openTabOf(id);
    }
    if (tab && tab != from && item && index && (toNewer || toOlder))
        tab->showClauseOfEdition(shown, *item, toNewer);
}
