// Reads and deciphers a standard's file for its viewer tab: at once when the
// file is small, on a worker when it is large, with the progress shown in
// the middle of the host widget (the page view) meanwhile.
#pragma once

#include "crypto/Des.h"
#include "crypto/DocumentFile.h"
#include "platform/Background.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

class QProgressBar;
class QWidget;

class DocumentLoader : public QObject
{
    Q_OBJECT
public:
    explicit DocumentLoader(QWidget *progressHost);
    ~DocumentLoader() override;

    // The file cipher's key of the documents. Until it is set, the key is
    // read from the settings file beside the executable.
    static void setDocumentKey(const DesKey &key);
    // From this size on, a file is read and deciphered on a worker.
    static qint64 largeFileBytes;

    // The deciphered document of a small file; nothing for a large one,
    // whose bytes come with `loaded` (or `failed`) later. Throws
    // std::runtime_error (message for the user) when a small file cannot
    // be read.
    std::optional<QByteArray> loadFile(const QString &fileName);

signals:
    void loaded(const QByteArray &document);
    void failed(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readInBackground(const QString &fileName);
    void finishReading(const LoadedDocument &result);
    void showProgress(int percent);

    QWidget *m_host;
    QProgressBar *m_progress = nullptr;
    std::optional<background::CancelFlag> m_reading;
    background::Mailbox m_mailbox{this};
};
