// The bookmarks written out for a report: Markdown, or CSV for a table.
// Each bookmark gives its citation (《名称》NUMBER 第4.1.3条), the page, the
// clause's text as it was marked and the note.
#pragma once

#include "marks/Bookmark.h"

#include <QList>
#include <QString>

// One section a standard, one entry a bookmark; empty for no bookmarks.
QString bookmarksMarkdown(const QList<Bookmark> &marks);
// A header line, then one record a bookmark; fields quoted as RFC 4180 asks
// (commas, quotes and line breaks kept), lines ended by CRLF.
QString bookmarksCsv(const QList<Bookmark> &marks);

// Writes the bookmarks to fileName: CSV when its name ends in ".csv" (with a
// byte order mark, so that spreadsheets read it as UTF-8), else Markdown.
// The file is replaced whole or not at all; false with *error on failure.
bool exportBookmarks(const QList<Bookmark> &marks, const QString &fileName, QString *error);
