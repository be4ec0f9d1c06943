// One bookmark: a clause of a standard the user marked, with a note. It
// names the standard by its catalogue ID and also by number and name, so
// that it still means something after the catalogue is replaced, and keeps
// the clause's text as it was, to compare with a later edition.
#pragma once

#include "pdf/ClauseNumber.h"

#include <QDateTime>
#include <QString>

struct Bookmark {
    qint64 id = 0;            // the row in the marks file; 0 before it is stored
    qint32 bookId = 0;        // the standard's catalogue ID when it was marked
    QString standardNumber{}; // "GB 59001-2021"
    QString standardName{};
    ClauseNumber clause{};
    bool commentary = false; // the clause's explanation (条文说明), not the clause
    int page = 1;            // from 1, where the clause's label stands
    QString clauseText{};    // the clause's text when it was marked
    QString note{};          // the user's own, several lines
    QDateTime created{};     // UTC
    QDateTime modified{};    // UTC; the note's last change

    friend bool operator==(const Bookmark &, const Bookmark &) = default;
};

// "第4.1.3条", or "第4.1.3条条文说明" for the commentary.
QString bookmarkClauseName(const Bookmark &mark);
// "《名称》GB 59001-2021".
QString bookmarkStandardName(const Bookmark &mark);
// "《名称》GB 59001-2021 第4.1.3条".
QString bookmarkCitation(const Bookmark &mark);

// The order of the 书签 tab and of an export: by standard number, then by
// the clause's place in the standard (the text before its commentary).
bool bookmarkLess(const Bookmark &a, const Bookmark &b);

// How a clause kind is written in the marks file: "clause", "table" ...
QString clauseKindName(ClauseKind kind);
std::optional<ClauseKind> clauseKindFromName(const QString &name);
