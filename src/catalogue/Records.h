// The catalogue's records as plain values: a standard and a tree node. They
// are read on any thread and shown by the windows.
#pragma once

#include <QString>

// One standard's record, as its information page shows it. Texts are empty
// where the catalogue holds NULL.
struct BookRecord {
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

// The record behind a node. Placeholder children (which only make a node
// show its expand button) have none.
struct TreeNodeRecord {
    qint32 ID = 0;     // the node's key in the catalogue; 0 in result trees
    qint32 TreeID = 0; // the catalogue tree it belongs to; 0 in result trees
    QString Name;
    qint32 ParentID = 0;
    qint32 BookID = 0;  // the standard the node opens; 0 or less for none
    qint32 PgBegin = 0; // the page the standard opens at
    qint32 PgEnd = 0;
    qint32 ImageID = 0;        // index into the tree images
    qint32 TreeNodeTypeID = 0; // 0 folder, 1 standard (and other positive values), 2 page hit
    QString Keywords;          // words to mark when a page hit is opened
    bool Loaded = false;       // its first expansion has loaded the level below
    bool Lazy = false;         // it was made with a placeholder child
};

// Node types.
enum : qint32 { kNodeFolder = 0, kNodeBook = 1, kNodePageHit = 2 };

