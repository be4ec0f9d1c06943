#include "catalogue/BookProvider.h"

#include "platform/Assertion.h"
#include "catalogue/Database.h"

std::unique_ptr<BookRecord> BookProvider::GetBookData(qint32 id)
{
    PELK_ASSERT(db != nullptr);
    // The key is an integer written in decimal: no user text reaches the SQL.
    const std::unique_ptr<QueryResult> table =
        db->Query(QStringLiteral("select a.*,b.name as TypeName from books a left join "
                                 "booktypedict b on a.typeid=b.id where a.id=") +
                  QString::number(id));
    if (table->RowCount == 0)
        return nullptr;

    // "a.*" selects whatever columns books has; one that is missing reads as
    // empty rather than failing the whole record.
    const auto integer = [&table](const char *column) {
        const int index = table->FieldIndex(QLatin1String(column));
        return index < 0 ? 0 : table->GetInteger(index);
    };
    const auto text = [&table](const char *column) {
        const int index = table->FieldIndex(QLatin1String(column));
        return index < 0 ? QString() : table->GetString(index);
    };
    auto book = std::make_unique<BookRecord>();
    book->ID = id;
    book->TypeID = integer("TypeID");
    book->DataID = integer("DataID");
    book->Name = text("Name");
    book->TypeName = text("TypeName");
    book->Num = text("Num");
    book->BakNum = text("BakNum");
    book->AltNum = text("AltNum");
    book->ApproveDept = text("ApproveDept");
    book->ChiefDept = text("ChiefDept");
    book->ApproveDate = text("ApproveDate");
    book->StartDate = text("StartDate");
    book->ChiefUnit = text("ChiefUnit");
    book->PartUnit = text("PartUnit");
    book->Drafters = text("Drafters");
    book->Path = text("Path");
    return book;
}
