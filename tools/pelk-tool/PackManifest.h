// The manifest of `pelk-tool pack`: a JSON file naming everything an
// installation is built from. Keys are matched without regard to case, as
// the catalogue's column names are; file names are relative to the
// manifest's directory. Reading checks everything that can be checked
// without opening the files, and names the item at fault.
#pragma once

#include "catalogue/Records.h"

#include <QList>
#include <QString>
#include <QStringList>

struct PackCategory {
    int id = 0;
    QString name;
};

// One standard: its catalogue record and the PDF it is made from.
struct PackBook {
    BookRecord record;
    QString pdfFile; // the source PDF, absolute
};

// A tree node, flattened: nested nodes of the manifest get their IDs in
// document order and refer to their parent by ID (0 at the top).
struct PackNode {
    TreeNodeRecord record;
    QString where; // how an error names the node
};

struct PackManifest {
    QStringList branding;
    int pageSize = 1024;
    QString pictureFile; // absolute; empty when none
    QString defaultFile; // the PDF shown for a missing document; empty when none
    QString splashDir;   // copied to OUTDIR/splash; empty when none
    QString helpFile;    // copied to OUTDIR/pelk.chm; empty when none
    QList<PackCategory> categories;
    QList<PackBook> books;
    QList<TreeRecord> trees;
    QList<PackNode> nodes;
};

// Reads and checks the manifest; throws ToolError naming the manifest and
// the item at fault.
PackManifest readPackManifest(const QString &path);

// "books/a.pdf" or "\books\a.pdf" → "\books\a.pdf"; empty when the path is
// not a plain relative path (empty parts, "." or "..", a drive).
QString storedDocumentPath(const QString &path);
