// A PDF document read with MuPDF, behind Qt value types. Each document has
// its own MuPDF context, cloned from one process-wide context (they share
// MuPDF's resource store and glyph cache under its locks). A document is
// used by one thread at a time; threads that work in parallel each open
// their own document over the same source.
#pragma once

#include "pdf/PdfRenderParams.h"
#include "pdf/PdfTextPage.h"
#include "platform/DocumentSource.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <memory>
#include <stdexcept>

// Any failure of MuPDF (a file that is no PDF, a damaged page, a page index
// out of range); the message says what was attempted and why it failed.
class PdfError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The work was stopped through its PdfCookie.
class PdfAborted : public PdfError
{
public:
    using PdfError::PdfError;
};

// Lets another thread stop the work on a page. MuPDF looks at it between
// drawing operations; while it is set, MuPDF's allocations on the working
// thread also fail, which ends a runaway decompression.
class PdfCookie
{
public:
    PdfCookie();
    ~PdfCookie();
    PdfCookie(const PdfCookie &) = delete;
    PdfCookie &operator=(const PdfCookie &) = delete;

    void abort(); // from any thread
    bool isAborted() const;

    struct Impl;
    Impl *impl() const { return m_impl.get(); }

private:
    std::unique_ptr<Impl> m_impl;
};

// One entry of a document's own outline (its bookmarks), in the order of
// the outline, depth first: depth 0 at the top.
struct PdfOutlineEntry {
    QString title;
    int page = -1; // from 0; -1 for an entry that leads nowhere in the document
    float top = 0; // where it leads on the page, in points from the page's top
    int depth = 0;
};

// What a printed extract says of where it came from.
struct PrintHeading {
    QString title;       // the file's title, as its document information gives it
    QString runningHead; // set small at the top of every page; empty for none
};

class PdfDocument
{
public:
    // Opens a document held in memory; the bytes are kept as long as the
    // document lives (shared, not copied). Throws PdfError when MuPDF
    // cannot open it.
    static PdfDocument fromData(const QByteArray &bytes);
    // Opens a document that MuPDF reads through `source` as it needs its
    // bytes, so that opening costs the same whatever the document's length.
    // A read of the source that fails fails the work that needed it (opening,
    // a page), with PdfError.
    static PdfDocument fromSource(SharedDocumentSource source);
    // Reads the whole file first; throws PdfError naming the file on failure.
    static PdfDocument fromFile(const QString &path);
    // The bound of MuPDF's resource store (decoded fonts and images), which
    // all documents of the process share.
    static qint64 resourceStoreLimit();
    // What MuPDF may allocate for one page's drawing or text at any time
    // (1 GiB unless set): beyond it the work fails with PdfError, so that
    // no page takes gigabytes. Work whose cookie is aborted also fails at
    // its next allocation, so abandoned work gives its memory back soon.
    static void setPageMemoryLimit(qint64 bytes);
    // The most bytes a page's content (and the forms it draws) may inflate
    // to, 256 MiB unless set: beyond it the page's work fails with
    // PdfError at once, since MuPDF reads such content without looking at
    // an abort request.
    static void setPageContentLimit(qint64 bytes);

    PdfDocument(PdfDocument &&) noexcept;
    PdfDocument &operator=(PdfDocument &&) noexcept;
    ~PdfDocument();

    // The pages the file claims, but never more than it has objects.
    int pageCount() const;

    // Page sizes in points, as the page is shown (its own rotation applied);
    // an invalid QSizeF for a page that cannot be read (a broken page tree),
    // so that one bad page does not cost the others.
    QList<QSizeF> pageSizes() const;

    // The whole page at the parameters' scale, rotation and device pixel
    // ratio; throws PdfAborted when the cookie stopped it.
    QImage render(const PdfRenderParams &params, PdfCookie *cookie = nullptr) const;
    // A part of that image: `area` in its device pixels (for printing in bands).
    QImage renderArea(const PdfRenderParams &params, const QRect &area,
                      PdfCookie *cookie = nullptr) const;
    // Size in device pixels of the image that render() makes.
    QSize renderSize(const PdfRenderParams &params) const;

    // The text of one page (index from 0) with its character boxes; see
    // PdfTextPage. Throws PdfAborted when the cookie stopped it.
    PdfTextPage textPage(int pageIndex, PdfCookie *cookie = nullptr) const;
    // textPage(pageIndex).text: the page text that find, selection and the
    // catalogue all use.
    QString pageText(int pageIndex) const;

    // The document's own outline; empty when it has none. Throws PdfError
    // when it cannot be read.
    QList<PdfOutlineEntry> outline() const;

    // A new PDF file holding the pages first..last (indexes from 0) as they
    // are in this document, text and fonts included, with the heading's
    // title and running head: what printing to a PDF file writes. Throws
    // PdfError.
    QByteArray copyPages(int first, int last, const PrintHeading &heading = {}) const;
    // The title its document information gives; empty when none.
    QString title() const;

private:
    struct State;
    explicit PdfDocument(std::unique_ptr<State> state);

    void checkPage(int pageIndex) const;
    void checkSource(const QString &what) const;

    std::unique_ptr<State> m_state;
};
