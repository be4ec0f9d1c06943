// The catalogue's rows as plain values: a standard, a tree, a tree node and
// the hits of the two searches. The reader makes them from the catalogue,
// the writer and pelk-tool store them; they are read on any thread and
// shown by the windows. Field names are the catalogue's column names.
//
// Integers are qint32: the reader takes the low 32 bits of every stored
// integer, so that is all a record can carry, and the writer stores nothing
// wider.
//
// Every field has an initialiser, so that a record made with designated
// initialisers may leave out the fields it does not set.
#pragma once

#include <QString>

// What a tree node stands for. The catalogue stores other values too: every
// value above Folder opens the node's standard.
enum class NodeType : qint32 { Folder = 0, Book = 1, PageHit = 2 };

// One standard's record, as its information page shows it. Texts are empty
// where the catalogue holds NULL.
struct BookRecord {
    qint32 ID = 0;
    QString Name{};
    qint32 TypeID = 0;
    QString TypeName{}; // the category's name: read only, empty when there is none
    QString Num{};
    QString BakNum{};
    QString AltNum{};
    QString ApproveDept{};
    QString ChiefDept{};
    QString ApproveDate{};
    QString StartDate{};
    QString ChiefUnit{};
    QString PartUnit{};
    QString Drafters{};
    QString Path{}; // the document, relative to the data directory; begins with a backslash
    qint32 DataID = 0;

    bool operator==(const BookRecord &) const = default;
};

// One catalogue tree, a tab of the left panel.
struct TreeRecord {
    qint32 ID = 0;
    QString Name{};

    bool operator==(const TreeRecord &) const = default;
};

// One node of a catalogue tree.
struct TreeNodeRecord {
    qint32 ID = 0;     // the node's key in the catalogue; 0 in result trees
    qint32 TreeID = 0; // the catalogue tree it belongs to; 0 in result trees
    QString Name{};
    qint32 ParentID = 0;
    qint32 BookID = 0;  // the standard the node opens; 0 or less for none
    qint32 PgBegin = 0; // the page the standard opens at
    qint32 PgEnd = 0;
    qint32 ImageID = 0; // index into the tree images
    NodeType TreeNodeTypeID = NodeType::Folder;

    bool operator==(const TreeNodeRecord &) const = default;
};

// One page that a full-text search found; Name is empty when the catalogue
// has no record of the standard.
struct ContentHit {
    qint32 BookID = 0;
    QString Name{};
    qint32 Page = 0;

    bool operator==(const ContentHit &) const = default;
};

// One standard that a catalogue search found.
struct BookHit {
    qint32 ID = 0;
    QString Name{};

    bool operator==(const BookHit &) const = default;
};
