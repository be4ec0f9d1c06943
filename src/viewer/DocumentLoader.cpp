#include "viewer/DocumentLoader.h"

#include "platform/Paths.h"
#include "platform/Settings.h"

#include <QEvent>
#include <QProgressBar>
#include <QWidget>

qint64 DocumentLoader::largeFileBytes = qint64(32) << 20;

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

DocumentLoader::DocumentLoader(QWidget *progressHost) : QObject(progressHost), m_host(progressHost)
{
    m_host->installEventFilter(this); // keeps the progress centred
}

DocumentLoader::~DocumentLoader()
{
    m_mailbox.close(); // nothing the worker posts reaches the loader that goes
    if (m_reading)
        m_reading->cancel();
}

void DocumentLoader::setDocumentKey(const DesKey &key)
{
    storedDocumentKey() = key;
}

std::optional<QByteArray> DocumentLoader::loadFile(const QString &fileName)
{
    const DesKey &key = documentKey();
    if (documentFileSize(fileName) >= largeFileBytes) {
        readInBackground(fileName);
        return std::nullopt;
    }
    return readDocumentFile(fileName, key);
}

void DocumentLoader::readInBackground(const QString &fileName)
{
    m_progress = new QProgressBar(m_host);
    m_progress->setRange(0, 100);
    m_progress->setFormat(QStringLiteral("正在打开文档… %p%"));
    showProgress(0);

    const background::Mailbox::Sender replies = m_mailbox.sender();
    m_reading = background::run(
        [this, replies, fileName, key = documentKey()](const background::CancelFlag &flag) {
            LoadedDocument result;
            try {
                result.bytes = readDocumentFile(fileName, key, [&](int percent) {
                    replies.post([this, percent] { showProgress(percent); });
                    return !flag.isCancelled();
                });
            } catch (const std::exception &error) {
                result.error = QString::fromStdString(error.what());
            }
            replies.post([this, result] { finishReading(result); });
        },
        "document-read");
}

void DocumentLoader::finishReading(const LoadedDocument &result)
{
    m_reading.reset();
    delete m_progress;
    m_progress = nullptr;
    if (!result.error.isEmpty())
        emit failed(result.error);
    else
        emit loaded(result.bytes);
}

void DocumentLoader::showProgress(int percent)
{
    if (!m_progress)
        return;
    m_progress->setValue(percent);
    const QSize size(qMin(320, m_host->width() - 20), m_progress->sizeHint().height());
    m_progress->setGeometry(
        QRect(QPoint((m_host->width() - size.width()) / 2, (m_host->height() - size.height()) / 2),
              size));
    m_progress->show();
}

bool DocumentLoader::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize && m_progress)
        showProgress(m_progress->value());
    return QObject::eventFilter(watched, event);
}
