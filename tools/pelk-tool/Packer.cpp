/*
 * Builds an installation directory from a pack manifest. packInstallation first reads and checks
 * every input through readInputs, so bad input fails before anything is written. It then writes
 * the enciphered documents, the encrypted catalogue, the enciphered branding, the settings and the
 * optional splash and help into a Staging directory beside OUTDIR. Staging::install then moves
 * those entries into OUTDIR. The staging directory is removed on any exit unless install renamed
 * it into place. Counts of books, nodes and pages are returned.
 */
#include "Packer.h"

#include "BrandingWriter.h"
#include "PackCatalogue.h"
#include "PackManifest.h"
#include "crypto/FileCipher.h"
#include "pdf/PdfDocument.h"
#include "platform/Paths.h"
#include "storage/PageCodec.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace
{

// Turns FileCipherError into ToolError, so callers handle a single error type.
QByteArray encipher(const QByteArray &plain, const DesKey &key)
{
    try {
        return encipherBytes(plain, key);
    } catch (const FileCipherError &error) {
        throw ToolError(QString::fromUtf8(error.what()));
    }
}

// `what` names the role of the file in every message. The error state is checked after readAll as
// well, because a read can fail after a successful open.
QByteArray readSource(const QString &file, const QString &what)
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        throw ToolError(
            QStringLiteral("%1: cannot read %2: %3").arg(what, file, source.errorString()));
    QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        throw ToolError(
            QStringLiteral("%1: cannot read %2: %3").arg(what, file, source.errorString()));
    return bytes;
}

// A document to be enciphered: refused before it is read when the file
// cipher cannot take it whole.
QByteArray readDocument(const QString &file, const QString &what)
{
    // The size comes from file metadata, so an oversized PDF is refused without being loaded. A
    // missing file reports size 0 here and is then reported by readSource.
    const qint64 size = QFileInfo(file).size();
    if (size > kFileCipherMaxSize)
        throw ToolError(QStringLiteral("%1: %2 is too large: %3 bytes, the file cipher takes at "
                                       "most %4")
                            .arg(what, file)
                            .arg(size)
                            .arg(kFileCipherMaxSize));
    return readSource(file, what);
}

// The text of every page, page 1 first; the PDF must open with MuPDF, as
// the reader opens it.
QStringList pageTexts(const QByteArray &pdf, const QString &file, const QString &what)
{
    try {
        // PdfDocument pages are numbered from 0 here, so list index i holds page i + 1. A document
        // without pages is refused through the same PdfError path as an unreadable one.
        const PdfDocument document = PdfDocument::fromData(pdf);
        QStringList pages;
        for (int page = 0; page < document.pageCount(); ++page)
            pages.append(document.pageText(page));
        if (pages.isEmpty())
            throw PdfError("the document has no pages");
        return pages;
    } catch (const PdfError &error) {
        throw ToolError(QStringLiteral("%1: %2 is not a PDF that MuPDF can read: %3")
                            .arg(what, file, QString::fromUtf8(error.what())));
    }
}

// The start picture as a Windows bitmap file; PNG, JPEG and the like are
// converted.
QByteArray bitmapOf(const QString &file)
{
    const QByteArray bytes = readSource(file, QStringLiteral("picture"));
    QImage image;
    if (!image.loadFromData(bytes))
        throw ToolError(QStringLiteral("picture: %1 is not an image (BMP, PNG or JPEG)").arg(file));
    // A file that Qt can decode and that starts with the BMP signature is kept byte for byte. Any
    // other format is re-encoded as a 24-bit RGB BMP.
    if (bytes.startsWith("BM"))
        return bytes;
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    buffer.open(QIODevice::WriteOnly);
    if (!image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP"))
        throw ToolError(QStringLiteral("picture: cannot convert %1 to BMP").arg(file));
    return bitmap;
}

// Fills in the last page of nodes that leave it open, and checks that
// every node opens its book at pages the book has.
void checkNodePages(PackManifest &manifest, const QHash<int, QStringList> &pages)
{
    // Runs on the manifest's own nodes, after the page texts are known and before the catalogue is
    // written. Folder nodes are skipped. For a 40-page book, PgBegin 5 with PgEnd 0 becomes pages
    // 5 to 40, while PgBegin 0, PgEnd 41, or PgBegin 9 with PgEnd 8 fails.
    for (PackNode &node : manifest.nodes) {
        TreeNodeRecord &record = node.record;
        if (record.BookID <= 0)
            continue;
        const int count = int(pages.value(record.BookID).size());
        if (record.PgEnd == 0)
            record.PgEnd = count;
        if (record.PgBegin < 1 || record.PgBegin > record.PgEnd || record.PgEnd > count)
            throw ToolError(
                QStringLiteral("%1: pages %2 to %3 are not within the %4 pages of book %5")
                    .arg(node.where)
                    .arg(record.PgBegin)
                    .arg(record.PgEnd)
                    .arg(count)
                    .arg(record.BookID));
    }
}

// A directory beside OUTDIR in which the installation is built; removed
// with whatever it holds unless install() moved it into place.
class Staging
{
public:
    // The staging directory is hidden and sits in OUTDIR's parent, so install can move it by
    // renaming: /srv/kit gives /srv/.kit.pack-XXXXXX. m_dir's initializer uses m_target and
    // m_parent, which works only because they are declared before it. OUTDIR may already exist
    // only as a directory, and its parent must exist.
    explicit Staging(const QString &outDir)
        : m_target(QFileInfo(outDir).absoluteFilePath()),
          m_parent(QFileInfo(m_target).absolutePath()),
          m_dir(m_parent + QStringLiteral("/.") + QFileInfo(m_target).fileName() +
                QStringLiteral(".pack-XXXXXX"))
    {
        const QFileInfo target(m_target);
        if (target.exists() && !target.isDir())
            throw ToolError(QStringLiteral("%1 exists and is not a directory").arg(m_target));
        if (!QFileInfo(m_parent).isDir())
            throw ToolError(
                QStringLiteral("cannot create %1: %2 is not a directory").arg(m_target, m_parent));
        if (!m_dir.isValid())
            throw ToolError(
                QStringLiteral("cannot write into %1: %2").arg(m_parent, m_dir.errorString()));
    }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Creates missing parent directories first. A failed open, a short write or a failed flush
    // throws with the file's error text.
    void write(const QString &file, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush())
            throw ToolError(QStringLiteral("cannot write %1: %2").arg(file, out.errorString()));
    }

    // Copies every file under sourceDir, hidden ones included, recursively, keeping its layout
    // below `relative`. Each file is read whole.
    void copyTree(const QString &sourceDir, const QString &relative) const
    {
        const QDir source(sourceDir);
        QDirIterator files(sourceDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            write(path(relative + QLatin1Char('/') + source.relativeFilePath(file)),
                  readSource(file, QStringLiteral("splash")));
        }
    }

    // Moves the built entries into OUTDIR: the whole staging directory when
    // OUTDIR does not exist yet, else entry by entry, putting back what was
    // there when a move fails.
    void install(const QStringList &entries)
    {
        // A new OUTDIR is the staging directory itself, renamed after its permissions are set to
        // owner rwx and group and other read and execute. Auto-removal is turned off only after
        // the rename succeeds, so the destructor does not delete the installed tree.
        if (!QFileInfo::exists(m_target)) {
            QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadGroup |
                                                    QFile::ExeGroup | QFile::ReadOther |
                                                    QFile::ExeOther);
            if (!QDir().rename(m_dir.path(), m_target))
                throw ToolError(
                    QStringLiteral("cannot move the new installation to %1").arg(m_target));
            m_dir.setAutoRemove(false);
            return;
        }
        // Entries being replaced are moved into this sibling backup. As a QTemporaryDir it is
        // deleted when install returns, which discards the replaced entries after success. On
        // failure, the entries already moved in go back to staging first, then the replaced ones
        // are restored, and rename failures during this rollback are ignored. Entries of OUTDIR
        // not in the list are left alone.
        QTemporaryDir backup(m_parent + QStringLiteral("/.") + QFileInfo(m_target).fileName() +
                             QStringLiteral(".old-XXXXXX"));
        if (!backup.isValid())
            throw ToolError(QStringLiteral("cannot write into %1").arg(m_parent));
        QStringList replaced, installed;
        try {
            for (const QString &entry : entries) {
                const QString target = m_target + QLatin1Char('/') + entry;
                if (QFileInfo::exists(target)) {
                    if (!QDir().rename(target, backup.filePath(entry)))
                        throw ToolError(QStringLiteral("cannot replace %1").arg(target));
                    replaced.append(entry);
                }
                if (!QDir().rename(path(entry), target))
                    throw ToolError(QStringLiteral("cannot move %1 into %2").arg(entry, m_target));
                installed.append(entry);
            }
        } catch (const ToolError &) {
            for (const QString &entry : installed)
                QDir().rename(m_target + QLatin1Char('/') + entry, path(entry));
            for (const QString &entry : replaced)
                QDir().rename(backup.filePath(entry), m_target + QLatin1Char('/') + entry);
            throw;
        }
    }

private:
    QString m_target;
    QString m_parent;
    QTemporaryDir m_dir;
};

// Everything the pack needs, read before the staging directory is created. pdfs and pages are
// keyed by book ID.
struct PackInput {
    PackManifest manifest;
    QByteArray settings;
    QByteArray branding;
    QByteArray picture;
    QByteArray defaultPdf;
    QHash<int, QByteArray> pdfs;
    QHash<int, QStringList> pages;
};

// Reads and checks every input before anything is written.
PackInput readInputs(const ToolContext &context, const QString &manifestFile)
{
    PackInput input;
    // Called only for its failure. The keys are used later in packInstallation.
    context.keys(); // a broken settings file fails here, before any work
    input.settings = readSource(context.confFile(), QStringLiteral("settings"));
    input.manifest = readPackManifest(manifestFile);
    const PackManifest &manifest = input.manifest;

    input.branding = brandingPlainText(manifest.branding);
    if (!manifest.pictureFile.isEmpty())
        input.picture = bitmapOf(manifest.pictureFile);
    for (const PackBook &book : manifest.books) {
        const qint32 id = book.record.ID;
        const QString what = QStringLiteral("book ID %1 (%2)").arg(id).arg(book.record.Name);
        const QByteArray pdf = readDocument(book.pdfFile, what);
        input.pages.insert(id, pageTexts(pdf, book.pdfFile, what));
        input.pdfs.insert(id, pdf);
    }
    if (!manifest.defaultFile.isEmpty()) {
        input.defaultPdf = readDocument(manifest.defaultFile, QStringLiteral("default document"));
        // The page texts of the default document are discarded. The call only makes sure MuPDF can
        // open it.
        pageTexts(input.defaultPdf, manifest.defaultFile, QStringLiteral("default document"));
    }
    // A splash directory is accepted only when it contains index.html as a file.
    if (!manifest.splashDir.isEmpty() &&
        !QFileInfo(manifest.splashDir + QStringLiteral("/index.html")).isFile())
        throw ToolError(QStringLiteral("splash: %1 has no index.html").arg(manifest.splashDir));
    if (!manifest.helpFile.isEmpty() && !QFileInfo(manifest.helpFile).isFile())
        throw ToolError(QStringLiteral("help: %1 does not exist").arg(manifest.helpFile));
    // Fills in the open PgEnd values of input.manifest's nodes, which the catalogue later stores.
    checkNodePages(input.manifest, input.pages);
    return input;
}

// The plain catalogue is written inside staging and encrypted into data/data.dat with the
// catalogue password. Only then is the plain file removed. On failure it stays in staging and goes
// when staging is removed.
void writeCatalogue(const Staging &staging, const PackInput &input, const QByteArray &password)
{
    const QString plain = staging.path(QStringLiteral("catalogue.plain"));
    writePlainCatalogue(plain, {input.manifest, input.pages, input.picture});
    QDir().mkpath(staging.path(QStringLiteral("data")));
    try {
        encryptCatalogueFile(plain, staging.path(QStringLiteral("data/data.dat")), password);
    } catch (const std::runtime_error &error) {
        throw ToolError(QStringLiteral("cannot encrypt the catalogue: %1")
                            .arg(QString::fromUtf8(error.what())));
    }
    QFile::remove(plain);
}

} // namespace

PackSummary packInstallation(const ToolContext &context, const QString &manifestFile,
                             const QString &outDir)
{
    const PackInput input = readInputs(context, manifestFile);
    const PackManifest &manifest = input.manifest;
    const InstallKeys &keys = context.keys();

    Staging staging(outDir);
    const QString dataDir = staging.path(QStringLiteral("data"));
    for (const PackBook &book : manifest.books) {
        const BookRecord &record = book.record;
        // A Path that resolveStoredPath returns no file for is reported as leading outside data.
        const std::optional<QString> file = resolveStoredPath(dataDir, record.Path);
        if (!file)
            throw ToolError(QStringLiteral("book ID %1: Path %2 leads outside data")
                                .arg(record.ID)
                                .arg(record.Path));
        // Each book's PDF is enciphered with the document key and written at its Path under data.
        staging.write(*file, encipher(input.pdfs.value(record.ID), keys.documentKey));
    }
    if (!input.defaultPdf.isEmpty())
        staging.write(staging.path(QStringLiteral("data/default")),
                      encipher(input.defaultPdf, keys.documentKey));
    writeCatalogue(staging, input, keys.cataloguePassword);

    // The branding text is enciphered with the same document key as the documents.
    staging.write(staging.path(QStringLiteral("fibr.dll")),
                  encipher(input.branding, keys.documentKey));
    staging.write(staging.path(QStringLiteral("pelk.conf")), input.settings);
    // Only the entries in this list are moved by install. data, fibr.dll and pelk.conf are always
    // present; splash and pelk.chm are added only when the manifest names them.
    QStringList entries{QStringLiteral("data"), QStringLiteral("fibr.dll"),
                        QStringLiteral("pelk.conf")};
    if (!manifest.splashDir.isEmpty()) {
        staging.copyTree(manifest.splashDir, QStringLiteral("splash"));
        entries.append(QStringLiteral("splash"));
    }
    if (!manifest.helpFile.isEmpty()) {
        staging.write(staging.path(QStringLiteral("pelk.chm")),
                      readSource(manifest.helpFile, QStringLiteral("help")));
        entries.append(QStringLiteral("pelk.chm"));
    }
    staging.install(entries);

    PackSummary summary;
    summary.books = int(manifest.books.size());
    summary.nodes = int(manifest.nodes.size());
    // The page total covers every book, summed from the texts read in readInputs.
    for (const QStringList &pages : input.pages)
        summary.pages += int(pages.size());
    return summary;
}
