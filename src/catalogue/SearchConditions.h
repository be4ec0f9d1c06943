// The conditions of the two catalogue searches, built from what the user
// typed: the full-text search over the text of every page (all of some
// words, any of others) and the search in the standards' catalogue fields.
// Shared by the search dialog and pelk-tool; no widgets here.
#pragma once

#include "catalogue/SqlCondition.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

struct FullTextSearch {
    SqlCondition condition; // for searchContent and countContentBooks
    QString caption;        // the words as the result root shows them
    QString keywords;       // every word followed by one space, to mark in the pages
};

// From the texts of the all-words and any-word boxes; nothing when neither
// holds a word.
std::optional<FullTextSearch> buildFullTextSearch(const QString &allWords, const QString &anyWords);

// One searchable catalogue field: its caption in the field selectors and
// the column its condition tests ("a" is books, "b" its category).
struct FieldCondition {
    const char *caption; // UTF-8
    const char *column;
};
inline constexpr int kFieldConditionCount = 12;
extern const std::array<FieldCondition, kFieldConditionCount> FieldConditions;

// The search dialog has six rows of field selector and value; row r starts
// on field r.
inline constexpr int kFieldRowCount = 6;

struct FieldRow {
    int field; // index into FieldConditions
    QString value;
};

struct CatalogueSearch {
    SqlCondition condition; // for searchBooks and countBooks
    QString caption;        // the values joined by " AND "
};

// From up to six rows, first to last; rows whose value is empty after
// trimming are skipped. Nothing when no row holds a value. A field index
// outside FieldConditions or more than six rows throw std::invalid_argument.
std::optional<CatalogueSearch> buildCatalogueSearch(const QList<FieldRow> &rows);
