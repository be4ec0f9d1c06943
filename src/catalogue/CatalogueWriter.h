// Writes a plain catalogue: the six tables the reader queries, in a stock
// SQLite file that SQLite 3.6.2 also reads (legacy schema format, rollback
// journal, no newer features). pelk-tool encrypts it afterwards. The one
// place that knows the catalogue's schema for writing.
#pragma once

#include "catalogue/Records.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>

class CatalogueWriteError : public std::runtime_error
{
public:
    explicit CatalogueWriteError(const QString &message) : std::runtime_error(message.toStdString())
    {
    }
};

struct CatalogueWriterOptions {
    int pageSize = 1024;
    // Indexes on the tree levels and the books' pages; a vendor's file may
    // have none, which the reader must also handle quickly.
    bool indexes = true;
    // No journal and no syncing, for large generated files.
    bool bulk = false;
};

class CatalogueWriter
{
public:
    // Creates the file, which must not exist, with the schema. Rows go in
    // one transaction until finish(). Every method throws
    // CatalogueWriteError naming what failed.
    CatalogueWriter(const QString &file, const CatalogueWriterOptions &options);
    // Without finish() the file is left unfinished for the caller to remove.
    ~CatalogueWriter();
    CatalogueWriter(const CatalogueWriter &) = delete;
    CatalogueWriter &operator=(const CatalogueWriter &) = delete;

    void addCategory(qint32 id, const QString &name);
    // The book's TypeName is the category's and is not stored with it.
    void addBook(const BookRecord &book);
    void addPage(qint32 bookId, qint32 page, const QString &text);
    void addTree(const TreeRecord &tree);
    void addNode(const TreeNodeRecord &node);
    void addPicture(const QByteArray &bitmap);

    // Creates the indexes, commits, checks the file's integrity and closes it.
    void finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Checks the file header for what the old engine needs: the standard
// header string, read and write versions 1 (no WAL), schema format 1 to 4,
// UTF-8 text and the expected page size. Throws CatalogueWriteError naming
// the field.
void checkOldEngineHeader(const QString &file, int pageSize);
