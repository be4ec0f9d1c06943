// The plain catalogue of an installation being packed, from its manifest,
// the text of every page and the start picture. The packer then encrypts it.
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

// Creates `file` (which must not exist), fills it and checks that the old
// engine can read it; throws ToolError.
void writePlainCatalogue(const QString &file, const CatalogueContent &content);
