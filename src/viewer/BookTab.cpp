#include "viewer/BookTab.h"

#include "pageview/PdfFinder.h"
#include "platform/Blanks.h"
#include "viewer/ClauseBox.h"
#include "viewer/DocumentLoader.h"
#include "viewer/FindPanel.h"
#include "viewer/OutlinePanel.h"
#include "viewer/StandingBar.h"
#include "viewer/ViewerText.h"

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <functional>

namespace
{

// How long after its document opens a tab whose pages are not shown starts
// reading the whole document for its clause index and outline.
constexpr int wholeDocumentDelay = 500;

// Up and Down pressed anywhere inside the tab also scroll its document by one
// wheel step, on top of what the key does where the focus is; not in the
// outline, whose entries they step through while it follows the view. Keys go to the
// focused control first, so the whole application is watched; a key counts
// once, where it is first delivered (the focus widget).
class ArrowKeyWatcher : public QObject
{
public:
    ArrowKeyWatcher(BookTab *tab, std::function<void(int delta)> scroll)
        : QObject(tab), tab(tab), scroll(std::move(scroll))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || watched != QApplication::focusWidget() ||
            !tab->isAncestorOf(static_cast<QWidget *>(watched)) ||
            tab->outlinePanel()->isAncestorOf(static_cast<QWidget *>(watched)))
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up)
            scroll(120);
        else if (key == Qt::Key_Down)
            scroll(-120);
        return false;
    }

private:
    BookTab *tab;
    std::function<void(int delta)> scroll;
};

} // namespace

BookTab::BookTab(QWidget *owner) : QWidget(owner)
{
    m_pageInput = new QInputDialog(this);
    m_pageInput->setObjectName(QStringLiteral("pageInput"));
    m_pageInput->setInputMode(QInputDialog::TextInput);
    m_pageInput->setOkButtonText(QStringLiteral("确定"));
    m_pageInput->setCancelButtonText(QStringLiteral("取消"));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->setTabPosition(QTabWidget::South);
    m_pages->setDocumentMode(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    // The sub-pages belong to the inner page control from the start; Qt needs
    // no attached window for that.
    m_contentPage = new QWidget;
    m_contentPage->setObjectName(QStringLiteral("contentPage"));
    m_infoPage = new QWidget;
    m_infoPage->setObjectName(QStringLiteral("infoPage"));
    m_pages->addTab(m_contentPage, QStringLiteral("规范内容"));
    m_pages->addTab(m_infoPage, QStringLiteral("规范信息"));

    m_infoText = new QPlainTextEdit(m_infoPage);
    m_infoText->setObjectName(QStringLiteral("infoText"));
    m_infoText->setReadOnly(true);
    // Half-width Latin beside full-width Chinese, so the labels' spaces line
    // the values up in one column.
    QFont infoFont;
    infoFont.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                          QStringLiteral("WenQuanYi Zen Hei Mono")});
    infoFont.setPointSize(12);
    m_infoText->setFont(infoFont);
    auto *infoLayout = new QVBoxLayout(m_infoPage);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->addWidget(m_infoText, 1);
    makeCitationsPage(infoLayout);

    setWindowTitle(QStringLiteral("New Tab"));

    m_view = new PageView(m_contentPage);
    m_view->setObjectName(QStringLiteral("view"));
    connect(m_view, &PageView::keyPressed, this, &BookTab::viewerKeyPressed);
    connect(m_view, &PageView::documentOpened, this, &BookTab::documentShown);
    connect(m_view, &PageView::linkActivated, this, &BookTab::followLink);
    connect(m_view, &PageView::pageChanged, this, [this] { emit pageShown(this); });
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &BookTab::showViewMenu);
    m_standingBar = new StandingBar(m_contentPage);
    connect(m_standingBar, &StandingBar::openStandard, this, &BookTab::openStandardRequested);
    connect(m_standingBar, &StandingBar::compareRequested, this,
            [this](bool withOlder) { emit compareRequested(this, withOlder); });
    m_clauseBox = new ClauseBox(m_view, m_contentPage);
    connect(m_clauseBox, &ClauseBox::itemShown, this, [this] { emit pageChanged(this); });
    connect(m_clauseBox, &ClauseBox::jumpStarting, this, &BookTab::recordJump);
    auto *viewColumn = new QVBoxLayout;
    viewColumn->setContentsMargins(0, 0, 0, 0);
    viewColumn->setSpacing(0);
    viewColumn->addWidget(m_standingBar);
    viewColumn->addWidget(m_clauseBox);
    viewColumn->addWidget(m_view, 1);
    auto *contentLayout = new QHBoxLayout(m_contentPage);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addLayout(viewColumn, 1);
    makeOutline(contentLayout, viewColumn);

    new ArrowKeyWatcher(this, [this](int delta) { scrollOneWheelStep(delta); });
}

BookTab::~BookTab()
{
    delete m_findPanel; // its finder before the document goes
    m_findPanel = nullptr;
    m_indexer.reset();

    delete m_pageInput;
    m_view->closeDocument();
    delete m_view;
    m_bookData.reset();
    delete m_infoText;
    delete m_infoPage;
    delete m_contentPage;
    delete m_pages;
}

void BookTab::attachTo(QTabWidget *pageControl)
{
    pageControl->addTab(this, windowTitle());
    pageControl->setCurrentWidget(this);
    m_pages->setCurrentWidget(m_contentPage);
}

void BookTab::changeEvent(QEvent *event)
{
    // The caption the main window sets after attaching reaches the tab text.
    if (event->type() == QEvent::WindowTitleChange) {
        if (auto *pages = qobject_cast<QTabWidget *>(parentWidget() ? parentWidget()->parentWidget()
                                                                    : nullptr)) {
            const int index = pages->indexOf(this);
            if (index >= 0)
                pages->setTabText(index, windowTitle());
        }
    }
    QWidget::changeEvent(event);
}

// ---- Page, zoom and mode -------------------------------------------------

int BookTab::pageNumber() const
{
    return m_view->pageNumber();
}

void BookTab::setPageNumber(int page)
{
    if (m_opening) {
        m_pendingPage = page;
        return;
    }
    m_view->setPageNumber(page);
    if (isSignalConnected(QMetaMethod::fromSignal(&BookTab::pageChanged))) {
        m_pages->setCurrentWidget(m_contentPage);
        emit pageChanged(this);
    }
}

int BookTab::pageCount() const
{
    return m_view->pageCount();
}

PageView::WorkMode BookTab::workMode() const
{
    return m_view->workMode();
}

void BookTab::setWorkMode(PageView::WorkMode mode)
{
    m_view->setWorkMode(mode);
}

PageView::ZoomMode BookTab::zoomMode() const
{
    return m_view->zoomMode();
}

void BookTab::setZoom(PageView::ZoomMode mode, double scale)
{
    if (m_opening) {
        m_pendingZoom = {mode, scale};
        return;
    }
    if (mode == PageView::ZoomMode::Custom)
        m_view->setZoomScale(scale);
    else
        m_view->setZoomMode(mode);
}

QString BookTab::selectedText() const
{
    return m_view->selectedText();
}

void BookTab::firstPage()
{
    recordJump();
    setPageNumber(1);
}

void BookTab::previousPage()
{
    setPageNumber(pageNumber() - 1);
}

void BookTab::nextPage()
{
    setPageNumber(pageNumber() + 1);
}

void BookTab::lastPage()
{
    recordJump();
    setPageNumber(m_view->pageCount());
}

// The limits are tested on the scale before the step, so a step may end a
// little beyond them (4.9 -> 5.15, 0.3 -> 0.05).
void BookTab::zoomIn()
{
    const double scale = m_view->zoomScale();
    if (scale >= 5.0)
        return;
    m_view->setZoomScale(scale + 0.25);
}

void BookTab::zoomOut()
{
    const double scale = m_view->zoomScale();
    if (scale <= 0.25)
        return;
    m_view->setZoomScale(scale - 0.25);
}

void BookTab::fitWindow()
{
    m_view->setZoomMode(PageView::ZoomMode::WholePage);
}

void BookTab::fitWidth()
{
    m_view->setZoomMode(PageView::ZoomMode::FitWidth);
}

// The question offers the page shown, selected so that typing replaces it,
// and names the range; a number outside it is refused, not clamped.
void BookTab::askForPage()
{
    const int count = pageCount();
    const QString range = QStringLiteral("%1–%2").arg(count > 0 ? 1 : 0).arg(count);
    for (QString offered = QString::number(pageNumber());;) {
        m_pageInput->setWindowTitle(QStringLiteral("转到指定页"));
        m_pageInput->setLabelText(QStringLiteral("请输入页号（%1）：").arg(range));
        m_pageInput->setTextValue(offered);
        if (auto *edit = m_pageInput->findChild<QLineEdit *>()) {
            edit->selectAll();
            // The dialog sizes itself to its controls: a wide box keeps the
            // title ("转到指定页 — program") whole in the window manager's bar.
            edit->setMinimumWidth(
                std::min(600, edit->fontMetrics().horizontalAdvance(
                                  m_pageInput->windowTitle() + QStringLiteral(" — ") +
                                  QGuiApplication::applicationDisplayName()) +
                                  120));
        }
        if (m_pageInput->exec() != QDialog::Accepted)
            return;
        bool isNumber = false;
        const int page = m_pageInput->textValue().trimmed().toInt(&isNumber);
        if (!isNumber) {
            emit errorMessage(QStringLiteral("请输入正确的数字！"));
            offered = QString::number(pageNumber());
        } else if (page < 1 || page > count) {
            emit errorMessage(
                QStringLiteral("没有第%1页，请输入%2之间的页号！").arg(page).arg(range));
            offered = QString::number(pageNumber());
        } else {
            recordJump();
            setPageNumber(page);
            return;
        }
    }
}

// ---- Copy, print, keyword ------------------------------------------------

// On Linux the clipboard carries the text as Unicode plain text, which every
// application reads; no code page conversion is needed.
void BookTab::copyText()
{
    const QString text =
        m_pages->currentIndex() == 0 ? m_view->selectedText() : infoPageSelection();
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
}

void BookTab::print()
{
    // The printed pages say which standard they come from.
    if (m_bookData)
        m_view->setPrintHeading({m_bookData->Name, m_bookData->Num});
    m_view->print();
}

void BookTab::markKeyword(const QString &keyword)
{
    if (m_opening) {
        m_pendingKeyword = keyword;
        return;
    }
    m_view->search(limitViewerText(keyword));
}

void BookTab::showKeywordHit(int page, const QString &keyword)
{
    markKeyword(keyword);
    if (m_opening) {
        m_pendingHit = {page, keyword};
        return;
    }
    const QStringList words = splitAtBlanks(limitViewerText(keyword));
    if (!words.isEmpty())
        m_view->showFirstHit(page - 1, words.first());
}

// ---- Keys ----------------------------------------------------------------

void BookTab::viewerKeyPressed(int key, Qt::KeyboardModifiers modifiers)
{
    // What a key does without and with Ctrl held; other keys do nothing.
    // Plus and minus zoom from the main keyboard (with or without Shift:
    // = and _ share their keys) and from the numeric pad.
    using Command = void (BookTab::*)();
    struct Shortcut {
        int key;
        Command plain;
        Command withCtrl;
    };
    static const Shortcut shortcuts[] = {
        {Qt::Key_PageUp, &BookTab::screenUp, &BookTab::firstPage},
        {Qt::Key_PageDown, &BookTab::screenDown, &BookTab::lastPage},
        {Qt::Key_End, &BookTab::lastPage, &BookTab::lastPage},
        {Qt::Key_Home, &BookTab::firstPage, &BookTab::firstPage},
        {Qt::Key_Space, &BookTab::screenDown, nullptr},
        {Qt::Key_F3, &BookTab::findNext, nullptr},
        {Qt::Key_C, nullptr, &BookTab::copyText},
        {Qt::Key_F, nullptr, &BookTab::showFindPanel},
        {Qt::Key_G, nullptr, &BookTab::askForPage},
        {Qt::Key_H, nullptr, &BookTab::switchToDragMode},
        {Qt::Key_P, nullptr, &BookTab::print},
        {Qt::Key_T, nullptr, &BookTab::switchToSelectMode},
        {Qt::Key_Plus, nullptr, &BookTab::zoomIn},
        {Qt::Key_Equal, nullptr, &BookTab::zoomIn},
        {Qt::Key_Minus, nullptr, &BookTab::zoomOut},
        {Qt::Key_Underscore, nullptr, &BookTab::zoomOut},
    };
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    // Space pages on as in every reader; with Shift, back.
    if (!ctrl && modifiers.testFlag(Qt::ShiftModifier)) {
        if (key == Qt::Key_Space)
            screenUp();
        if (key == Qt::Key_F3)
            findPrevious();
        if (key == Qt::Key_Space || key == Qt::Key_F3)
            return;
    }
    for (const Shortcut &shortcut : shortcuts) {
        if (shortcut.key != key)
            continue;
        if (const Command command = ctrl ? shortcut.withCtrl : shortcut.plain)
            (this->*command)();
        return;
    }
}

void BookTab::screenDown()
{
    m_view->scrollScreen(+1);
}

void BookTab::screenUp()
{
    m_view->scrollScreen(-1);
}

// The mode keys tell the main window, which shows the mode on its tool bar.
void BookTab::switchToDragMode()
{
    setWorkMode(PageView::WorkMode::Drag);
    emit workModeChanged(this);
}

void BookTab::switchToSelectMode()
{
    setWorkMode(PageView::WorkMode::Select);
    emit workModeChanged(this);
}

void BookTab::scrollOneWheelStep(int delta)
{
    QWidget *viewport = m_view->viewport();
    const QPointF position = viewport->rect().center();
    QWheelEvent wheel(position, viewport->mapToGlobal(position), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &wheel);
}

// ---- Find ------------------------------------------------------------------

void BookTab::showFindPanel()
{
    if (!m_findPanel) {
        m_findPanel = new FindPanel(m_contentPage);
        m_contentPage->layout()->addWidget(m_findPanel);
        connect(m_findPanel, &FindPanel::hitChosen, this, &BookTab::showFindHit);
        connect(m_findPanel, &FindPanel::hitShown, this, &BookTab::showCurrentHit);
        connect(m_findPanel, &FindPanel::marksCleared, this, &BookTab::clearMarks);
        connect(m_findPanel, &FindPanel::informationMessage, this, &BookTab::informationMessage);
        m_findPanel->setFinder(m_indexer.get());
        m_findPanel->show(); // now, so that the find box can take the focus
    } else if (m_findPanel->isHidden()) {
        m_findPanel->showEmpty();
    }
    if (!m_findPanel->isHidden())
        m_findPanel->focusFindBox();
}

// Set on the viewer itself, not through the tab's page setter: a jump to a
// hit is no page change for the main window.
void BookTab::showFindHit(int page, const QString &keyword)
{
    recordJump();
    m_view->setPageNumber(page);
    markKeyword(keyword);
}

// The hit stepped to: every hit marked, this one more strongly and in view.
void BookTab::showCurrentHit(int page, const PdfTextRange &range, const QString &keyword)
{
    recordJump();
    markKeyword(keyword);
    if (range.length > 0)
        m_view->showHit(page - 1, range);
    else
        m_view->setPageNumber(page);
}

void BookTab::clearMarks()
{
    m_view->clearHit();
    m_view->search(QString());
}

// F3 and Shift+F3 on the page step through the find's hits.
void BookTab::findNext()
{
    if (m_findPanel)
        m_findPanel->stepHit(+1);
}

void BookTab::findPrevious()
{
    if (m_findPanel)
        m_findPanel->stepHit(-1);
}

bool BookTab::isFinding() const
{
    return m_findPanel && m_findPanel->isFinding();
}

const PdfFinder *BookTab::finder() const
{
    return m_findPanel ? m_findPanel->finder() : nullptr;
}

// ---- Opening ---------------------------------------------------------------

void BookTab::openFile(const QString &fileName)
{
    m_fileName = fileName;
    m_opening = true;
    try {
        showDocument(DocumentLoader::sourceFor(fileName));
    } catch (...) {
        m_opening = false;
        throw;
    }
}

bool BookTab::isOpening() const
{
    return m_opening;
}

void BookTab::showDocument(SharedDocumentSource document)
{
    m_document = std::move(document);
    m_view->setZoomMode(PageView::ZoomMode::WholePage);
    m_view->openDocument(m_document);
    makeClauseIndex();
    if (m_findPanel)
        m_findPanel->setFinder(m_indexer.get());
}

// The view has opened the document (or found it unreadable): page 1, then
// what was asked for meanwhile.
void BookTab::documentShown()
{
    if (!m_opening)
        return;
    m_opening = false;
    QTimer::singleShot(wholeDocumentDelay, this, &BookTab::readWholeDocument);
    if (m_pendingZoom) {
        const auto [mode, scale] = *std::exchange(m_pendingZoom, std::nullopt);
        setZoom(mode, scale);
    }
    setPageNumber(1);
    if (m_pendingPage)
        setPageNumber(*std::exchange(m_pendingPage, std::nullopt));
    if (m_pendingPlace) {
        const auto [page, top] = *std::exchange(m_pendingPlace, std::nullopt);
        showPlace(page, top);
    }
    if (m_pendingKeyword)
        markKeyword(*std::exchange(m_pendingKeyword, std::nullopt));
    if (m_pendingHit) {
        const auto [page, keyword] = *std::exchange(m_pendingHit, std::nullopt);
        showKeywordHit(page, keyword);
    }
}

// ---- Jumps -----------------------------------------------------------------

ViewPlace BookTab::place() const
{
    const auto [page, top] = m_view->topPoint();
    return {m_bookData ? m_bookData->ID : 0, page, top};
}

// A view that shows nothing yet has no place to come back to.
void BookTab::recordJump()
{
    if (m_opening || !m_view->hasDocument() || m_view->pageCount() == 0)
        return;
    emit jumpStarting(this, place());
}

void BookTab::jumpTo(int pageIndex, double topPoints)
{
    recordJump();
    showPlace(pageIndex, topPoints);
}

void BookTab::showPlace(int pageIndex, double topPoints)
{
    if (m_opening) {
        m_pendingPlace = {pageIndex, topPoints};
        return;
    }
    m_pages->setCurrentWidget(m_contentPage);
    m_view->showPagePoint(pageIndex, topPoints);
    emit pageChanged(this);
}
