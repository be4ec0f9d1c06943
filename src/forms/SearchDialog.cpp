#include "forms/SearchDialog.h"

#include "forms/MessageBox.h"
#include "forms/QueryHistory.h"
#include "tree/CatalogueSearchRunner.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeTab.h"
#include "ui_SearchDialog.h"
#include "viewer/TextBoxRule.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

namespace
{

const QString kChooseSearchMode = QStringLiteral("请选择检索方式！");
const QString kEnterCondition = QStringLiteral("请输入查询条件！");

// The full-text boxes take every printable character: concrete grades
// ("C30") and rebar grades ("HRB400") are words too, and each word reaches
// the search as a bound parameter. Control characters stay out.
bool acceptsWordCharacter(QChar typed)
{
    const char16_t code = typed.unicode();
    return code > 31 || code == u'\b';
}

// The value boxes take anything printable but the apostrophe and the percent
// sign.
bool acceptsValueCharacter(QChar typed)
{
    const char16_t code = typed.unicode();
    return (code > 31 || code == u'\b') && code != u'\'' && code != u'%';
}

} // namespace

SearchDialog::SearchDialog(QWidget *owner, QTabWidget *pageLeft, TreeTab *resultTab)
    : WindowBase(owner), m_ui(std::make_unique<Ui::SearchDialog>()), m_pageLeft(pageLeft),
      m_resultTab(resultTab), m_busyDelay(new QTimer(this)),
      m_runner(new CatalogueSearchRunner(this))
{
    setObjectName(QStringLiteral("SearchDialog"));
    m_ui->setupUi(this);

    // A fixed dialog, centred on the screen.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(507, 429);
    if (QScreen *screen = (owner ? owner->screen() : this->screen()))
        move(screen->availableGeometry().center() - rect().center());

    m_ui->grp_fulltext->setChecked(true);
    m_ui->grp_info->setChecked(false);
    fillFieldRows();

    for (QGroupBox *group : {m_ui->grp_fulltext, m_ui->grp_info})
        connect(group, &QGroupBox::toggled, this, [this, group] { groupToggled(group); });
    connect(m_ui->btn_search, &QPushButton::clicked, this, &SearchDialog::search);
    connect(m_ui->btn_cancel, &QPushButton::clicked, this, [this] { finishWith(Cancelled); });
    connect(m_runner, &CatalogueSearchRunner::fullTextFinished, this,
            &SearchDialog::showFullTextResults);
    connect(m_runner, &CatalogueSearchRunner::catalogueFinished, this,
            &SearchDialog::showCatalogueResults);
    connect(m_runner, &CatalogueSearchRunner::failed, this, &SearchDialog::searchFailed);

    // Typed, pasted or from an input method, text passes the boxes' rules.
    for (QLineEdit *box : {m_ui->txt_and, m_ui->txt_or})
        new TextBoxRule(box, acceptsWordCharacter);
    for (const FieldRowControls &row : m_fieldRows)
        new TextBoxRule(row.value, acceptsValueCharacter);
    // Each word box offers the queries typed into it before; the value
    // boxes share theirs, whichever field they ask.
    m_allWordsHistory = new QueryHistory(QStringLiteral("searchHistory/allWords"), this);
    m_allWordsHistory->attach(m_ui->txt_and);
    m_anyWordHistory = new QueryHistory(QStringLiteral("searchHistory/anyWord"), this);
    m_anyWordHistory->attach(m_ui->txt_or);
    m_valueHistory = new QueryHistory(QStringLiteral("searchHistory/fieldValues"), this);
    for (const FieldRowControls &row : m_fieldRows)
        m_valueHistory->attach(row.value);

    m_busyDelay->setSingleShot(true);
    m_busyDelay->setInterval(kBusyIndicatorDelayMs);
    connect(m_busyDelay, &QTimer::timeout, this, [this] {
        m_ui->progressSearch->setVisible(true);
        m_ui->lbl_busy->setVisible(true);
    });
    m_ui->txt_and->setFocus();
}

SearchDialog::~SearchDialog()
{
    m_runner->cancel();
    setSearching(false);
}

// Every selector lists the twelve fields and starts on its own row's field.
void SearchDialog::fillFieldRows()
{
    m_fieldRows = {{
        {m_ui->cbx_info, m_ui->txt_info},
        {m_ui->fieldCombo1, m_ui->fieldValue1},
        {m_ui->fieldCombo2, m_ui->fieldValue2},
        {m_ui->fieldCombo3, m_ui->fieldValue3},
        {m_ui->fieldCombo4, m_ui->fieldValue4},
        {m_ui->fieldCombo5, m_ui->fieldValue5},
    }};
    for (size_t row = 0; row < m_fieldRows.size(); ++row) {
        QComboBox *field = m_fieldRows[row].field;
        for (const FieldCondition &condition : FieldConditions)
            field->addItem(QString::fromUtf8(condition.caption));
        field->setCurrentIndex(int(row));
    }
}

// Checking one group unchecks the other; both may end unchecked.
void SearchDialog::groupToggled(QGroupBox *group)
{
    QGroupBox *other = group == m_ui->grp_fulltext ? m_ui->grp_info : m_ui->grp_fulltext;
    if (group->isChecked())
        other->setChecked(false);
}

void SearchDialog::search()
{
    if (isSearching())
        return;
    if (m_ui->grp_fulltext->isChecked())
        searchFullText();
    else if (m_ui->grp_info->isChecked())
        searchCatalogue();
    else
        MessageBox::instance().showInfo(kChooseSearchMode);
}

void SearchDialog::searchFullText()
{
    const std::optional<FullTextSearch> search =
        buildFullTextSearch(m_ui->txt_and->text(), m_ui->txt_or->text());
    if (!search) {
        MessageBox::instance().showInfo(kEnterCondition);
        m_ui->txt_and->setFocus();
        return;
    }
    m_allWordsHistory->remember(m_ui->txt_and->text());
    m_anyWordHistory->remember(m_ui->txt_or->text());
    startFullTextSearch(*search);
}

void SearchDialog::searchCatalogue()
{
    QList<FieldRow> rows;
    for (const FieldRowControls &row : m_fieldRows)
        rows.append({row.field->currentIndex(), row.value->text()});
    const std::optional<CatalogueSearch> search = buildCatalogueSearch(rows);
    if (!search) {
        MessageBox::instance().showInfo(kEnterCondition);
        m_ui->txt_info->setFocus();
        return;
    }
    for (auto row = m_fieldRows.crbegin(); row != m_fieldRows.crend(); ++row)
        m_valueHistory->remember(row->value->text()); // the first row's the most recent
    startCatalogueSearch(*search);
}

bool SearchDialog::isSearching() const
{
    return m_runner->isRunning();
}

// The search runs beside the window; the dialog closes once the result tree
// is shown, or stays open with the message when the catalogue fails.
void SearchDialog::startFullTextSearch(const FullTextSearch &search)
{
    m_lastSearch = search;
    setSearching(true);
    m_runner->start(search);
}

void SearchDialog::startCatalogueSearch(const CatalogueSearch &search)
{
    m_lastSearch = search;
    setSearching(true);
    m_runner->start(search);
}

// The results were read off the GUI thread; their nodes are made here, on
// it, and quickly: the page hits of a large search only when opened.
void SearchDialog::showFullTextResults(const FullTextResults &results)
{
    setSearching(false);
    if (m_resultTab)
        ::showFullTextResults(m_pageLeft, m_resultTab, std::get<FullTextSearch>(m_lastSearch),
                              results);
    finishWith(Searched);
}

void SearchDialog::showCatalogueResults(const CatalogueResults &results)
{
    setSearching(false);
    if (m_resultTab)
        ::showCatalogueResults(m_pageLeft, m_resultTab, std::get<CatalogueSearch>(m_lastSearch),
                               results);
    finishWith(Searched);
}

void SearchDialog::searchFailed(const QString &message)
{
    setSearching(false);
    MessageBox::instance().showError(message);
}

// Closing the dialog frees it; whoever showed it may free it first, which
// drops this pending release.
void SearchDialog::closeEvent(QCloseEvent *event)
{
    deleteLater();
    WindowBase::closeEvent(event);
}

// Enter presses the search button, Escape the cancel button, whichever
// control has the focus.
void SearchDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        WindowBase::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_ui->btn_search->isEnabled())
            m_ui->btn_search->click();
        break;
    case Qt::Key_Escape:
        m_ui->btn_cancel->click();
        break;
    default:
        WindowBase::keyPressEvent(event);
    }
}

void SearchDialog::setSearching(bool searching)
{
    m_ui->grp_fulltext->setEnabled(!searching);
    m_ui->grp_info->setEnabled(!searching);
    m_ui->btn_search->setEnabled(!searching);
    if (searching && !m_cursorOverridden)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!searching && m_cursorOverridden)
        QApplication::restoreOverrideCursor();
    m_cursorOverridden = searching;
    if (searching) {
        m_busyDelay->start();
    } else {
        m_busyDelay->stop();
        m_ui->progressSearch->setVisible(false);
        m_ui->lbl_busy->setVisible(false);
    }
}

// Cancelling abandons a running search: no result tree comes of it.
void SearchDialog::finishWith(Result result)
{
    m_runner->cancel();
    setSearching(false);
    setModalResult(result);
    close();
}
