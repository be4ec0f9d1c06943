// The search dialog: a full-text search over every page or a search in the
// standards' catalogue fields. It turns what the user typed into a search,
// runs it off the GUI thread and fills the result tab with what it finds.
#pragma once

#include "catalogue/SearchConditions.h"
#include "forms/WindowBase.h"

#include <QPointer>
#include <array>
#include <memory>
#include <variant>

class QComboBox;
class QueryHistory;
class QGroupBox;
class QLineEdit;
class QTabWidget;
class QTimer;
class TreeTab;
class CatalogueSearchRunner;
struct FullTextResults;
struct CatalogueResults;

namespace Ui
{
class SearchDialog;
}

// One row of the catalogue search: which field, and the value it must hold.
struct FieldRowControls {
    QComboBox *field;
    QLineEdit *value;
};

class SearchDialog : public WindowBase
{
    Q_OBJECT
public:
    // The results go into resultTab, which is made the active page of pageLeft.
    SearchDialog(QWidget *owner, QTabWidget *pageLeft, TreeTab *resultTab);
    ~SearchDialog() override;

    // How the dialog ended (modalResult()): searched, or cancelled.
    enum Result { Searched = 1, Cancelled = 2 };

    // While a search runs: the inputs are locked, the cursor is busy.
    bool isSearching() const;
    // The search last started (an empty full-text search before the first).
    const std::variant<FullTextSearch, CatalogueSearch> &lastSearch() const { return m_lastSearch; }
    // The rows of the catalogue search, from the top.
    const std::array<FieldRowControls, kFieldRowCount> &fieldRows() const { return m_fieldRows; }

    // How long a search runs before the dialog shows that it is busy.
    static constexpr int kBusyIndicatorDelayMs = 300;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillFieldRows();
    void groupToggled(QGroupBox *group);
    void search();
    void searchFullText();
    void searchCatalogue();
    void startFullTextSearch(const FullTextSearch &search);
    void startCatalogueSearch(const CatalogueSearch &search);
    void setSearching(bool searching);
    void showFullTextResults(const FullTextResults &results);
    void showCatalogueResults(const CatalogueResults &results);
    void searchFailed(const QString &message);
    void finishWith(Result result);

    std::unique_ptr<Ui::SearchDialog> m_ui;
    std::array<FieldRowControls, kFieldRowCount> m_fieldRows{};
    QueryHistory *m_allWordsHistory = nullptr; // children: the queries typed before
    QueryHistory *m_anyWordHistory = nullptr;
    QueryHistory *m_valueHistory = nullptr; // of every value box, whichever field it asks
    QPointer<QTabWidget> m_pageLeft;
    QPointer<TreeTab> m_resultTab;
    QTimer *m_busyDelay;
    CatalogueSearchRunner *m_runner;                            // child
    std::variant<FullTextSearch, CatalogueSearch> m_lastSearch; // the last search started
    bool m_cursorOverridden = false;
};
