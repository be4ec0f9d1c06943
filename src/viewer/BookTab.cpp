#include "viewer/BookTab.h"

#include "pageview/PageView.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "viewer/ExpandPanel.h"
#include "viewer/ViewerText.h"

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPromise>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>

qint64 BookTab::LargeFileBytes = qint64(32) << 20;

namespace
{

std::optional<DesKey> &storedDocumentKey()
{
    static std::optional<DesKey> key;
    return key;
}

const DesKey &documentKey()
{
    std::optional<DesKey> &key = storedDocumentKey();
    if (!key)
        key = readInstallKeys(settingsFileIn(executableDir())).documentKey;
    return *key;
}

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

// Windows virtual-key codes of the viewer's key event.
enum : int {
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_C = 0x43,
    VK_F = 0x46,
    VK_G = 0x47,
    VK_H = 0x48,
    VK_P = 0x50,
    VK_T = 0x54,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_MINUS = 0xBD,
};

// The information page: each label is followed directly by its field.
struct InfoLine {
    const char *label;
    QString BookRecord::*field;
};
const InfoLine kInfoLines[] = {
    {"【规  范  类  别】：", &BookRecord::TypeName},
    {"【规  范  名  称】：", &BookRecord::Name},
    {"【规  范  编  号】：", &BookRecord::Num},
    {"【备    案    号】：", &BookRecord::BakNum},
    {"【替 代 规 范 号】：", &BookRecord::AltNum},
    {"【批  准  部  门】：", &BookRecord::ApproveDept},
    {"【主  编  部  门】：", &BookRecord::ChiefDept},
    {"【批  准  日  期】：", &BookRecord::ApproveDate},
    {"【施  行  日  期】：", &BookRecord::StartDate},
    {"【主  编  单  位】：", &BookRecord::ChiefUnit},
    {"【参  编  单  位】：", &BookRecord::PartUnit},
    {"【主 要 起 草 人】：", &BookRecord::Drafters},
};

} // namespace

void BookTab::SetDocumentKey(const DesKey &key)
{
    storedDocumentKey() = key;
}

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
    pdfView->SetShowDocTree(0);
    connect(pdfView, &PageView::keyPressed, this, &BookTab::ViewerKeyDown);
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
    if (openWatcher) {
        openWatcher->disconnect(this);
        openWatcher->cancel();
    }
    CancelFind();

    delete dlgInput;
    pdfView->Close();
    delete pdfView;
    if (pdfFind) {
        pdfFind->Close();
        delete pdfFind;
    }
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

// ---- Opening -------------------------------------------------------------

void BookTab::OpenFile(const QString &fileName)
{
    FFileName = fileName;
    const DesKey &key = documentKey();
    const qint64 size = documentFileSize(fileName);
    if (size >= LargeFileBytes) {
        OpenInBackground(fileName, size);
        return;
    }
    ShowDocument(readDocumentFile(fileName, key));
}

void BookTab::ShowDocument(const QByteArray &document)
{
    FDocument = document;
    pdfView->OpenInMemory(FDocument);
    if (pdfFind)
        pdfFind->OpenInMemory(FDocument);
    pdfView->SetZoomMode(0);
    SetPageNo(1);
}

void BookTab::OpenInBackground(const QString &fileName, qint64 size)
{
    Q_UNUSED(size);
    progressOpen = new QProgressBar(pdfView);
    progressOpen->setRange(0, 100);
    progressOpen->setFormat(QStringLiteral("正在打开文档… %p%"));
    ShowOpenProgress(0);

    openWatcher = new QFutureWatcher<LoadedDocument>(this);
    connect(openWatcher, &QFutureWatcherBase::progressValueChanged, this,
            &BookTab::ShowOpenProgress);
    connect(openWatcher, &QFutureWatcherBase::finished, this, [this] {
        const LoadedDocument loaded =
            openWatcher->future().resultCount() > 0 ? openWatcher->result() : LoadedDocument{};
        openWatcher->deleteLater();
        openWatcher = nullptr;
        delete progressOpen;
        progressOpen = nullptr;
        if (!loaded.error.isEmpty()) {
            pendingPage.reset();
            pendingKeyword.reset();
            emit errorMessage(loaded.error);
            return;
        }
        ShowDocument(loaded.bytes);
        if (pendingPage)
            SetPageNo(*std::exchange(pendingPage, std::nullopt));
        if (pendingKeyword)
            SearchKeyword(*std::exchange(pendingKeyword, std::nullopt));
    });
    const DesKey key = documentKey();
    openWatcher->setFuture(QtConcurrent::run([fileName, key](QPromise<LoadedDocument> &promise) {
        promise.setProgressRange(0, 100);
        LoadedDocument loaded;
        try {
            loaded.bytes = readDocumentFile(fileName, key, [&promise](int percent) {
                promise.setProgressValue(percent);
                return !promise.isCanceled();
            });
        } catch (const std::exception &error) {
            loaded.error = QString::fromStdString(error.what());
        }
        promise.addResult(loaded);
    }));
}

void BookTab::ShowOpenProgress(int percent)
{
    if (!progressOpen)
        return;
    progressOpen->setValue(percent);
    const QSize size(qMin(320, pdfView->width() - 20), progressOpen->sizeHint().height());
    progressOpen->setGeometry(QRect(
        QPoint((pdfView->width() - size.width()) / 2, (pdfView->height() - size.height()) / 2),
        size));
    progressOpen->show();
}

// ---- Page, zoom and mode -------------------------------------------------

int BookTab::PageNo() const
{
    return pdfView->PageNo();
}

void BookTab::SetPageNo(int page)
{
    if (openWatcher) {
        pendingPage = page;
        return;
    }
    pdfView->SetPageNo(page);
    if (OnPageChanged) {
        pageBook->setCurrentWidget(sheetContent);
        OnPageChanged(this);
    }
}

int BookTab::PageCount() const
{
    return pdfView->PageCount();
}

int BookTab::WorkMode() const
{
    return pdfView->WorkMode();
}

void BookTab::SetWorkMode(int mode)
{
    pdfView->SetWorkMode(short(mode));
}

int BookTab::ZoomMode() const
{
    return pdfView->ZoomMode();
}

QString BookTab::SelectedText() const
{
    return pdfView->SelText();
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
    SetPageNo(pdfView->PageCount());
}

// The limits are tested on the scale before the step, so a step may end a
// little beyond them (4.9 -> 5.15, 0.3 -> 0.05).
void BookTab::ZoomIn()
{
    const double scale = pdfView->ZoomScale();
    if (scale >= 5.0)
        return;
    pdfView->SetZoomScale(scale + 0.25);
}

void BookTab::ZoomOut()
{
    const double scale = pdfView->ZoomScale();
    if (scale <= 0.25)
        return;
    pdfView->SetZoomScale(scale - 0.25);
}

void BookTab::FitWindow()
{
    pdfView->SetZoomMode(0);
}

void BookTab::FitWidth()
{
    pdfView->SetZoomMode(2);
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
        pageBook->currentIndex() == 0 ? pdfView->SelText() : plainSelection(memoInfo);
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
}

void BookTab::Print()
{
    pdfView->PrintPage();
}

void BookTab::SearchKeyword(const QString &keyword)
{
    if (openWatcher) {
        pendingKeyword = keyword;
        return;
    }
    pdfView->Search(limitViewerText(keyword));
}

// ---- Keys ----------------------------------------------------------------

void BookTab::ViewerKeyDown(int virtualKey, Qt::KeyboardModifiers modifiers)
{
    // What a key does without and with Ctrl held; other keys do nothing.
    using Command = void (BookTab::*)();
    struct Shortcut {
        int virtualKey;
        Command plain;
        Command withCtrl;
    };
    static const Shortcut shortcuts[] = {
        {VK_PRIOR, &BookTab::PrevPage, &BookTab::FirstPage},
        {VK_NEXT, &BookTab::NextPage, &BookTab::LastPage},
        {VK_END, nullptr, &BookTab::LastPage},
        {VK_HOME, nullptr, &BookTab::FirstPage},
        {VK_C, nullptr, &BookTab::CopyText},
        {VK_F, nullptr, &BookTab::ShowFindPanel},
        {VK_G, nullptr, &BookTab::ToPage},
        {VK_H, nullptr, &BookTab::SwitchToDragMode},
        {VK_P, nullptr, &BookTab::Print},
        {VK_T, nullptr, &BookTab::SwitchToSelectMode},
        {VK_ADD, nullptr, &BookTab::ZoomIn},
        {VK_OEM_PLUS, nullptr, &BookTab::ZoomIn},
        {VK_SUBTRACT, nullptr, &BookTab::ZoomOut},
        {VK_OEM_MINUS, nullptr, &BookTab::ZoomOut},
    };
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    for (const Shortcut &shortcut : shortcuts) {
        if (shortcut.virtualKey != virtualKey)
            continue;
        if (const Command command = ctrl ? shortcut.withCtrl : shortcut.plain)
            (this->*command)();
        return;
    }
}

// The mode keys tell the main window, which shows the mode on its tool bar.
void BookTab::SwitchToDragMode()
{
    SetWorkMode(0);
    if (OnWorkModeChanged)
        OnWorkModeChanged(this);
}

void BookTab::SwitchToSelectMode()
{
    SetWorkMode(1);
    if (OnWorkModeChanged)
        OnWorkModeChanged(this);
}

bool BookTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pdfView && event->type() == QEvent::Resize && progressOpen)
        ShowOpenProgress(progressOpen->value());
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

// ---- Information page ----------------------------------------------------

void BookTab::SetBookData(std::unique_ptr<BookRecord> data)
{
    FBookData = std::move(data);
    if (!FBookData || !memoInfo->document()->isEmpty())
        return;
    WriteInfoPage(*FBookData);
}

void BookTab::WriteInfoPage(const BookRecord &data)
{
    QStringList lines;
    for (const InfoLine &line : kInfoLines) {
        if (!lines.isEmpty())
            lines << QString();
        lines << QString::fromUtf8(line.label) + data.*line.field;
    }
    memoInfo->setPlainText(lines.join(QLatin1Char('\n')));
}
