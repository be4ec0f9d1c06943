/*
 * Reads standards from the catalogue connection the provider holds. bookRecord runs one joined
 * query for a single key, adding the category name from booktypedict, and copies the row into a
 * BookRecord. standardNumbers reads the whole books table into slim records used to work out
 * replacements. Both look columns up by name, so the tables may carry more or fewer columns than
 * the record.
 */
#include "catalogue/BookProvider.h"

#include "catalogue/Database.h"
#include "platform/Assertion.h"

std::unique_ptr<BookRecord> BookProvider::bookRecord(qint32 id)
{
    PELK_ASSERT(m_db != nullptr);
    // The key is an integer written in decimal: no user text reaches the SQL.
    const std::unique_ptr<QueryResult> table =
        m_db->query(QStringLiteral("select a.*,b.name as TypeName from books a left join "
                                   "booktypedict b on a.typeid=b.id where a.id=") +
                    QString::number(id));
    // No row for the key yields null rather than an empty record. Because of the left join, a book
    // whose typeid has no category still returns a row.
    if (table->rowCount() == 0)
        return nullptr;

    // "a.*" selects whatever columns books has; one that is missing reads as
    // empty rather than failing the whole record.
    const auto integer = [&table](const char *column) {
        const int index = table->fieldIndex(QLatin1String(column));
        return index < 0 ? 0 : table->integer(index);
    };
    const auto text = [&table](const char *column) {
        const int index = table->fieldIndex(QLatin1String(column));
        return index < 0 ? QString() : table->string(index);
    };
    return std::make_unique<BookRecord>(BookRecord{
        .ID = id,
        .Name = text("Name"),
        .TypeID = integer("TypeID"),
        .TypeName = text("TypeName"),
        .Num = text("Num"),
        .BakNum = text("BakNum"),
        .AltNum = text("AltNum"),
        .ApproveDept = text("ApproveDept"),
        .ChiefDept = text("ChiefDept"),
        .ApproveDate = text("ApproveDate"),
        .StartDate = text("StartDate"),
        .ChiefUnit = text("ChiefUnit"),
        .PartUnit = text("PartUnit"),
        .Drafters = text("Drafters"),
        .Path = text("Path"),
        .DataID = integer("DataID"),
    });
}

QList<BookRecord> BookProvider::standardNumbers()
{
    PELK_ASSERT(m_db != nullptr);
    // "*": a catalogue without an AltNum column replaces nothing.
    const std::unique_ptr<QueryResult> table = m_db->query(QStringLiteral("select * from books"));
    const int id = table->fieldIndex(QStringLiteral("ID"));
    const int name = table->fieldIndex(QStringLiteral("Name"));
    const int num = table->fieldIndex(QStringLiteral("Num"));
    const int altNum = table->fieldIndex(QStringLiteral("AltNum"));
    const int startDate = table->fieldIndex(QStringLiteral("StartDate"));
    QList<BookRecord> books;
    // ID, Num and AltNum are required, and without any of them the list is empty. A missing Name
    // or StartDate column only leaves that field empty in every record.
    if (id < 0 || num < 0 || altNum < 0)
        return books;
    books.reserve(table->rowCount());
    // Rows are walked with the cursor rather than by index; rowCount above only sizes the
    // reservation.
    for (; !table->atEnd(); table->next())
        books.append(BookRecord{.ID = table->integer(id),
                                .Name = name < 0 ? QString() : table->string(name),
                                .Num = table->string(num),
                                .AltNum = table->string(altNum),
                                .StartDate = startDate < 0 ? QString() : table->string(startDate)});
    return books;
}
