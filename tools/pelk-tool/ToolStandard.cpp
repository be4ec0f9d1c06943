/*
 * Loads one standard of an installation the way the reader opens it. It finds the catalogue record
 * by number, locates and deciphers the document, reads each page's text and builds the clause
 * index. The catalogue is opened only for the lookup and is closed before the document is read.
 * Database and document failures leave as ToolError naming the standard or file.
 */
#include "ToolStandard.h"
#include "ToolCatalogue.h"

#include "catalogue/BookProvider.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Database.h"
#include "crypto/DocumentFile.h"
#include "pdf/PdfDocument.h"
#include "platform/Paths.h"

#include <QDir>

namespace
{

QString comparableNumber(const QString &number)
{
    // NFKC folds compatibility forms such as full-width letters and digits into plain ones. The
    // text is then upper-cased and every blank is dropped, so "gb 59001-2021" and "GB59001-2021"
    // compare equal.
    QString compact = number.normalized(QString::NormalizationForm_KC).toUpper();
    compact.removeIf([](QChar c) { return c.isSpace(); });
    return compact;
}

BookRecord findBook(BookProvider &books, const QString &installation, const QString &number)
{
    const QString wanted = comparableNumber(number);
    for (const BookRecord &standard : books.standardNumbers()) {
        // An empty wanted number matches nothing. When a number matches but its full record is
        // missing, that entry is skipped and the search goes on.
        if (comparableNumber(standard.Num) != wanted || wanted.isEmpty())
            continue;
        if (const std::unique_ptr<BookRecord> record = books.bookRecord(standard.ID))
            return *record;
    }
    throw ToolError(QStringLiteral("the catalogue of %1 holds no standard numbered %2")
                        .arg(installation, number));
}

// Where the reader finds the document: under the data folder, in the
// letter case the catalogue gives or, for files copied from Windows, another.
QString documentFileOf(const QString &installation, const BookRecord &book)
{
    const QString dataDir = QDir(installation).filePath(QStringLiteral("data"));
    const std::optional<QString> path = resolveStoredPath(dataDir, book.Path);
    if (!path)
        throw ToolError(QStringLiteral("%1: the document path %2 leads outside the data folder")
                            .arg(book.Num, book.Path));
    // The letter case the catalogue gives is tried first; the folder is searched ignoring case
    // only when that misses.
    if (QFileInfo::exists(*path))
        return *path;
    if (const std::optional<QString> other = findFileIgnoringCase(dataDir, *path))
        return *other;
    throw ToolError(QStringLiteral("%1: no document file %2").arg(book.Num, *path));
}

// Every page's text with its printed lines; a page whose text cannot be
// read has none, as in the reader.
QList<ClausePage> readPages(const PdfDocument &document)
{
    QList<ClausePage> pages;
    for (int page = 0; page < document.pageCount(); ++page) {
        try {
            pages.append(clausePageOf(document.textPage(page)));
        } catch (const PdfError &) {
            // An unreadable page keeps its place with empty text, so list positions still match
            // the document's page order.
            pages.append(ClausePage{QString(), {0}, {0}, {}});
        }
    }
    return pages;
}

} // namespace

LoadedStandard loadStandard(const ToolContext &context, const QString &installation,
                            const QString &number)
{
    LoadedStandard standard;
    {
        // This inner scope ends before the document is opened, so the catalogue is released first.
        const std::unique_ptr<Catalogue> catalogue = openCatalogue(context, installation);
        try {
            standard.book = findBook(*catalogue->bookProvider(), installation, number);
            standard.numbers = catalogue->bookProvider()->standardNumbers();
        } catch (const DatabaseError &error) {
            throw catalogueError(error);
        }
    }
    const QString file = documentFileOf(installation, standard.book);
    try {
        const PdfDocument document =
            PdfDocument::fromSource(openEncipheredDocument(file, context.keys().documentKey));
        standard.pages = readPages(document);
    } catch (const std::runtime_error &error) { // the source's and MuPDF's failures
        throw ToolError(QStringLiteral("%1: cannot read %2: %3")
                            .arg(standard.book.Num, file, QString::fromUtf8(error.what())));
    }
    standard.index = ClauseIndex::build(standard.pages);
    return standard;
}
