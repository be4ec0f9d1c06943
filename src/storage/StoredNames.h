// The stored names of the original catalogue engine, shown to the stock
// engine under its own names.
//
// The original engine names the automatic indexes of UNIQUE and PRIMARY KEY
// constraints "mydb_autoindex_<table>_<n>". The stock engine creates these
// indexes itself while it parses the CREATE TABLE statements, under the name
// "sqlite_autoindex_<table>_<n>", and then looks the stored row up by that
// name to learn the index's root page; a stored row under the other name is
// refused as an orphan index. So the schema table (the b-tree rooted at
// page 1) is presented with those names mapped. The new names are two
// characters longer, so the cells of the schema's leaf pages are laid out
// again; a page that no longer holds its cells passes the last ones on to
// the next page of its level, and pages are added past the end of the file
// when the last page of a level overflows (a new root level when page 1
// overflows). Only the schema b-tree's own pages change; the tables and
// indexes are read as stored.
//
// The original engine's "mydb_sequence" and "mydb_stat1" tables stay
// ordinary tables under their stored names: a reader never needs the
// AUTOINCREMENT counters, and without statistics the stock planner uses
// its defaults.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct PresentedPage {
    std::uint32_t pageNumber;
    std::vector<std::uint8_t> bytes; // a whole page, as the engine is to see it
};

struct StoredNamesLayout {
    std::vector<PresentedPage> pages; // sorted by page number; may lie past the stored pages
    std::uint32_t pageCount;          // the database's size in pages, added pages included
};

// Reads one page of the database as plain bytes (page size bytes), or an
// empty vector when the page does not exist.
using PlainPageReader = std::function<std::vector<std::uint8_t>(std::uint32_t pageNumber)>;

// The schema pages to present in place of the stored ones, or none when
// the schema holds no name to map or cannot be mapped (a damaged schema, a
// renamed row too long to stay on its page): the pages are then shown as
// stored and the engine reports what it finds. Page 1 of the result keeps
// the stored file header (bytes 0-99) apart from the in-header database
// size, which counts any added pages.
std::optional<StoredNamesLayout> mapStoredNames(const PlainPageReader &readPage,
                                                std::uint32_t pageSize, std::uint32_t pageCount);
