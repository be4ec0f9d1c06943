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
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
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
    QComboBox *Field;
    QLineEdit *Value;
};

class SearchDialog : public WindowBase
{
    Q_OBJECT
public:
    // The results go into resultTab, which is made the active page of pageLeft.
    SearchDialog(QWidget *owner, QTabWidget *pageLeft, TreeTab *resultTab);
    ~SearchDialog() override;

    // How the dialog ended (ModalResult): searched, or cancelled.
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    void grp_Checked(QObject *Sender);
    void btn_searchClick(QObject *Sender);
    // Key filters of the typed characters: Key becomes 0 when the character
    // must not reach the box.
    void txtKeyPress(QObject *Sender, QChar &Key);
    void txtKeyPress2(QObject *Sender, QChar &Key);
    void SearchFullText();
    void SearchCatalogue();

    // While a search runs: the inputs are locked, the cursor is busy.
    bool Searching() const;
    // The search last started (an empty full-text search before the first).
    const std::variant<FullTextSearch, CatalogueSearch> &LastSearch() const { return running; }

    // The controls, named as in the form.
    QGroupBox *grp_fulltext;
    QGroupBox *grp_info;
    QLineEdit *txt_and;
    QLineEdit *txt_or;
    QComboBox *cbx_info;
    QLineEdit *txt_info;
    QPushButton *btn_search;
    QPushButton *btn_cancel;
    QProgressBar *progressSearch;
    QLabel *lbl_busy;
    std::array<FieldRowControls, kFieldRowCount> FieldRows;

    // How long a search runs before the dialog shows that it is busy.
    static constexpr int kBusyIndicatorDelayMs = 300;

protected:
    void FormClose() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillFieldRows();
    void startFullTextSearch(const FullTextSearch &search);
    void startCatalogueSearch(const CatalogueSearch &search);
    void setSearching(bool searching);
    void showFullTextResults(const FullTextResults &results);
    void showCatalogueResults(const CatalogueResults &results);
    void searchFailed(const QString &message);
    void finishWith(int modalResult);

    std::unique_ptr<Ui::SearchDialog> ui;
    QPointer<QTabWidget> pageLeft;
    QPointer<TreeTab> resultTab;
    QTimer *busyDelay;
    CatalogueSearchRunner *runner;                         // child
    std::variant<FullTextSearch, CatalogueSearch> running; // the last search started
    bool cursorOverridden = false;
};
