// Renders pages and reads their text on a worker (platform/Background.h)
// that owns its own document (and so its own MuPDF context). The first
// worker also opens the document and reports its page sizes, so that the
// GUI thread never parses it. Results come back to the GUI thread through
// the queue's mailbox, tagged with what was asked, so the receiver can drop
// what it no longer needs. The queue never waits for its workers: work
// nobody wants any more is aborted through MuPDF's cookie, and on
// destruction the workers are cancelled and left to end on their own.
#pragma once

#include "pdf/PdfRenderParams.h"
#include "pdf/PdfTextPage.h"
#include "platform/Background.h"
#include "platform/DocumentSource.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <memory>

struct PdfJob {
    enum Kind { Render, Text };
    Kind kind = Render;
    PdfRenderParams params; // for Text only the page counts

    friend bool operator==(const PdfJob &, const PdfJob &) = default;
};

class PdfRenderQueue : public QObject
{
    Q_OBJECT
public:
    explicit PdfRenderQueue(SharedDocumentSource document, QObject *parent = nullptr);
    ~PdfRenderQueue() override;

    // What the view needs now, most urgent first. Replaces what was wanted
    // before; a job running for something no longer wanted is aborted.
    void setWanted(const QList<PdfJob> &jobs);

    struct Shared; // with the workers, which may outlive the queue

signals:
    // Once, when the first worker has opened the document: false when
    // MuPDF cannot open it (every job then reports an empty result).
    void opened(bool ok, const QList<QSizeF> &pageSizes);
    // A null image when the page could not be drawn.
    void rendered(const PdfRenderParams &params, const QImage &image);
    void textRead(int pageIndex, const PdfTextPage &text);

private:
    void watch();

    std::shared_ptr<Shared> m_shared;
    background::Mailbox m_mailbox{this};
};
