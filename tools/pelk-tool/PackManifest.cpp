/*
 * Reads the pack manifest JSON into a PackManifest, checking it item by item. ManifestReader
 * parses the file and wraps the top object in Fields. It then reads the top-level settings, then
 * all categories, all books and all trees, in that order, so every book's TypeID is checked
 * against the complete category set and every node's BookID against the complete book set. Fields
 * keeps one object's keys lowercased, refuses unknown or repeated keys and throws ToolError
 * prefixed with a description of the item. storedDocumentPath turns a book's Path into the
 * backslash form that is stored.
 */
#include "PackManifest.h"

#include "ToolContext.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <optional>

namespace
{

// The fields of one JSON object of the manifest, looked up without regard
// to case. An unknown key is an error, so that a misspelt field is not
// silently left out of the catalogue.
class Fields
{
public:
    // Keys are compared lowercased with the known list, so "pagesize" matches "PageSize". Two keys
    // that differ only in case, such as "Name" and "name", count as one field given twice. Only
    // the lowercased key is stored, and every getter lowercases its argument again before looking
    // it up.
    Fields(const QJsonValue &value, QString where, const QStringList &known)
        : m_where(std::move(where))
    {
        if (!value.isObject())
            fail(QStringLiteral("is not a JSON object"));
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString key = it.key().toLower();
            bool isKnown = false;
            for (const QString &name : known)
                isKnown = isKnown || name.toLower() == key;
            if (!isKnown)
                fail(QStringLiteral("unknown field \"%1\"").arg(it.key()));
            if (m_values.contains(key))
                fail(QStringLiteral("field \"%1\" given twice").arg(it.key()));
            m_values.insert(key, it.value());
        }
    }

    const QString &where() const { return m_where; }
    void setWhere(const QString &where) { m_where = where; }
    bool has(const QString &key) const { return m_values.contains(key.toLower()); }

    // The prefix is the current description. Once setWhere has run for a book, a message reads
    // like "book ID 7: ID must be above 0".
    [[noreturn]] void fail(const QString &message) const
    {
        throw ToolError(QStringLiteral("%1: %2").arg(m_where, message));
    }

    // An absent key returns the fallback when one is given. Otherwise an absent key fails, and any
    // present value that is not a string fails even when a fallback exists, JSON null included.
    QString text(const QString &key, std::optional<QString> fallback = std::nullopt) const
    {
        const QJsonValue value = m_values.value(key.toLower(), QJsonValue::Undefined);
        if (value.isUndefined() && fallback)
            return *fallback;
        if (!value.isString())
            fail(QStringLiteral("\"%1\" must be a text").arg(key));
        return value.toString();
    }

    int integer(const QString &key, std::optional<int> fallback = std::nullopt) const
    {
        const QJsonValue value = m_values.value(key.toLower(), QJsonValue::Undefined);
        if (value.isUndefined() && fallback)
            return *fallback;
        const double number = value.toDouble(0.5);
        if (!value.isDouble() || number != double(int(number)))
            fail(QStringLiteral("\"%1\" must be a whole number").arg(key));
        return int(number);
    }

    // An absent list is empty, so a manifest without Categories or Trees is accepted. Only the
    // emptiness of Books is checked later in read().
    QJsonArray array(const QString &key) const
    {
        const QJsonValue value = m_values.value(key.toLower(), QJsonValue::Undefined);
        if (value.isUndefined())
            return {};
        if (!value.isArray())
            fail(QStringLiteral("\"%1\" must be a list").arg(key));
        return value.toArray();
    }

private:
    QString m_where;
    QHash<QString, QJsonValue> m_values;
};

class ManifestReader
{
public:
    // m_dir is the manifest's absolute directory, which file() resolves relative names against.
    explicit ManifestReader(const QString &path)
        : m_path(path), m_dir(QFileInfo(path).absoluteDir())
    {
    }

    PackManifest read()
    {
        const Fields top(parse(), m_path,
                         {"Branding", "PageSize", "Picture", "Default", "Splash", "Help",
                          "Categories", "Books", "Trees"});
        readTop(top);
        for (const QJsonValue &value : top.array(QStringLiteral("Categories")))
            readCategory(value);
        for (const QJsonValue &value : top.array(QStringLiteral("Books")))
            readBook(value);
        for (const QJsonValue &value : top.array(QStringLiteral("Trees")))
            readTree(value);
        // This check runs after every list has been read, so an item error in an earlier list is
        // reported first.
        if (m_manifest.books.isEmpty())
            top.fail(QStringLiteral("no books"));
        return m_manifest;
    }

private:
    // Errors name the manifest path, and for malformed JSON also the byte offset given by the
    // parser. A top-level array or scalar is refused.
    QJsonValue parse() const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            throw ToolError(
                QStringLiteral("cannot read manifest %1: %2").arg(m_path, file.errorString()));
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError)
            throw ToolError(QStringLiteral("%1: malformed JSON at offset %2: %3")
                                .arg(m_path)
                                .arg(error.offset)
                                .arg(error.errorString()));
        if (!document.isObject())
            throw ToolError(QStringLiteral("%1: the manifest must be a JSON object").arg(m_path));
        return document.object();
    }

    // An absent key gives an empty string, which callers treat as "none". A present but empty name
    // fails. A relative name is resolved against the manifest's directory and cleaned: "../x.pdf"
    // beside /p/m.json becomes /x.pdf.
    QString file(const Fields &fields, const QString &key) const
    {
        if (!fields.has(key))
            return {};
        const QString name = fields.text(key);
        if (name.isEmpty())
            fields.fail(QStringLiteral("\"%1\" is empty").arg(key));
        return QDir::cleanPath(m_dir.absoluteFilePath(name));
    }

    void readTop(const Fields &top)
    {
        // Every Branding entry must be a string, and entries are kept in manifest order.
        for (const QJsonValue &item : top.array(QStringLiteral("Branding"))) {
            if (!item.isString())
                top.fail(QStringLiteral("every branding item must be a text"));
            m_manifest.branding.append(item.toString());
        }
        // Powers of two from 512 to 32768: the page sizes the old engine reads.
        const int pageSize = top.integer(QStringLiteral("PageSize"), 1024);
        // n & (n - 1) is zero only for a power of two. 4096 & 4095 is 0 and passes, while 3000 &
        // 2999 is non-zero and fails.
        if (pageSize < 512 || pageSize > 32768 || (pageSize & (pageSize - 1)) != 0)
            top.fail(QStringLiteral("page size %1 is not a power of two from 512 to 32768")
                         .arg(pageSize));
        m_manifest.pageSize = pageSize;
        m_manifest.pictureFile = file(top, QStringLiteral("Picture"));
        m_manifest.defaultFile = file(top, QStringLiteral("Default"));
        m_manifest.splashDir = file(top, QStringLiteral("Splash"));
        m_manifest.helpFile = file(top, QStringLiteral("Help"));
    }

    void readCategory(const QJsonValue &value)
    {
        // Until read, an item is named by its position, the count so far plus one, so the third
        // entry is "category 3". Both id and name are required, and ids must be unique among
        // categories.
        const Fields fields(value,
                            QStringLiteral("category %1").arg(m_manifest.categories.size() + 1),
                            {"id", "name"});
        const PackCategory category{.id = fields.integer(QStringLiteral("id")),
                                    .name = fields.text(QStringLiteral("name"))};
        if (m_categoryIds.contains(category.id))
            fields.fail(QStringLiteral("duplicate category id %1").arg(category.id));
        m_categoryIds.insert(category.id);
        m_manifest.categories.append(category);
    }

    void readBook(const QJsonValue &value)
    {
        // Errors first name the book by its position. Once ID has been read, setWhere switches
        // them to "book ID n", so a missing ID is still reported by position.
        Fields fields(value, QStringLiteral("book %1 of the list").arg(m_manifest.books.size() + 1),
                      {"ID", "Name", "TypeID", "Num", "BakNum", "AltNum", "ApproveDept",
                       "ChiefDept", "ApproveDate", "StartDate", "ChiefUnit", "PartUnit", "Drafters",
                       "Path", "DataID", "Pdf"});
        // Every optional text field of the record defaults to an empty string.
        const auto text = [&fields](const char *key) {
            return fields.text(QString::fromLatin1(key), QString());
        };
        PackBook book;
        BookRecord &record = book.record;
        record.ID = fields.integer(QStringLiteral("ID"));
        fields.setWhere(QStringLiteral("book ID %1").arg(record.ID));
        if (record.ID <= 0)
            fields.fail(QStringLiteral("ID must be above 0"));
        if (m_bookIds.contains(record.ID))
            fields.fail(QStringLiteral("duplicate book ID %1").arg(record.ID));
        record.Name = fields.text(QStringLiteral("Name"));
        record.TypeID = fields.integer(QStringLiteral("TypeID"));
        if (!m_categoryIds.contains(record.TypeID))
            fields.fail(QStringLiteral("TypeID %1 names no category").arg(record.TypeID));
        // DataID defaults to the book's own ID.
        record.DataID = fields.integer(QStringLiteral("DataID"), record.ID);
        record.Num = text("Num");
        record.BakNum = text("BakNum");
        record.AltNum = text("AltNum");
        record.ApproveDept = text("ApproveDept");
        record.ChiefDept = text("ChiefDept");
        record.ApproveDate = text("ApproveDate");
        record.StartDate = text("StartDate");
        record.ChiefUnit = text("ChiefUnit");
        record.PartUnit = text("PartUnit");
        record.Drafters = text("Drafters");
        // Path is required. The stored form is empty exactly when storedDocumentPath refuses the
        // path, and the message then quotes the path as written in the manifest.
        record.Path = storedDocumentPath(fields.text(QStringLiteral("Path")));
        if (record.Path.isEmpty())
            fields.fail(QStringLiteral("Path \"%1\" is not a relative path under data")
                            .arg(fields.text(QStringLiteral("Path"))));
        // File names on the target systems ignore case; data\default is the
        // fallback document and data\data.dat the catalogue.
        const QString pathKey = record.Path.toLower();
        // Checked on the lowercased form, so "\DEFAULT" and "\Data.dat" are refused too.
        if (pathKey == QLatin1String("\\default") || pathKey == QLatin1String("\\data.dat"))
            fields.fail(QStringLiteral("Path %1 is reserved").arg(record.Path));
        // m_paths holds lowercased paths, so "\A.pdf" and "\a.pdf" on two books clash.
        if (m_paths.contains(pathKey))
            fields.fail(QStringLiteral("Path %1 is used by another book").arg(record.Path));
        // Pdf is required for every book and is resolved like the other file names.
        book.pdfFile = file(fields, QStringLiteral("Pdf"));
        if (book.pdfFile.isEmpty())
            fields.fail(QStringLiteral("no \"Pdf\" file"));

        m_bookIds.insert(record.ID);
        m_paths.insert(pathKey);
        m_manifest.books.append(book);
    }

    void readTree(const QJsonValue &value)
    {
        // Tree IDs must be unique. The tree is appended before its nodes, and its top-level nodes
        // get ParentID 0.
        const Fields fields(value, QStringLiteral("tree %1").arg(m_manifest.trees.size() + 1),
                            {"ID", "Name", "Nodes"});
        const TreeRecord tree{.ID = fields.integer(QStringLiteral("ID")),
                              .Name = fields.text(QStringLiteral("Name"))};
        if (m_treeIds.contains(tree.ID))
            fields.fail(QStringLiteral("duplicate tree ID %1").arg(tree.ID));
        m_treeIds.insert(tree.ID);
        m_manifest.trees.append(tree);
        for (const QJsonValue &node : fields.array(QStringLiteral("Nodes")))
            readNode(node, tree.ID, 0, QStringLiteral("tree %1").arg(tree.ID));
    }

    void readNode(const QJsonValue &value, int treeId, int parentId, const QString &parentWhere)
    {
        // Node IDs come from the running count over all trees in document order, parent before
        // children. Nodes A{B}, C get A=1, B=2, C=3, and B's ParentID is 1. Name is read inside
        // setWhere, so a missing Name is reported under the positional description.
        Fields fields(
            value, QStringLiteral("%1, node %2").arg(parentWhere).arg(m_manifest.nodes.size() + 1),
            {"Name", "BookID", "PgBegin", "PgEnd", "ImageID", "TreeNodeTypeID", "Nodes"});
        fields.setWhere(QStringLiteral("%1, node \"%2\"")
                            .arg(parentWhere, fields.text(QStringLiteral("Name"))));
        PackNode node;
        node.where = fields.where();
        TreeNodeRecord &record = node.record;
        record.ID = int(m_manifest.nodes.size()) + 1;
        record.TreeID = treeId;
        record.ParentID = parentId;
        record.Name = fields.text(QStringLiteral("Name"));
        record.BookID = fields.integer(QStringLiteral("BookID"), 0);
        // A BookID that is absent, zero or negative makes a folder and is not checked against the
        // books. A book node defaults to PgBegin 1, ImageID 2 and type Book; a folder defaults to
        // 0, 0 and Folder.
        const bool opensBook = record.BookID > 0;
        if (opensBook && !m_bookIds.contains(record.BookID))
            fields.fail(QStringLiteral("BookID %1 names no book").arg(record.BookID));
        // PgEnd 0 stands for the book's last page, filled in once it is known.
        record.PgBegin = fields.integer(QStringLiteral("PgBegin"), opensBook ? 1 : 0);
        record.PgEnd = fields.integer(QStringLiteral("PgEnd"), 0);
        record.ImageID = fields.integer(QStringLiteral("ImageID"), opensBook ? 2 : 0);
        record.TreeNodeTypeID =
            NodeType(fields.integer(QStringLiteral("TreeNodeTypeID"),
                                    opensBook ? qint32(NodeType::Book) : qint32(NodeType::Folder)));
        m_manifest.nodes.append(node);
        // Children are read after their parent is appended, so their IDs follow the parent's.
        // Their error descriptions extend the parent's.
        for (const QJsonValue &child : fields.array(QStringLiteral("Nodes")))
            readNode(child, treeId, record.ID, node.where);
    }

    QString m_path;
    QDir m_dir;
    PackManifest m_manifest;
    // These ID sets and m_paths exist only to detect duplicates and to check references between
    // lists.
    QSet<int> m_categoryIds, m_bookIds, m_treeIds;
    QSet<QString> m_paths;
};

} // namespace

// "books/a.pdf" becomes "books\a.pdf" and then "\books\a.pdf", which splits into "books" and
// "a.pdf" and passes. "\\x", a trailing backslash and "" all leave an empty part and return empty.
// "C:/x" fails on the colon, and any control character below 32 also fails.
QString storedDocumentPath(const QString &path)
{
    QString stored = path;
    stored.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (!stored.startsWith(QLatin1Char('\\')))
        stored.prepend(QLatin1Char('\\'));
    const QStringList parts = stored.mid(1).split(QLatin1Char('\\'));
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") ||
            part.contains(QLatin1Char(':')))
            return {};
        for (QChar c : part)
            if (c.unicode() < 32)
                return {};
    }
    return stored;
}

PackManifest readPackManifest(const QString &path)
{
    return ManifestReader(path).read();
}
