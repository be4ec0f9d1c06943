// A standard's document as the viewer loads it: the stored file opened
// through the source that deciphers only the chunks MuPDF asks for, and the
// text of its pages read as the in-document find reads it.
//
// Input: the plain document. It is enciphered here first, so that the
// fuzzer's mutations stay meaningful to the PDF parser (a mutation of the
// stored bytes would scramble whole cipher blocks) while the loader still
// starts from the stored form.
#include "FuzzSupport.h"

#include "crypto/DocumentFile.h"
#include "crypto/FileCipher.h"
#include "pdf/PdfDocument.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace
{

// Enough pages to reach every kind of page object without letting one
// input of a thousand pages stall the run.
constexpr int kPagesRead = 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString file = fuzzScratchDir() + QStringLiteral("/document");
    const DesKey &key = fuzzKeys().documentKey;
    const QByteArray plain(reinterpret_cast<const char *>(data), qsizetype(size));
    writeScratchFile(file, encipherBytes(plain, key));

    try {
        const SharedDocumentSource source = openEncipheredDocument(file, key);
        QByteArray read(qsizetype(source->byteCount()), Qt::Uninitialized);
        source->readAt(0, read.data(), read.size());
        if (read != plain)
            fuzzFinding(QStringLiteral("the stored document does not decipher to its plain bytes"));
        const PdfDocument document = PdfDocument::fromSource(source);
        (void)document.pageSizes(); // what the view lays its pages out by
        const int pages = std::min(document.pageCount(), kPagesRead);
        for (int page = 0; page < pages; ++page) {
            try {
                (void)document.pageText(page);
            } catch (const PdfError &) {
                // a damaged page leaves the others readable
            }
        }
    } catch (const PdfError &) {
        // not a document MuPDF can open: refused with a message
    }
    return 0;
}
