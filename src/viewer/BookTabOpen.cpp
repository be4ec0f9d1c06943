// Opening the viewer tab's document: the file is read and deciphered (on a
// worker when it is large, with the progress shown), then the page view
// opens it on a worker of its own; requests for a page or a keyword made
// meanwhile wait for the document to show.
#include "viewer/BookTab.h"

#include "pageview/PdfFinder.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

#include <QProgressBar>

qint64 BookTab::largeFileBytes = qint64(32) << 20;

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

} // namespace

void BookTab::setDocumentKey(const DesKey &key)
{
    storedDocumentKey() = key;
}

void BookTab::openFile(const QString &fileName)
{
    m_fileName = fileName;
    const DesKey &key = documentKey();
    const qint64 size = documentFileSize(fileName);
    m_opening = true;
    if (size >= largeFileBytes) {
        readInBackground(fileName);
        return;
    }
    try {
        showDocument(readDocumentFile(fileName, key));
    } catch (...) {
        m_opening = false;
        throw;
    }
}

bool BookTab::isOpening() const
{
    return m_opening;
}

void BookTab::showDocument(const QByteArray &document)
{
    m_document = document;
    m_view->setZoomMode(PageView::ZoomMode::WholePage);
    m_view->openDocument(m_document);
    // The finder reads every page now: the clause index needs them, and
    // the user's find answers at once.
    makeFinder();
}

// The view has opened the document (or found it unreadable): page 1, then
// what was asked for meanwhile.
void BookTab::documentShown()
{
    if (!m_opening)
        return;
    m_opening = false;
    setPageNumber(1);
    if (m_pendingPage)
        setPageNumber(*std::exchange(m_pendingPage, std::nullopt));
    if (m_pendingKeyword)
        markKeyword(*std::exchange(m_pendingKeyword, std::nullopt));
}

void BookTab::readInBackground(const QString &fileName)
{
    m_openProgress = new QProgressBar(m_view);
    m_openProgress->setRange(0, 100);
    m_openProgress->setFormat(QStringLiteral("正在打开文档… %p%"));
    showOpenProgress(0);

    const background::Mailbox::Sender replies = m_mailbox.sender();
    m_reading = background::run(
        [this, replies, fileName, key = documentKey()](const background::CancelFlag &flag) {
            LoadedDocument loaded;
            try {
                loaded.bytes = readDocumentFile(fileName, key, [&](int percent) {
                    replies.post([this, percent] { showOpenProgress(percent); });
                    return !flag.isCancelled();
                });
            } catch (const std::exception &error) {
                loaded.error = QString::fromStdString(error.what());
            }
            replies.post([this, loaded] { documentRead(loaded); });
        },
        "document-read");
}

void BookTab::documentRead(const LoadedDocument &loaded)
{
    m_reading.reset();
    delete m_openProgress;
    m_openProgress = nullptr;
    if (!loaded.error.isEmpty()) {
        m_opening = false;
        m_pendingPage.reset();
        m_pendingKeyword.reset();
        emit errorMessage(loaded.error);
        return;
    }
    showDocument(loaded.bytes);
}

void BookTab::showOpenProgress(int percent)
{
    if (!m_openProgress)
        return;
    m_openProgress->setValue(percent);
    const QSize size(qMin(320, m_view->width() - 20), m_openProgress->sizeHint().height());
    m_openProgress->setGeometry(
        QRect(QPoint((m_view->width() - size.width()) / 2, (m_view->height() - size.height()) / 2),
              size));
    m_openProgress->show();
}
