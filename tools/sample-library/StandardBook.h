// Typesets one sample standard the way printed standards look: a cover,
// an inner title page, the foreword, a table of contents, then every
// chapter on a new page, with the page number at the foot.
#pragma once

#include "StandardText.h"

#include <QList>
#include <QString>

struct StandardTitle {
    QString kind; // "中华人民共和国国家标准"
    QString name;
    QString englishName;
    QString number;       // "GB 59001-2021"
    QString filingNumber; // 备案号, may be empty
    QString replaces;     // the number it replaces, may be empty
    QString approveDept;
    QString chiefDept;
    QString approveDate;
    QString startDate;
};

// Where a chapter lies in the typeset document (pages count from 1).
struct ChapterPages {
    QString key;   // "4", "附录A", "前言", "条文说明"
    QString title; // as printed: "4 材料"
    int firstPage = 0;
    int lastPage = 0;
};

// A numbered item as printed: its label ("4.1.3", "附录B", "表 4.1.3"), the
// page of its first line, whether it lies in the commentary, and whether it
// is a clause the announcement makes mandatory.
struct PrintedItem {
    QString label;
    int page = 0;
    bool commentary = false;
    bool mandatory = false;
};

// A reference the text makes to a numbered item, where it was printed: the
// page of its first character, the text as written, the label of the item
// it names as PrintedItem has it ("4.1.3", "表 4.1.3", "附录A"), and whether
// a line break falls inside it.
struct PrintedReference {
    int page = 0;
    QString text;
    QString target;
    bool split = false;
};

// Another standard's number as the text writes it ("GB 59010", "JGJ
// 983-2012", "DB99/T 1012"), where it was printed; never the standard's own
// number or the one it replaces.
struct PrintedCitation {
    int page = 0;
    QString number;
};

// A table as printed: its label ("表 4.1.3"), its title, the page of its
// title, the pages it ran on to ("续表", the header again), and its cells,
// the header first.
struct PrintedTable {
    QString label;
    QString title;
    int page = 0;
    int continuedPages = 0;
    QList<QStringList> rows;
};

struct TypesetResult {
    int pageCount = 0;
    QList<ChapterPages> chapters;
    QList<PrintedItem> items;
    QList<PrintedReference> references;
    QList<PrintedCitation> citations;
    QList<PrintedTable> tables;
};

// Writes the PDF; throws std::runtime_error when it cannot be written.
TypesetResult typesetStandard(const StandardTitle &title, const StandardText &text,
                              const QString &fontFamily, const QString &pdfPath);

// A one-page document that says the standard's file is missing (the
// reader shows it in place of an absent document).
void typesetMissingDocument(const QString &fontFamily, const QString &pdfPath);
