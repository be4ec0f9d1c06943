#include "viewer/BookTab.h"

#include "pageview/PdfFinder.h"
#include "viewer/ExpandPanel.h"
#include "viewer/ViewerText.h"

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>

namespace
{

// Up and Down pressed anywhere inside the tab also scroll its document by one
// wheel step, on top of what the key does where the focus is. Keys go to the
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
            !tab->isAncestorOf(static_cast<QWidget *>(watched)))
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

// QPlainTextEdit reports line ends inside a selection as paragraph separators.
QString plainSelection(const QPlainTextEdit *memo)
{
    QString text = memo->textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

BookTab::BookTab(QWidget *owner) : QWidget(owner)
{
    dlgInput = new QInputDialog(this);
    dlgInput->setInputMode(QInputDialog::TextInput);
    dlgInput->setOkButtonText(QStringLiteral("确定"));
    dlgInput->setCancelButtonText(QStringLiteral("取消"));

    pageBook = new QTabWidget(this);
    pageBook->setTabPosition(QTabWidget::South);
    pageBook->setDocumentMode(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pageBook);

    // The sub-pages belong to the inner page control from the start; Qt needs
    // no attached window for that.
    sheetContent = new QWidget;
    sheetInfo = new QWidget;
    pageBook->addTab(sheetContent, QStringLiteral("规范内容"));
    pageBook->addTab(sheetInfo, QStringLiteral("规范信息"));

    memoInfo = new QPlainTextEdit(sheetInfo);
    memoInfo->setReadOnly(true);
    // Half-width Latin beside full-width Chinese, so the labels' spaces line
    // the values up in one column.
    QFont infoFont;
    infoFont.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                          QStringLiteral("WenQuanYi Zen Hei Mono")});
    infoFont.setPointSize(12);
    memoInfo->setFont(infoFont);
    auto *infoLayout = new QVBoxLayout(sheetInfo);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->addWidget(memoInfo);

    setWindowTitle(QStringLiteral("New Tab"));

    pdfView = new PageView(sheetContent);
    connect(pdfView, &PageView::keyPressed, this, &BookTab::ViewerKeyDown);
    connect(pdfView, &PageView::documentOpened, this, &BookTab::DocumentShown);
    connect(pdfView, &PageView::pageChanged, this, [this] {
        if (OnPageShown)
            OnPageShown(this);
    });
    auto *contentLayout = new QHBoxLayout(sheetContent);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(pdfView, 1);

    new ArrowKeyWatcher(this, [this](int delta) { ScrollOneWheelStep(delta); });
    pdfView->installEventFilter(this); // keeps the open progress centred
}

BookTab::~BookTab()
{
    m_mailbox.close(); // nothing the workers post reaches the tab that goes
    if (m_reading)
        m_reading->cancel();
    CancelFind();
    m_finder.reset();

    delete dlgInput;
    pdfView->closeDocument();
    delete pdfView;
    FBookData.reset();
    if (panelFind) {
        ClearFindResults();
        delete panelFind; // with its controls
    }
    delete memoInfo;
    delete sheetInfo;
    delete sheetContent;
    delete pageBook;
}

void BookTab::AttachTo(QTabWidget *pageControl)
{
    pageControl->addTab(this, windowTitle());
    pageControl->setCurrentWidget(this);
    pageBook->setCurrentWidget(sheetContent);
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

int BookTab::PageNo() const
{
    return pdfView->pageNumber();
}

void BookTab::SetPageNo(int page)
{
    if (m_opening) {
        m_pendingPage = page;
        return;
    }
    pdfView->setPageNumber(page);
    if (OnPageChanged) {
        pageBook->setCurrentWidget(sheetContent);
        OnPageChanged(this);
    }
}

int BookTab::PageCount() const
{
    return pdfView->pageCount();
}

PageView::WorkMode BookTab::WorkMode() const
{
    return pdfView->workMode();
}

void BookTab::SetWorkMode(PageView::WorkMode mode)
{
    pdfView->setWorkMode(mode);
}

PageView::ZoomMode BookTab::ZoomMode() const
{
    return pdfView->zoomMode();
}

QString BookTab::SelectedText() const
{
    return pdfView->selectedText();
}

void BookTab::FirstPage()
{
    SetPageNo(1);
}

void BookTab::PrevPage()
{
    SetPageNo(PageNo() - 1);
}

void BookTab::NextPage()
{
    SetPageNo(PageNo() + 1);
}

void BookTab::LastPage()
{
    SetPageNo(pdfView->pageCount());
}

// The limits are tested on the scale before the step, so a step may end a
// little beyond them (4.9 -> 5.15, 0.3 -> 0.05).
void BookTab::ZoomIn()
{
    const double scale = pdfView->zoomScale();
    if (scale >= 5.0)
        return;
    pdfView->setZoomScale(scale + 0.25);
}

void BookTab::ZoomOut()
{
    const double scale = pdfView->zoomScale();
    if (scale <= 0.25)
        return;
    pdfView->setZoomScale(scale - 0.25);
}

void BookTab::FitWindow()
{
    pdfView->setZoomMode(PageView::ZoomMode::WholePage);
}

void BookTab::FitWidth()
{
    pdfView->setZoomMode(PageView::ZoomMode::FitWidth);
}

void BookTab::ToPage()
{
    for (;;) {
        dlgInput->setWindowTitle(QStringLiteral("转到指定页"));
        dlgInput->setLabelText(QStringLiteral("请输入页号："));
        dlgInput->setTextValue(QStringLiteral("1"));
        if (dlgInput->exec() != QDialog::Accepted)
            return;
        bool isNumber = false;
        const int page = dlgInput->textValue().trimmed().toInt(&isNumber);
        if (isNumber) {
            SetPageNo(page);
            return;
        }
        emit errorMessage(QStringLiteral("请输入正确的数字！"));
    }
}

// ---- Copy, print, keyword ------------------------------------------------

// On Linux the clipboard carries the text as Unicode plain text, which every
// application reads; no code page conversion is needed.
void BookTab::CopyText()
{
    const QString text =
        pageBook->currentIndex() == 0 ? pdfView->selectedText() : plainSelection(memoInfo);
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
}

void BookTab::Print()
{
    pdfView->print();
}

void BookTab::SearchKeyword(const QString &keyword)
{
    if (m_opening) {
        m_pendingKeyword = keyword;
        return;
    }
    pdfView->search(limitViewerText(keyword));
}

// ---- Keys ----------------------------------------------------------------

void BookTab::ViewerKeyDown(int key, Qt::KeyboardModifiers modifiers)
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
        {Qt::Key_PageUp, &BookTab::PrevPage, &BookTab::FirstPage},
        {Qt::Key_PageDown, &BookTab::NextPage, &BookTab::LastPage},
        {Qt::Key_End, nullptr, &BookTab::LastPage},
        {Qt::Key_Home, nullptr, &BookTab::FirstPage},
        {Qt::Key_C, nullptr, &BookTab::CopyText},
        {Qt::Key_F, nullptr, &BookTab::ShowFindPanel},
        {Qt::Key_G, nullptr, &BookTab::ToPage},
        {Qt::Key_H, nullptr, &BookTab::SwitchToDragMode},
        {Qt::Key_P, nullptr, &BookTab::Print},
        {Qt::Key_T, nullptr, &BookTab::SwitchToSelectMode},
        {Qt::Key_Plus, nullptr, &BookTab::ZoomIn},
        {Qt::Key_Equal, nullptr, &BookTab::ZoomIn},
        {Qt::Key_Minus, nullptr, &BookTab::ZoomOut},
        {Qt::Key_Underscore, nullptr, &BookTab::ZoomOut},
    };
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    for (const Shortcut &shortcut : shortcuts) {
        if (shortcut.key != key)
            continue;
        if (const Command command = ctrl ? shortcut.withCtrl : shortcut.plain)
            (this->*command)();
        return;
    }
}

// The mode keys tell the main window, which shows the mode on its tool bar.
void BookTab::SwitchToDragMode()
{
    SetWorkMode(PageView::WorkMode::Drag);
    if (OnWorkModeChanged)
        OnWorkModeChanged(this);
}

void BookTab::SwitchToSelectMode()
{
    SetWorkMode(PageView::WorkMode::Select);
    if (OnWorkModeChanged)
        OnWorkModeChanged(this);
}

bool BookTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pdfView && event->type() == QEvent::Resize && m_openProgress)
        ShowOpenProgress(m_openProgress->value());
    if (editFind && watched == editFind)
        return FilterFindEditEvent(event);
    return QWidget::eventFilter(watched, event);
}

void BookTab::ScrollOneWheelStep(int delta)
{
    QWidget *viewport = pdfView->viewport();
    const QPointF position = viewport->rect().center();
    QWheelEvent wheel(position, viewport->mapToGlobal(position), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &wheel);
}
