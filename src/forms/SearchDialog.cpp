#include "forms/SearchDialog.h"

#include "forms/MessageBox.h"
#include "tree/CatalogueSearchRunner.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeTab.h"
#include "ui_SearchDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

namespace
{

const QString kChooseSearchMode = QStringLiteral("请选择检索方式！");
const QString kEnterCondition = QStringLiteral("请输入查询条件！");

// The keys that act on the dialog rather than type into a box: the default
// and cancel buttons and the focus chain react to the key itself.
bool isDialogKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
           key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

} // namespace

SearchDialog::SearchDialog(QWidget *owner, QTabWidget *pageLeft, TreeTab *resultTab)
    : WindowBase(owner), ui(std::make_unique<Ui::SearchDialog>()), pageLeft(pageLeft),
      resultTab(resultTab), busyDelay(new QTimer(this)), runner(new CatalogueSearchRunner(this))
{
    setObjectName(QStringLiteral("SearchDialog"));
    ui->setupUi(this);
    grp_fulltext = ui->grp_fulltext;
    grp_info = ui->grp_info;
    txt_and = ui->txt_and;
    txt_or = ui->txt_or;
    cbx_info = ui->cbx_info;
    txt_info = ui->txt_info;
    btn_search = ui->btn_search;
    btn_cancel = ui->btn_cancel;
    progressSearch = ui->progressSearch;
    lbl_busy = ui->lbl_busy;

    // A fixed dialog, centred on the screen.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(507, 429);
    if (QScreen *screen = (owner ? owner->screen() : this->screen()))
        move(screen->availableGeometry().center() - rect().center());

    grp_fulltext->setChecked(true);
    grp_info->setChecked(false);
    fillFieldRows();

    connect(grp_fulltext, &QGroupBox::toggled, this, [this] { grp_Checked(grp_fulltext); });
    connect(grp_info, &QGroupBox::toggled, this, [this] { grp_Checked(grp_info); });
    connect(btn_search, &QPushButton::clicked, this, [this] { btn_searchClick(btn_search); });
    connect(btn_cancel, &QPushButton::clicked, this, [this] { finishWith(mrCancel); });
    connect(runner, &CatalogueSearchRunner::fullTextFinished, this,
            &SearchDialog::showFullTextResults);
    connect(runner, &CatalogueSearchRunner::catalogueFinished, this,
            &SearchDialog::showCatalogueResults);
    connect(runner, &CatalogueSearchRunner::failed, this, &SearchDialog::searchFailed);

    txt_and->installEventFilter(this);
    txt_or->installEventFilter(this);
    for (const FieldRowControls &row : FieldRows)
        row.Value->installEventFilter(this);

    busyDelay->setSingleShot(true);
    busyDelay->setInterval(kBusyIndicatorDelayMs);
    connect(busyDelay, &QTimer::timeout, this, [this] {
        progressSearch->setVisible(true);
        lbl_busy->setVisible(true);
    });
    txt_and->setFocus();
}

SearchDialog::~SearchDialog()
{
    runner->cancel();
    setSearching(false);
}

// Every selector lists the twelve fields and starts on its own row's field.
void SearchDialog::fillFieldRows()
{
    FieldRows = {{
        {ui->cbx_info, ui->txt_info},
        {ui->spSkinComboBox1, ui->spSkinEdit1},
        {ui->spSkinComboBox2, ui->spSkinEdit2},
        {ui->spSkinComboBox3, ui->spSkinEdit3},
        {ui->spSkinComboBox4, ui->spSkinEdit4},
        {ui->spSkinComboBox5, ui->spSkinEdit5},
    }};
    for (size_t row = 0; row < FieldRows.size(); ++row) {
        QComboBox *field = FieldRows[row].Field;
        for (const FieldCondition &condition : FieldConditions)
            field->addItem(QString::fromUtf8(condition.caption));
        field->setCurrentIndex(int(row));
    }
}

void SearchDialog::grp_Checked(QObject *Sender)
{
    if (Sender == grp_fulltext && grp_fulltext->isChecked())
        grp_info->setChecked(false);
    else if (Sender == grp_info && grp_info->isChecked())
        grp_fulltext->setChecked(false);
}

void SearchDialog::btn_searchClick(QObject *)
{
    if (Searching())
        return;
    if (grp_fulltext->isChecked())
        SearchFullText();
    else if (grp_info->isChecked())
        SearchCatalogue();
    else
        MessageBox::Instance().ShowInfo(kChooseSearchMode);
}

// The full-text boxes take no ASCII letters, digits, symbols or control
// characters: the words are Chinese, separated by spaces.
void SearchDialog::txtKeyPress(QObject *, QChar &Key)
{
    const char16_t code = Key.unicode();
    if (code <= 126 && code != u' ' && code != u'\b')
        Key = QChar();
}

// The value boxes take anything printable but the apostrophe and the percent
// sign.
void SearchDialog::txtKeyPress2(QObject *, QChar &Key)
{
    const char16_t code = Key.unicode();
    if ((code <= 31 && code != u'\b') || code == u'\'' || code == u'%')
        Key = QChar();
}

void SearchDialog::SearchFullText()
{
    const std::optional<FullTextSearch> search =
        buildFullTextSearch(txt_and->text(), txt_or->text());
    if (!search) {
        MessageBox::Instance().ShowInfo(kEnterCondition);
        txt_and->setFocus();
        return;
    }
    startFullTextSearch(*search);
}

void SearchDialog::SearchCatalogue()
{
    QList<FieldRow> rows;
    for (const FieldRowControls &row : FieldRows)
        rows.append({row.Field->currentIndex(), row.Value->text()});
    const std::optional<CatalogueSearch> search = buildCatalogueSearch(rows);
    if (!search) {
        MessageBox::Instance().ShowInfo(kEnterCondition);
        txt_info->setFocus();
        return;
    }
    startCatalogueSearch(*search);
}

bool SearchDialog::Searching() const
{
    return runner->isRunning();
}

// The search runs beside the window; the dialog closes once the result tree
// is shown, or stays open with the message when the catalogue fails.
void SearchDialog::startFullTextSearch(const FullTextSearch &search)
{
    running = search;
    setSearching(true);
    runner->start(search);
}

void SearchDialog::startCatalogueSearch(const CatalogueSearch &search)
{
    running = search;
    setSearching(true);
    runner->start(search);
}

// The results were read off the GUI thread; their nodes are made here, on
// it, and quickly: the page hits of a large search only when opened.
void SearchDialog::showFullTextResults(const FullTextResults &results)
{
    setSearching(false);
    if (resultTab)
        ShowFullTextResults(pageLeft, resultTab, std::get<FullTextSearch>(running), results);
    finishWith(mrOk);
}

void SearchDialog::showCatalogueResults(const CatalogueResults &results)
{
    setSearching(false);
    if (resultTab)
        ShowCatalogueResults(pageLeft, resultTab, std::get<CatalogueSearch>(running), results);
    finishWith(mrOk);
}

void SearchDialog::searchFailed(const QString &message)
{
    setSearching(false);
    MessageBox::Instance().ShowError(message);
}

// Closing the dialog frees it; whoever showed it may free it first, which
// drops this pending release.
void SearchDialog::FormClose()
{
    deleteLater();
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
        if (btn_search->isEnabled())
            btn_search->click();
        break;
    case Qt::Key_Escape:
        btn_cancel->click();
        break;
    default:
        WindowBase::keyPressEvent(event);
    }
}

// The key filters see only typed characters; the keys that act on the dialog
// pass untouched.
bool SearchDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return WindowBase::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->text().isEmpty() || isDialogKey(key->key()))
        return false;
    QChar typed = key->text().at(0);
    if (watched == txt_and || watched == txt_or)
        txtKeyPress(watched, typed);
    else
        txtKeyPress2(watched, typed);
    return typed.isNull();
}

void SearchDialog::setSearching(bool searching)
{
    grp_fulltext->setEnabled(!searching);
    grp_info->setEnabled(!searching);
    btn_search->setEnabled(!searching);
    if (searching && !cursorOverridden)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!searching && cursorOverridden)
        QApplication::restoreOverrideCursor();
    cursorOverridden = searching;
    if (searching) {
        busyDelay->start();
    } else {
        busyDelay->stop();
        progressSearch->setVisible(false);
        lbl_busy->setVisible(false);
    }
}

// Cancelling abandons a running search: no result tree comes of it.
void SearchDialog::finishWith(int modalResult)
{
    runner->cancel();
    setSearching(false);
    ModalResult = modalResult;
    close();
}
