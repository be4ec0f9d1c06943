// The catalogue record of one standard and the query that reads it.
#pragma once

#include "catalogue/Records.h"

#include <QList>

#include <memory>

class Database;

class BookProvider
{
public:
    explicit BookProvider(Database *connection) : m_db(connection) {}
    BookProvider(const BookProvider &) = delete;
    BookProvider &operator=(const BookProvider &) = delete;

    // The record of the standard with that key, or null when there is none.
    // Query failures throw DatabaseError.
    std::unique_ptr<BookRecord> bookRecord(qint32 id);

    // Every standard's ID, Name, Num, AltNum and StartDate (the rest left empty), for
    // telling which replaces which. Query failures throw DatabaseError.
    QList<BookRecord> standardNumbers();

    Database *connection() const { return m_db; }

private:
    Database *m_db; // shared, not owned
};
