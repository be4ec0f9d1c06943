// The catalogue record of one standard and the query that reads it.
#pragma once

#include <QString>
#include <memory>

class TMYDB;

// One standard's record, as its information page shows it. Texts are empty
// where the catalogue holds NULL.
struct TBookData {
    qint32 ID = 0;
    QString Name;
    qint32 TypeID = 0;
    QString TypeName; // empty when the category does not exist
    QString Num;
    QString BakNum;
    QString AltNum;
    QString ApproveDept;
    QString ChiefDept;
    QString ApproveDate;
    QString StartDate;
    QString ChiefUnit;
    QString PartUnit;
    QString Drafters;
    QString Path; // the document, relative to the data directory; begins with a backslash
    qint32 DataID = 0;
};

class TBookProvider
{
public:
    explicit TBookProvider(TMYDB *connection) : db(connection) {}
    ~TBookProvider() { db = nullptr; }
    TBookProvider(const TBookProvider &) = delete;
    TBookProvider &operator=(const TBookProvider &) = delete;

    // The record of the standard with that key, or null when there is none.
    // Query failures throw TMYDBError.
    std::unique_ptr<TBookData> GetBookData(qint32 id);

    TMYDB *db; // shared, not owned
};
