// Bookmarks made up for the tests of the marks layer.
#pragma once

#include "marks/Bookmark.h"

inline Bookmark sampleMark(const QString &number, const QString &note = {},
                           const QString &standard = QStringLiteral("GB 50010-2010"))
{
    Bookmark mark;
    mark.bookId = 5;
    mark.standardNumber = standard;
    mark.standardName = QStringLiteral("混凝土结构设计规范");
    mark.clause = {ClauseKind::Clause, number};
    mark.page = 12;
    mark.clauseText = number + QStringLiteral(" 混凝土保护层厚度应符合下列规定。");
    mark.note = note;
    return mark;
}
