// pelk-sample-library: typesets the sample library's standards from their
// sources and writes the manifest that `pelk-tool pack` turns into an
// installation.
//
//   pelk-sample-library LIBRARY.json OUTDIR
//
// LIBRARY.json is the manifest of `pelk-tool pack` with three additions:
// each standard names its text source ("Text", relative to LIBRARY.json)
// and the texts of its title pages ("Kind", "EnglishName"); and a tree node
// may name a standard ("Book": its ID) and optionally one of its chapters
// ("Chapter": "4") or ask for a child node per chapter ("Chapters": true),
// whose pages are known only after typesetting. OUTDIR receives pdf/*.pdf,
// default.pdf, picture.bmp, manifest.json, items.json (the numbered
// items each standard printed, their pages, which clauses are mandatory),
// refs.json, citations.json (the other standards cited) and tables.json (the
// tables printed, their cells).
#include "SamplePicture.h"
#include "StandardBook.h"
#include "StandardText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace
{

const char defaultFont[] = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// Tree images of the reader's image list.
const int folderImage = 0;
const int standardImage = 2;
const int chapterImage = 3;

struct TypesetBook {
    QJsonObject record; // the catalogue fields
    TypesetResult pages;
};

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

QString registerFont(const QString &path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty())
        fail(QStringLiteral("cannot load the font %1 (Debian package fonts-wqy-zenhei)").arg(path));
    return families.first();
}

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(path));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        fail(
            QStringLiteral("%1: %2 at offset %3").arg(path, error.errorString()).arg(error.offset));
    return document.object();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("cannot write %1").arg(path));
}

StandardTitle titleOf(const QJsonObject &standard)
{
    const auto text = [&standard](const char *key) { return standard.value(key).toString(); };
    return {text("Kind"),        text("Name"),     text("EnglishName"), text("Num"),
            text("BakNum"),      text("AltNum"),   text("ApproveDept"), text("ChiefDept"),
            text("ApproveDate"), text("StartDate")};
}

// "\books\GB59001-2021.pdf" → "GB59001-2021.pdf"
QString fileNameOf(const QString &storedPath)
{
    return storedPath.section(QLatin1Char('\\'), -1);
}

TypesetBook typesetBook(const QJsonObject &standard, const QDir &sourceDir, const QDir &outDir,
                        const QString &fontFamily)
{
    const int id = standard.value("ID").toInt();
    const QString source = sourceDir.filePath(standard.value("Text").toString());
    const StandardText text = readStandardText(source, unsigned(id));
    const QString pdf = QStringLiteral("pdf/") + fileNameOf(standard.value("Path").toString());

    TypesetBook book;
    book.pages = typesetStandard(titleOf(standard), text, fontFamily, outDir.filePath(pdf));
    book.record = standard;
    for (const char *templateOnly : {"Text", "Kind", "EnglishName"})
        book.record.remove(templateOnly);
    book.record.insert("Pdf", pdf);
    std::printf("%s: %d pages\n", qPrintable(standard.value("Num").toString()),
                book.pages.pageCount);
    return book;
}

QJsonObject bookNode(const QString &name, int bookId, int first, int last, int image)
{
    return QJsonObject{{"Name", name},  {"BookID", bookId}, {"PgBegin", first},
                       {"PgEnd", last}, {"ImageID", image}, {"TreeNodeTypeID", 1}};
}

const ChapterPages &chapterOf(const TypesetBook &book, const QString &key)
{
    for (const ChapterPages &chapter : book.pages.chapters)
        if (chapter.key == key)
            return chapter;
    fail(QStringLiteral("standard %1 has no chapter %2")
             .arg(book.record.value("Num").toString(), key));
}

QJsonArray expandNodes(const QJsonArray &nodes, const std::map<int, TypesetBook> &books);

QJsonObject expandNode(const QJsonObject &node, const std::map<int, TypesetBook> &books)
{
    if (!node.contains("Book")) {
        return QJsonObject{{"Name", node.value("Name")},
                           {"ImageID", folderImage},
                           {"TreeNodeTypeID", 0},
                           {"Nodes", expandNodes(node.value("Nodes").toArray(), books)}};
    }
    const int id = node.value("Book").toInt();
    const auto found = books.find(id);
    if (found == books.end())
        fail(QStringLiteral("a tree node names standard %1, which is not in the library").arg(id));
    const TypesetBook &book = found->second;
    const QString number = book.record.value("Num").toString();

    if (node.contains("Chapter")) {
        const ChapterPages &chapter = chapterOf(book, node.value("Chapter").toString());
        const QString name = node.value("Name").toString(number + QLatin1Char(' ') + chapter.title);
        return bookNode(name, id, chapter.firstPage, chapter.lastPage, chapterImage);
    }
    QJsonObject standard =
        bookNode(number + QLatin1Char(' ') + book.record.value("Name").toString(), id, 1,
                 book.pages.pageCount, standardImage);
    if (node.value("Chapters").toBool()) {
        QJsonArray chapters;
        for (const ChapterPages &chapter : book.pages.chapters)
            chapters.append(
                bookNode(chapter.title, id, chapter.firstPage, chapter.lastPage, chapterImage));
        standard.insert("Nodes", chapters);
    }
    return standard;
}

QJsonArray expandNodes(const QJsonArray &nodes, const std::map<int, TypesetBook> &books)
{
    QJsonArray expanded;
    for (const QJsonValue &node : nodes)
        expanded.append(expandNode(node.toObject(), books));
    return expanded;
}

// The numbered items each standard printed, by its number, for the tests
// of the reader's clause index: {"GB 59001-2021": [["4.1.3", 14, false,
// true], ...]}: label, page, in the commentary, a mandatory clause.
QJsonObject printedItems(const std::map<int, TypesetBook> &books)
{
    QJsonObject all;
    for (const auto &[id, book] : books) {
        QJsonArray items;
        for (const PrintedItem &item : book.pages.items)
            items.append(QJsonArray{item.label, item.page, item.commentary, item.mandatory});
        all.insert(book.record.value("Num").toString(), items);
    }
    return all;
}

// The references each standard's text makes to its items, where they were
// printed, for the tests of pelk-tool refs and the reader's links:
// {"GB 59001-2021": [[13, "表3.2.3", "表 3.2.3", false], ...]}.
QJsonObject printedReferences(const std::map<int, TypesetBook> &books)
{
    QJsonObject all;
    for (const auto &[id, book] : books) {
        QJsonArray references;
        for (const PrintedReference &reference : book.pages.references)
            references.append(
                QJsonArray{reference.page, reference.text, reference.target, reference.split});
        all.insert(book.record.value("Num").toString(), references);
    }
    return all;
}

// The other standards each standard's text cites, where it printed them:
// {"JGJ 982-2020": [[12, "JGJ 983"], [12, "JGJ 983-2012"], ...]}.
QJsonObject printedCitations(const std::map<int, TypesetBook> &books)
{
    QJsonObject all;
    for (const auto &[id, book] : books) {
        QJsonArray citations;
        for (const PrintedCitation &citation : book.pages.citations)
            citations.append(QJsonArray{citation.page, citation.number});
        all.insert(book.record.value("Num").toString(), citations);
    }
    return all;
}

// The tables each standard printed, for the tests of copying a table:
// {"GB 59001-2021": [{"label": "表 3.2.3", "title": "表 3.2.3 ……", "page": 14,
// "continuedPages": 0, "rows": [["环境类别", "条件"], ...]}, ...]}.
QJsonObject printedTables(const std::map<int, TypesetBook> &books)
{
    QJsonObject all;
    for (const auto &[id, book] : books) {
        QJsonArray tables;
        for (const PrintedTable &table : book.pages.tables) {
            QJsonArray rows;
            for (const QStringList &row : table.rows)
                rows.append(QJsonArray::fromStringList(row));
            tables.append(QJsonObject{{"label", table.label},
                                      {"title", table.title},
                                      {"page", table.page},
                                      {"continuedPages", table.continuedPages},
                                      {"rows", rows}});
        }
        all.insert(book.record.value("Num").toString(), tables);
    }
    return all;
}

void build(const QString &libraryPath, const QString &outPath, const QString &fontPath)
{
    const QString fontFamily = registerFont(fontPath);
    const QJsonObject library = readJson(libraryPath);
    const QDir sourceDir = QFileInfo(libraryPath).absoluteDir();
    QDir outDir(outPath);
    if (!outDir.mkpath(QStringLiteral("pdf")))
        fail(QStringLiteral("cannot create %1/pdf").arg(outPath));

    std::map<int, TypesetBook> books;
    QJsonArray records;
    for (const QJsonValue &standard : library.value("Books").toArray()) {
        TypesetBook book = typesetBook(standard.toObject(), sourceDir, outDir, fontFamily);
        records.append(book.record);
        books.emplace(book.record.value("ID").toInt(), std::move(book));
    }

    QJsonArray trees;
    for (const QJsonValue &value : library.value("Trees").toArray()) {
        QJsonObject tree = value.toObject();
        tree.insert("Nodes", expandNodes(tree.value("Nodes").toArray(), books));
        trees.append(tree);
    }

    typesetMissingDocument(fontFamily, outDir.filePath(QStringLiteral("default.pdf")));
    const QStringList branding = library.value("Branding").toVariant().toStringList();
    const QImage picture = drawStartPicture(fontFamily, branding.value(0).trimmed(),
                                            QStringLiteral("示例标准库 · 仅供演示"));
    if (!picture.save(outDir.filePath(QStringLiteral("picture.bmp")), "BMP"))
        fail(QStringLiteral("cannot write %1/picture.bmp").arg(outPath));

    writeFile(outDir.filePath(QStringLiteral("items.json")),
              QJsonDocument(printedItems(books)).toJson(QJsonDocument::Indented));

    writeFile(outDir.filePath(QStringLiteral("refs.json")),
              QJsonDocument(printedReferences(books)).toJson(QJsonDocument::Indented));
    writeFile(outDir.filePath(QStringLiteral("citations.json")),
              QJsonDocument(printedCitations(books)).toJson(QJsonDocument::Indented));
    writeFile(outDir.filePath(QStringLiteral("tables.json")),
              QJsonDocument(printedTables(books)).toJson(QJsonDocument::Indented));

    QJsonObject manifest = library;
    manifest.insert("Books", records);
    manifest.insert("Trees", trees);
    manifest.insert("Picture", QStringLiteral("picture.bmp"));
    manifest.insert("Default", QStringLiteral("default.pdf"));
    writeFile(outDir.filePath(QStringLiteral("manifest.json")),
              QJsonDocument(manifest).toJson(QJsonDocument::Indented));
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments().mid(1);
    if (args.size() < 2 || args.size() > 3) {
        std::fputs("usage: pelk-sample-library LIBRARY.json OUTDIR [FONT]\n", stderr);
        return 1;
    }
    try {
        build(args.at(0), args.at(1), args.value(2, QString::fromLatin1(defaultFont)));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "pelk-sample-library: %s\n", error.what());
        return 1;
    }
    return 0;
}
