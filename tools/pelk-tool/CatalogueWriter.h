// Writes the plain catalogue database that the packer then encrypts: the
// six tables the reader queries, in a file that SQLite 3.6.2 reads (legacy
// schema format, rollback journal, no newer features).
#pragma once

#include "PackManifest.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

struct CatalogueContent {
    const PackManifest &manifest;
    QHash<int, QStringList> pageTexts; // book ID → the text of each page, page 1 first
    QByteArray picture;                // a BMP file, or empty for no dbinfo row
};

// Creates `file` (which must not exist) and fills it; throws ToolError.
void writePlainCatalogue(const QString &file, const CatalogueContent &content);

// Checks the file header for what the old engine needs: the standard
// header string, read and write versions 1 (no WAL), schema format 1 to 4,
// UTF-8 text and the expected page size. Throws ToolError naming the field.
void checkOldEngineHeader(const QString &file, int pageSize);
