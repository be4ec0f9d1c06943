// The start page of an installation that brings none (no splash folder):
// plain, built into the reader, listing the standards of the catalogue.
// Every text of the catalogue in it is plain text, escaped.
#pragma once

#include "catalogue/Records.h"

#include <QList>
#include <QString>

// At most this many standards are listed; the rest are in the trees.
constexpr int kBuiltInStartPageRows = 300;

// The page's HTML: the title, how to begin, and a table of the standards
// (number, a link that opens it, and name), in the order of their numbers.
QString builtInStartPage(const QString &title, QList<BookRecord> standards);
