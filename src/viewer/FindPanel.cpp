#include "viewer/FindPanel.h"

#include "pageview/PdfFinder.h"
#include "viewer/TextBoxRule.h"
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

QString pageEntryText(int page, int hits)
{
    return QStringLiteral("第%1页 (%2处)").arg(page).arg(hits);
}

} // namespace

FindPanel::FindPanel(QWidget *parent) : ExpandPanel(QStringLiteral("规范内容查找"), parent)
{
    setObjectName(QStringLiteral("findPanel"));
    setFixedWidth(200);
    buildControls();
}

FindPanel::~FindPanel()
{
    clearFindResults();
}

void FindPanel::showEmpty()
{
    m_findEdit->clear();
    clearFindResults();
    show();
}

void FindPanel::focusFindBox()
{
    m_findEdit->setFocus();
}

void FindPanel::buildControls()
{
    m_findTop = new QWidget;
    m_findTop->setObjectName(QStringLiteral("findTop"));
    m_findTop->setFixedHeight(80);
    body()->addWidget(m_findTop);

    m_findPrompt = new QLabel(QStringLiteral("请输入您要查找的内容："), m_findTop);
    m_findPrompt->setObjectName(QStringLiteral("findPrompt"));
    m_findPrompt->move(5, 10);

    // No context menu of its own: with no paste command, typed ASCII stays
    // out of the find box (see FindEditKeyPress).
    m_findMenu = new QMenu(this);
    m_findMenu->setObjectName(QStringLiteral("findMenu"));
    m_findEdit = new QLineEdit(m_findTop);
    m_findEdit->setObjectName(QStringLiteral("findEdit"));
    m_findEdit->setGeometry(5, 30, 121, 22);
    m_findEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_findEdit, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (!m_findMenu->isEmpty())
            m_findMenu->popup(m_findEdit->mapToGlobal(at));
    });
    m_findEdit->setAcceptDrops(false);
    m_findEdit->installEventFilter(this);
    // Pasted text (Ctrl+V, Shift+Insert, the edit menu, the middle button)
    // passes the same rule as typed text.
    new TextBoxRule(m_findEdit, [this](QChar key) {
        return key.unicode() != 13 && !filterFindKey(key).isNull();
    });

    m_findButton = new QPushButton(QStringLiteral("查找(&F)"), m_findTop);
    m_findButton->setObjectName(QStringLiteral("findButton"));
    // The application's buttons are wider than the panel leaves room for.
    m_findButton->setStyleSheet(
        QStringLiteral("QPushButton { min-width: 0px; padding: 0px 2px; }"));
    m_findButton->setGeometry(m_findEdit->x() + m_findEdit->width() + 2, 30, 60, 22);
    connect(m_findButton, &QPushButton::clicked, this, &FindPanel::findButtonClicked);

    m_findResultLabel = new QLabel(QStringLiteral("查找结果："), m_findTop);
    m_findResultLabel->setObjectName(QStringLiteral("findResultLabel"));
    m_findResultLabel->move(5, 60);

    m_findProgress = new QProgressBar(m_findTop);
    m_findProgress->setObjectName(QStringLiteral("findProgress"));
    m_findProgress->setGeometry(75, 60, 118, 16);
    m_findProgress->setTextVisible(false);
    m_findProgress->hide();

    m_findMessage = new QLabel(m_findTop);
    m_findMessage->setObjectName(QStringLiteral("findMessage"));
    m_findMessage->setTextFormat(Qt::PlainText);
    m_findMessage->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_findMessage->setGeometry(5, 78, 190, 18);

    m_clearFindButton = new QPushButton(QStringLiteral("清除查找结果(&C)"));
    m_clearFindButton->setObjectName(QStringLiteral("clearFindButton"));
    connect(m_clearFindButton, &QPushButton::clicked, this, &FindPanel::clearButtonClicked);

    m_findResults = new QListWidget;
    m_findResults->setObjectName(QStringLiteral("findResults"));
    connect(m_findResults, &QListWidget::itemDoubleClicked, this, &FindPanel::resultDoubleClicked);

    body()->addWidget(m_findResults, 1);
    body()->addWidget(m_clearFindButton);
}

void FindPanel::setFinder(PdfFinder *finder)
{
    cancelFind();
    if (m_finder)
        disconnect(m_finder, nullptr, this, nullptr);
    m_finder = finder;
    m_pageTexts.clear();
    if (!m_finder)
        return;
    connect(m_finder, &PdfFinder::progress, this, [this](quint64 id, int pagesDone, int pageCount) {
        if (id == m_findId)
            showFindProgress(pagesDone, pageCount);
    });
    connect(m_finder, &PdfFinder::finished, this,
            [this](quint64 id, const QString &text, const QList<int> &hitPages) {
                if (id != m_findId)
                    return;
                QList<int> pages;
                for (const int page : hitPages)
                    pages.append(page + 1);
                findFinished(text, pages);
            });
    // The pages read from now on come one by one; those read before, here.
    connect(m_finder, &PdfFinder::pageTextRead, this,
            [this](int pageIndex, const QString &text) { m_pageTexts.insert(pageIndex, text); });
    m_pageTexts = m_finder->pageTextsRead();
}

const PdfFinder *FindPanel::finder() const
{
    return m_finder;
}

void FindPanel::findButtonClicked()
{
    const QString text = viewerFindText(m_findEdit->text());
    if (text.isEmpty()) {
        emit informationMessage(QStringLiteral("请填写查找内容!"));
        m_findEdit->setFocus();
        return;
    }
    if (!isFinding() && !m_hitPages.isEmpty() && text == m_foundText) {
        stepHit(+1); // Enter again: the next hit
        return;
    }
    clearFindResults();
    startFind(text);
}

void FindPanel::clearButtonClicked()
{
    clearFindResults();
    emit marksCleared();
}

void FindPanel::clearFindResults()
{
    cancelFind();
    m_hitPages.clear();
    m_foundText.clear();
    m_currentHit = -1;
    if (m_findResults)
        m_findResults->clear();
    if (m_findMessage)
        m_findMessage->clear();
}

// Hits on one page that follow each other give one entry, which counts
// them ("第40页 (3处)") and shows the words around the first as its tool
// tip; entries come in the order of the hits.
void FindPanel::showFindHits(const QList<int> &hitPages)
{
    QListWidgetItem *entry = nullptr;
    int count = 0;
    for (const int page : hitPages) {
        if (entry && page == m_findLastListedPage) {
            entry->setText(pageEntryText(page, ++count) + QLatin1Char('\n') +
                           hitContext(page, m_runningFindText));
            continue;
        }
        m_findLastListedPage = page;
        count = 1;
        entry = new QListWidgetItem(pageEntryText(page, count) + QLatin1Char('\n') +
                                        hitContext(page, m_runningFindText),
                                    m_findResults);
        entry->setData(Qt::UserRole, page);
        entry->setData(Qt::ToolTipRole, entryToolTip(page, m_runningFindText));
        entry->setData(Qt::AccessibleDescriptionRole, hitContext(page, m_runningFindText));
    }
}

// The finder finds in the background; the list fills when it is done, and a
// find that takes a while shows its progress.
void FindPanel::startFind(const QString &text)
{
    m_findLastListedPage = 1;
    m_runningFindText = text;
    m_findClock.start();
    const quint64 id = ++m_findId;
    if (!m_finder) {
        // No document: nothing to find, told as a find that found nothing.
        QTimer::singleShot(0, this, [this, id, text] {
            if (id == m_findId)
                findFinished(text, {});
        });
        return;
    }
    m_finder->find(text, id);
}

void FindPanel::showFindProgress(int pagesDone, int pageCount)
{
    if (!isFinding())
        return;
    m_findProgress->setRange(0, qMax(1, pageCount));
    m_findProgress->setValue(pagesDone);
    constexpr int kQuietMs = 150; // a quick find shows no progress at all
    if (m_findProgress->isHidden() && m_findClock.elapsed() > kQuietMs)
        m_findProgress->show();
}

void FindPanel::findFinished(const QString &text, const QList<int> &hitPages)
{
    if (!isFinding() || text != m_runningFindText)
        return;
    m_runningFindText.clear();
    m_findProgress->hide();
    m_runningFindText = text; // for the tool tips
    showFindHits(hitPages);
    m_runningFindText.clear();
    if (m_findResults->count() == 0) {
        m_findMessage->setText(QStringLiteral("没有发现您要查找的内容！"));
        return;
    }
    // The first hit is shown at once.
    m_hitPages = hitPages;
    m_foundText = text;
    m_currentHit = -1;
    stepHit(+1);
}

void FindPanel::cancelFind()
{
    if (!isFinding())
        return;
    m_runningFindText.clear();
    ++m_findId; // whatever is still on its way is not reported
    if (m_finder)
        m_finder->cancel();
    m_findProgress->hide();
}

bool FindPanel::isFinding() const
{
    return !m_runningFindText.isEmpty();
}

// Any typed character empties the list (and drops a find still running), so
// that the entries always belong to the text the box held when they were
// found. Every printable character goes into the box (concrete grades like
// "C30" are words too; the find reads page text, no query), with DEL and
// Backspace; other control characters stay out; Enter starts the find.
QChar FindPanel::filterFindKey(QChar key)
{
    const char16_t code = key.unicode();
    if (code == 13) {
        findButtonClicked();
        return key;
    }
    if (m_findResults->count() > 0 || isFinding() || !m_findMessage->text().isEmpty())
        clearFindResults();
    if (code >= 0x20 || code == 8)
        return key;
    return QChar(0);
}

bool FindPanel::filterFindEditEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F3) {
            stepHit(key->modifiers().testFlag(Qt::ShiftModifier) ? -1 : +1);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            escapePressed();
            return true;
        }
        // The editing keys (Ctrl+A, Ctrl+Z, Ctrl+C ...) work as in any box.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        // Keys that type nothing (arrows, Home, ...) reach the box untouched.
        const QString typed = key->text();
        bool passes = typed.isEmpty();
        for (const QChar key : typed)
            passes = !filterFindKey(key).isNull() || passes;
        return !passes;
    }
    case QEvent::InputMethod: {
        auto *input = static_cast<QInputMethodEvent *>(event);
        const QString committed = input->commitString();
        if (committed.isEmpty())
            return false;
        QString kept;
        for (const QChar key : committed) {
            const QChar passed = filterFindKey(key);
            if (!passed.isNull() && passed.unicode() != 13)
                kept += passed;
        }
        input->setCommitString(kept, input->replacementStart(), input->replacementLength());
        return false;
    }
    default:
        return false;
    }
}

void FindPanel::resultDoubleClicked()
{
    if (!m_findResults || m_findResults->count() == 0)
        return;
    const QListWidgetItem *entry = m_findResults->currentItem();
    if (!entry || !entry->isSelected())
        return;
    const QVariant page = entry->data(Qt::UserRole);
    if (!page.isValid())
        return;
    // Stepping goes on from the entry's first hit.
    m_currentHit = int(m_hitPages.indexOf(page.toInt()));
    emit hitChosen(page.toInt(), viewerFindText(m_findEdit->text()));
    if (const std::optional<PdfTextRange> range = hitRange(m_currentHit))
        emit hitShown(page.toInt(), *range, m_foundText);
}

bool FindPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_findEdit)
        return filterFindEditEvent(event);
    return ExpandPanel::eventFilter(watched, event);
}

void FindPanel::escapePressed()
{
    if (m_findResults->count() == 0 && !isFinding() && m_findMessage->text().isEmpty()) {
        hide();
        return;
    }
    clearFindResults();
    emit marksCleared();
}
