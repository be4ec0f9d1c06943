// The viewer tab's find panel: lists the pages of the document that hold a
// text, found by a finder of the tab's own over the document's bytes, so
// that the visible view stays put.
#include "viewer/BookTab.h"

#include "pageview/PdfFinder.h"
#include "viewer/ExpandPanel.h"
#include "viewer/ViewerText.h"

#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace
{

QString pageEntryText(int page)
{
    return QStringLiteral("第%1页").arg(page);
}

} // namespace

void BookTab::ShowFindPanel()
{
    if (!panelFind) {
        BuildFindPanel();
        MakeFinder();
        panelFind->show(); // now, so that the find box can take the focus
    } else if (panelFind->isHidden()) {
        editFind->clear();
        ClearFindResults();
        panelFind->show();
    }
    if (!panelFind->isHidden())
        editFind->setFocus();
}

void BookTab::BuildFindPanel()
{
    panelFind = new ExpandPanel(QStringLiteral("规范内容查找"), sheetContent);
    panelFind->setFixedWidth(200);
    sheetContent->layout()->addWidget(panelFind);

    panelFindTop = new QWidget;
    panelFindTop->setFixedHeight(80);
    panelFind->Body()->addWidget(panelFindTop);

    lblFindPrompt = new QLabel(QStringLiteral("请输入您要查找的内容："), panelFindTop);
    lblFindPrompt->move(5, 10);

    // No context menu of its own: with no paste command, typed ASCII stays
    // out of the find box (see FindEditKeyPress).
    popupFind = new QMenu(this);
    editFind = new QLineEdit(panelFindTop);
    editFind->setGeometry(5, 30, 121, 22);
    editFind->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editFind, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (!popupFind->isEmpty())
            popupFind->popup(editFind->mapToGlobal(at));
    });
    editFind->setAcceptDrops(false);
    editFind->installEventFilter(this);

    btnFind = new QPushButton(QStringLiteral("查找(&F)"), panelFindTop);
    // The application's buttons are wider than the panel leaves room for.
    btnFind->setStyleSheet(QStringLiteral("QPushButton { min-width: 0px; padding: 0px 2px; }"));
    btnFind->setGeometry(editFind->x() + editFind->width() + 2, 30, 60, 22);
    connect(btnFind, &QPushButton::clicked, this, &BookTab::FindButtonClick);

    lblFindResult = new QLabel(QStringLiteral("查找结果："), panelFindTop);
    lblFindResult->move(5, 60);

    progressFind = new QProgressBar(panelFindTop);
    progressFind->setGeometry(75, 60, 118, 16);
    progressFind->setTextVisible(false);
    progressFind->hide();

    btnClearFind = new QPushButton(QStringLiteral("清除查找结果(&C)"));
    connect(btnClearFind, &QPushButton::clicked, this, &BookTab::ClearButtonClick);

    listFindResult = new QListWidget;
    connect(listFindResult, &QListWidget::itemDoubleClicked, this, &BookTab::ResultListDblClick);

    panelFind->Body()->addWidget(listFindResult, 1);
    panelFind->Body()->addWidget(btnClearFind);
}

// The finder takes the bytes this tab already deciphered instead of
// reading and deciphering the file a second time, and reads every page's
// text right away, so that the user's find answers at once.
void BookTab::MakeFinder()
{
    CancelFind();
    m_finder = std::make_unique<PdfFinder>(m_document);
    connect(m_finder.get(), &PdfFinder::progress, this,
            [this](quint64 id, int pagesDone, int pageCount) {
                if (id == m_findId)
                    ShowFindProgress(pagesDone, pageCount);
            });
    connect(m_finder.get(), &PdfFinder::finished, this,
            [this](quint64 id, const QString &text, const QList<int> &hitPages) {
                if (id != m_findId)
                    return;
                QList<int> pages;
                for (const int page : hitPages)
                    pages.append(page + 1);
                FindFinished(text, pages);
            });
    if (!m_document.isEmpty())
        m_finder->readAhead();
}

void BookTab::FindButtonClick()
{
    const QString text = trimBlanks(editFind->text());
    if (text.isEmpty()) {
        emit informationMessage(QStringLiteral("请填写查找内容!"));
        editFind->setFocus();
        return;
    }
    ClearFindResults();
    StartFind(limitViewerText(text));
}

void BookTab::ClearButtonClick()
{
    ClearFindResults();
}

void BookTab::ClearFindResults()
{
    CancelFind();
    if (listFindResult)
        listFindResult->clear();
}

// Hits on one page that follow each other give one entry; entries come in
// the order of the hits.
void BookTab::ShowFindHits(const QList<int> &hitPages)
{
    for (const int page : hitPages) {
        if (listFindResult->count() > 0 && page == m_findLastListedPage)
            continue;
        m_findLastListedPage = page;
        auto *entry = new QListWidgetItem(pageEntryText(page), listFindResult);
        entry->setData(Qt::UserRole, page);
    }
}

// The finder finds in the background; the list fills when it is done, and a
// find that takes a while shows its progress.
void BookTab::StartFind(const QString &text)
{
    m_findLastListedPage = 1;
    m_runningFindText = text;
    m_findClock.start();
    const quint64 id = ++m_findId;
    if (m_document.isEmpty()) {
        // No document: nothing to find, told as a find that found nothing.
        QTimer::singleShot(0, this, [this, id, text] {
            if (id == m_findId)
                FindFinished(text, {});
        });
        return;
    }
    m_finder->find(text.trimmed(), id);
}

void BookTab::ShowFindProgress(int pagesDone, int pageCount)
{
    if (!FindRunning())
        return;
    progressFind->setRange(0, qMax(1, pageCount));
    progressFind->setValue(pagesDone);
    constexpr int kQuietMs = 150; // a quick find shows no progress at all
    if (progressFind->isHidden() && m_findClock.elapsed() > kQuietMs)
        progressFind->show();
}

void BookTab::FindFinished(const QString &text, const QList<int> &hitPages)
{
    if (!FindRunning() || text != m_runningFindText)
        return;
    m_runningFindText.clear();
    progressFind->hide();
    ShowFindHits(hitPages);
    if (listFindResult->count() == 0)
        emit informationMessage(QStringLiteral("没有发现您要查找的内容！"));
}

void BookTab::CancelFind()
{
    if (!FindRunning())
        return;
    m_runningFindText.clear();
    ++m_findId; // whatever is still on its way is not reported
    if (m_finder)
        m_finder->cancel();
    progressFind->hide();
}

bool BookTab::FindRunning() const
{
    return !m_runningFindText.isEmpty();
}

// Any typed character empties the list (and drops a find still running), so
// that the entries always belong to the text the box held when they were found. Only non-ASCII
// characters (the Chinese of a standard), DEL, space and Backspace go into the box; Enter starts
// the find.
QChar BookTab::FindEditKeyPress(QChar key)
{
    const char16_t code = key.unicode();
    if (code == 13) {
        FindButtonClick();
        return key;
    }
    if (listFindResult->count() > 0 || FindRunning())
        ClearFindResults();
    if (code >= 0x80 || code == 0x7F || code == 0x20 || code == 8)
        return key;
    return QChar(0);
}

bool BookTab::FilterFindEditEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Keys that type nothing (arrows, Home, ...) reach the box untouched.
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        bool passes = typed.isEmpty();
        for (const QChar key : typed)
            passes = !FindEditKeyPress(key).isNull() || passes;
        return !passes;
    }
    case QEvent::InputMethod: {
        auto *input = static_cast<QInputMethodEvent *>(event);
        const QString committed = input->commitString();
        if (committed.isEmpty())
            return false;
        QString kept;
        for (const QChar key : committed) {
            const QChar passed = FindEditKeyPress(key);
            if (!passed.isNull() && passed.unicode() != 13)
                kept += passed;
        }
        input->setCommitString(kept, input->replacementStart(), input->replacementLength());
        return false;
    }
    case QEvent::MouseButtonRelease:
        // The selection paste of the middle button would bypass the filter.
        return static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton;
    default:
        return false;
    }
}

void BookTab::ResultListDblClick()
{
    if (!listFindResult || listFindResult->count() == 0)
        return;
    const QListWidgetItem *entry = listFindResult->currentItem();
    if (!entry || !entry->isSelected())
        return;
    const QVariant page = entry->data(Qt::UserRole);
    if (!page.isValid())
        return;
    // Set on the viewer itself, not through the tab's page setter: a jump to
    // a hit is no page change for the main window.
    pdfView->setPageNumber(page.toInt());
    SearchKeyword(trimBlanks(editFind->text()));
}
