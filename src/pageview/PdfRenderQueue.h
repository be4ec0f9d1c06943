// Renders pages and reads their text on a worker thread that owns its own
// document (and so its own MuPDF context). Results come back to the GUI
// thread by queued signal, tagged with what was asked, so the receiver can
// drop what it no longer needs. The queue never waits for its worker: work
// nobody wants any more is aborted through MuPDF's cookie, and on
// destruction the worker is left to finish (or abort) on its own.
#pragma once

#include "pdf/PdfRenderParams.h"
#include "pdf/PdfTextPage.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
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
    explicit PdfRenderQueue(const QByteArray &document, QObject *parent = nullptr);
    ~PdfRenderQueue() override;

    // What the view needs now, most urgent first. Replaces what was wanted
    // before; a job running for something no longer wanted is aborted.
    void setWanted(const QList<PdfJob> &jobs);

    struct Shared; // with the worker thread, which may outlive the queue

signals:
    // A null image when the page could not be drawn.
    void rendered(const PdfRenderParams &params, const QImage &image);
    void textRead(int pageIndex, const PdfTextPage &text);

private:
    static void watch(Shared &shared, const std::shared_ptr<Shared> &owner);

    std::shared_ptr<Shared> m_shared;
};
