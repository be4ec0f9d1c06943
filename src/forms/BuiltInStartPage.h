// The start page of an installation that brings none (no splash folder):
// plain, built into the reader, listing the standards of the catalogue.
// Every text of the catalogue in it is plain text, escaped.
#pragma once

#include "catalogue/Records.h"

#include <QList>
#include <QString>
#include <optional>

// At most this many standards are listed; the rest are in the trees.
constexpr int kBuiltInStartPageRows = 300;

// The page's HTML: the title, how to begin, and a table of the standards
// (number, a link that opens it, and name), in the order of their numbers.
QString builtInStartPage(const QString &title, QList<BookRecord> standards);

// The standard a cell of a start page names: its number (written as any
// form of it), its name, or its name followed by its standing
// ("施工现场临时用电安全技术规范（已被 JGJ 983-2021 替代）"); nothing for
// any other text.
std::optional<qint32> standardNamedIn(const QList<BookRecord> &standards, const QString &cell);

// One line of 最近阅读, on this page or the installation's: a link that
// opens the standard, its number and name, then its standing in grey
// ("（已被 JGJ 983-2021 替代）", or empty).
QString recentReadingLink(const BookRecord &book, const QString &standing);
