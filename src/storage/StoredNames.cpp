#include "storage/StoredNames.h"

#include "storage/PageCipher.h"
#include "storage/StoredFormat.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace
{

using namespace storedformat;

// ---- The names ----

// ASCII text in the database's text encoding (1 UTF-8, 2 UTF-16le, 3 UTF-16be).
std::vector<std::uint8_t> encodeAscii(const std::string &text, std::uint32_t encoding)
{
    std::vector<std::uint8_t> bytes;
    for (char c : text) {
        if (encoding == 3)
            bytes.push_back(0);
        bytes.push_back(std::uint8_t(c));
        if (encoding == 2)
            bytes.push_back(0);
    }
    return bytes;
}

struct NameMap {
    std::vector<std::uint8_t> indexType;    // "index"
    std::vector<std::uint8_t> storedPrefix; // "mydb_autoindex_"
    std::vector<std::uint8_t> enginePrefix; // "sqlite_autoindex_"

    explicit NameMap(std::uint32_t encoding)
        : indexType(encodeAscii("index", encoding)),
          storedPrefix(encodeAscii("mydb_autoindex_", encoding)),
          enginePrefix(encodeAscii("sqlite_autoindex_", encoding))
    {
    }
};

bool hasPrefix(const std::uint8_t *text, std::uint64_t length,
               const std::vector<std::uint8_t> &prefix)
{
    return length >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text);
}

enum class RenameResult { Unchanged, Renamed, Unsupported };

// Maps the name of a schema record (type, name, tbl_name, rootpage, sql)
// that is an automatic index under the stored prefix. localSize of the
// record's payloadSize bytes are at record; the rest is on overflow pages.
RenameResult renameRecord(const std::uint8_t *record, std::uint32_t localSize,
                          std::uint64_t payloadSize, const NameMap &names,
                          std::vector<std::uint8_t> &renamed)
{
    const std::uint8_t *end = record + localSize;
    std::uint64_t headerSize = 0;
    int used = getVarint(record, end, headerSize);
    if (used == 0 || headerSize > localSize)
        return RenameResult::Unchanged;
    std::vector<std::uint64_t> types;
    for (std::uint64_t offset = std::uint64_t(used); offset < headerSize;) {
        std::uint64_t type = 0;
        const int length = getVarint(record + offset, record + headerSize, type);
        if (length == 0)
            return RenameResult::Unchanged;
        types.push_back(type);
        offset += std::uint64_t(length);
    }
    if (types.size() < 2 || !isTextType(types[0]) || !isTextType(types[1]))
        return RenameResult::Unchanged;
    const std::uint64_t typeLength = *serialLength(types[0]);
    const std::uint64_t nameLength = *serialLength(types[1]);
    if (typeLength > localSize || nameLength > localSize)
        return RenameResult::Unchanged;
    const std::uint64_t nameOffset = headerSize + typeLength;
    if (nameOffset + nameLength > localSize)
        return RenameResult::Unchanged; // the name lies on an overflow page: not an index row
    const std::uint8_t *type = record + headerSize;
    const std::uint8_t *name = record + nameOffset;
    if (typeLength != names.indexType.size() ||
        !std::equal(names.indexType.begin(), names.indexType.end(), type) ||
        !hasPrefix(name, nameLength, names.storedPrefix))
        return RenameResult::Unchanged;
    if (localSize != payloadSize)
        return RenameResult::Unsupported; // an index row long enough to overflow its page

    std::vector<std::uint8_t> newName(names.enginePrefix);
    newName.insert(newName.end(), name + names.storedPrefix.size(), name + nameLength);
    types[1] = 13 + 2 * std::uint64_t(newName.size());

    std::vector<std::uint8_t> typeBytes;
    for (std::uint64_t t : types)
        putVarint(typeBytes, t);
    // The header size counts its own varint.
    std::uint64_t newHeaderSize = typeBytes.size() + 1;
    while (typeBytes.size() + std::uint64_t(varintLength(newHeaderSize)) != newHeaderSize)
        newHeaderSize = typeBytes.size() + std::uint64_t(varintLength(newHeaderSize));

    renamed.clear();
    putVarint(renamed, newHeaderSize);
    renamed.insert(renamed.end(), typeBytes.begin(), typeBytes.end());
    renamed.insert(renamed.end(), type, type + typeLength);
    renamed.insert(renamed.end(), newName.begin(), newName.end());
    renamed.insert(renamed.end(), name + nameLength, end);
    return RenameResult::Renamed;
}

// ---- The schema b-tree as stored ----

// One entry of a b-tree page: a leaf's cell, or an interior page's pointer
// to a child with the largest key below it.
struct Entry {
    std::int64_t key = 0;
    std::uint32_t child = 0;        // interior pages
    std::vector<std::uint8_t> cell; // leaf pages: the whole cell as it is to be stored
};

// One level of the tree: its pages in key order and, above the leaves, how
// many children each page has.
struct Level {
    std::vector<std::uint32_t> pages;
    std::vector<std::size_t> childCounts;
};

class SchemaTree
{
public:
    SchemaTree(const PlainPageReader &readPage, Geometry geometry, std::uint32_t pageCount)
        : m_readPage(readPage), m_geometry(geometry), m_pageCount(pageCount)
    {
    }

    // Reads the tree rooted at page 1, level by level. False for anything
    // that is not a well-formed table b-tree.
    bool readLevels()
    {
        std::vector<std::uint32_t> pages{1};
        m_seen.insert(1);
        while (m_levels.size() < kDeepestTree) {
            Level level{pages, {}};
            std::vector<std::uint32_t> children;
            int leaves = 0;
            for (std::uint32_t pageNumber : pages) {
                const std::vector<std::uint8_t> page = m_readPage(pageNumber);
                if (page.size() != m_geometry.pageSize)
                    return false;
                const std::uint8_t kind = page[m_geometry.headerOffset(pageNumber)];
                if (kind == kTableLeafPage) {
                    ++leaves;
                    m_leafEntries.emplace_back();
                    if (!readLeaf(page, pageNumber, m_leafEntries.back()))
                        return false;
                } else if (kind == kTableInteriorPage) {
                    const std::size_t before = children.size();
                    if (!readInterior(page, pageNumber, children))
                        return false;
                    level.childCounts.push_back(children.size() - before);
                } else {
                    return false;
                }
            }
            m_levels.push_back(level);
            if (leaves == int(pages.size()))
                return true;
            if (leaves != 0)
                return false; // leaves at different depths
            pages = children;
        }
        return false;
    }

    const std::vector<Level> &levels() const { return m_levels; }
    std::vector<std::vector<Entry>> &leafEntries() { return m_leafEntries; }

private:
    // The cell pointers of a page, each checked to point into its content.
    bool cellOffsets(const std::vector<std::uint8_t> &page, std::uint32_t pageNumber,
                     std::vector<std::uint32_t> &offsets)
    {
        const std::uint32_t header = m_geometry.headerOffset(pageNumber);
        const bool leaf = page[header] == kTableLeafPage;
        const std::uint32_t count = get16(&page[header + 3]);
        const std::uint32_t pointers = header + (leaf ? 8 : 12);
        const std::uint32_t pointersEnd = pointers + 2 * count;
        if (pointersEnd > m_geometry.usableSize)
            return false;
        // Only the root may be empty; the engine refuses any other empty page.
        if (count == 0 && pageNumber != 1)
            return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t offset = get16(&page[pointers + 2 * i]);
            if (offset < pointersEnd || offset >= m_geometry.usableSize)
                return false;
            offsets.push_back(offset);
        }
        return true;
    }

    bool readLeaf(const std::vector<std::uint8_t> &page, std::uint32_t pageNumber,
                  std::vector<Entry> &entries)
    {
        std::vector<std::uint32_t> offsets;
        if (!cellOffsets(page, pageNumber, offsets))
            return false;
        const std::uint8_t *end = page.data() + m_geometry.usableSize;
        for (std::uint32_t offset : offsets) {
            const std::uint8_t *cell = page.data() + offset;
            std::uint64_t payload = 0, rowid = 0;
            const int payloadBytes = getVarint(cell, end, payload);
            const int rowidBytes = payloadBytes ? getVarint(cell + payloadBytes, end, rowid) : 0;
            if (rowidBytes == 0)
                return false;
            const std::uint32_t local = m_geometry.localPayload(payload);
            const std::uint64_t size =
                std::uint64_t(payloadBytes + rowidBytes) + local + (local < payload ? 4 : 0);
            if (offset + size > m_geometry.usableSize)
                return false;
            Entry entry;
            entry.key = std::int64_t(rowid);
            entry.cell.assign(cell, cell + size);
            entries.push_back(std::move(entry));
        }
        return true;
    }

    bool readInterior(const std::vector<std::uint8_t> &page, std::uint32_t pageNumber,
                      std::vector<std::uint32_t> &children)
    {
        std::vector<std::uint32_t> offsets;
        if (!cellOffsets(page, pageNumber, offsets))
            return false;
        for (std::uint32_t offset : offsets) {
            if (offset + 4 > m_geometry.usableSize || !addChild(get32(&page[offset]), children))
                return false;
        }
        const std::uint32_t header = m_geometry.headerOffset(pageNumber);
        return addChild(get32(&page[header + 8]), children);
    }

    bool addChild(std::uint32_t pageNumber, std::vector<std::uint32_t> &children)
    {
        if (pageNumber < 2 || pageNumber > m_pageCount || !m_seen.insert(pageNumber).second)
            return false;
        children.push_back(pageNumber);
        return true;
    }

    const PlainPageReader &m_readPage;
    Geometry m_geometry;
    std::uint32_t m_pageCount;
    std::set<std::uint32_t> m_seen;
    std::vector<Level> m_levels;
    std::vector<std::vector<Entry>> m_leafEntries;
};

// ---- Laying the tree out again ----

// The entries that go on one page.
struct Group {
    std::uint32_t pageNumber;
    std::vector<Entry> entries;
};

class TreeWriter
{
public:
    TreeWriter(const PlainPageReader &readPage, Geometry geometry, std::uint32_t pageCount)
        : m_readPage(readPage), m_geometry(geometry), m_pageCount(pageCount),
          m_nextPage(pageCount + 1)
    {
    }

    // Moves the last entries of a page that overflows to the next page of
    // its level, adding pages at the end of the level when needed. Every
    // page keeps at least one cell (a leaf one entry, an interior page two
    // children), as the engine requires of pages below the root.
    bool fit(std::vector<Group> &groups, bool leaf)
    {
        const std::size_t fewest = leaf ? 1 : 2;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            std::vector<Entry> carried;
            Group &group = groups[i];
            while (!fits(group, leaf) && group.entries.size() > fewest) {
                carried.insert(carried.begin(), std::move(group.entries.back()));
                group.entries.pop_back();
            }
            if (!fits(group, leaf))
                return false;
            if (carried.empty())
                continue;
            if (i + 1 == groups.size()) {
                while (carried.size() < fewest) {
                    if (group.entries.size() <= fewest)
                        return false;
                    carried.insert(carried.begin(), std::move(group.entries.back()));
                    group.entries.pop_back();
                }
                groups.push_back(Group{addPage(), {}});
            }
            std::vector<Entry> &next = groups[i + 1].entries;
            next.insert(next.begin(), std::make_move_iterator(carried.begin()),
                        std::make_move_iterator(carried.end()));
        }
        return true;
    }

    bool fits(const Group &group, bool leaf) const
    {
        return contentSize(group, leaf) <= m_geometry.capacity(group.pageNumber);
    }

    std::uint32_t addPage()
    {
        if (m_nextPage == kPendingByte / m_geometry.pageSize + 1)
            ++m_nextPage;
        return m_nextPage++;
    }

    void write(const Group &group, bool leaf)
    {
        std::vector<std::uint8_t> page(m_geometry.pageSize, 0);
        const std::vector<std::uint8_t> stored = group.pageNumber <= m_pageCount
                                                     ? m_readPage(group.pageNumber)
                                                     : std::vector<std::uint8_t>();
        if (stored.size() == page.size()) {
            // Keep the file header of page 1 and the reserved bytes at the end.
            std::copy_n(stored.begin(), m_geometry.headerOffset(group.pageNumber), page.begin());
            std::copy(stored.begin() + m_geometry.usableSize, stored.end(),
                      page.begin() + m_geometry.usableSize);
        }
        const std::vector<std::vector<std::uint8_t>> cells = cellsOf(group, leaf);
        const std::uint32_t header = m_geometry.headerOffset(group.pageNumber);
        const std::uint32_t pointers = header + (leaf ? 8 : 12);
        std::uint32_t content = m_geometry.usableSize;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            content -= std::uint32_t(cells[i].size());
            std::copy(cells[i].begin(), cells[i].end(), page.begin() + content);
            put16(&page[pointers + 2 * i], content);
        }
        page[header] = leaf ? kTableLeafPage : kTableInteriorPage;
        put16(&page[header + 1], 0); // no freeblocks
        put16(&page[header + 3], std::uint32_t(cells.size()));
        put16(&page[header + 5], content == 65536 ? 0 : content);
        page[header + 7] = 0; // no fragmented bytes
        if (!leaf)
            put32(&page[header + 8], group.entries.back().child);
        m_pages[group.pageNumber] = std::move(page);
    }

    std::map<std::uint32_t, std::vector<std::uint8_t>> &pages() { return m_pages; }
    std::uint32_t pageCount() const { return m_nextPage - 1; }

private:
    // Leaf cells as they are; an interior page's cells point at all its
    // children but the last, which is the page's right-most pointer.
    static std::vector<std::vector<std::uint8_t>> cellsOf(const Group &group, bool leaf)
    {
        std::vector<std::vector<std::uint8_t>> cells;
        if (leaf) {
            for (const Entry &entry : group.entries)
                cells.push_back(entry.cell);
            return cells;
        }
        for (std::size_t i = 0; i + 1 < group.entries.size(); ++i) {
            std::vector<std::uint8_t> cell(4);
            put32(cell.data(), group.entries[i].child);
            putVarint(cell, std::uint64_t(group.entries[i].key));
            cells.push_back(std::move(cell));
        }
        return cells;
    }

    // Page header, cell pointers and cells.
    static std::size_t contentSize(const Group &group, bool leaf)
    {
        if (leaf) {
            std::size_t size = 8;
            for (const Entry &entry : group.entries)
                size += 2 + entry.cell.size();
            return size;
        }
        std::size_t size = 12;
        for (std::size_t i = 0; i + 1 < group.entries.size(); ++i)
            size += 2 + 4 + std::size_t(varintLength(std::uint64_t(group.entries[i].key)));
        return size;
    }

    const PlainPageReader &m_readPage;
    Geometry m_geometry;
    std::uint32_t m_pageCount;
    std::uint32_t m_nextPage;
    std::map<std::uint32_t, std::vector<std::uint8_t>> m_pages;
};

// The entries of the level above: one per page of this level, keyed with
// the largest key below that page.
std::vector<Entry> pointersTo(const std::vector<Group> &groups)
{
    std::vector<Entry> entries;
    for (const Group &group : groups) {
        Entry entry;
        entry.key = group.entries.back().key;
        entry.child = group.pageNumber;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The pages of the level above, each given as many of the groups as it had
// children when stored; the last page also takes any added pages.
std::vector<Group> parentsOf(const Level &parents, const std::vector<Group> &groups)
{
    const std::vector<Entry> entries = pointersTo(groups);
    std::vector<Group> result;
    std::size_t next = 0;
    for (std::size_t i = 0; i < parents.pages.size(); ++i) {
        const bool last = i + 1 == parents.pages.size();
        const std::size_t count = last ? entries.size() - next : parents.childCounts[i];
        result.push_back(Group{parents.pages[i],
                               {entries.begin() + std::ptrdiff_t(next),
                                entries.begin() + std::ptrdiff_t(next + count)}});
        next += count;
    }
    return result;
}

// Maps the names in every leaf cell. False when a name cannot be mapped
// in place; *changed tells whether any was.
bool renameAll(std::vector<std::vector<Entry>> &leaves, const Geometry &geometry,
               const NameMap &names, bool *changed)
{
    *changed = false;
    std::vector<std::uint8_t> renamed;
    for (std::vector<Entry> &entries : leaves) {
        for (Entry &entry : entries) {
            const std::uint8_t *cell = entry.cell.data();
            const std::uint8_t *end = cell + entry.cell.size();
            std::uint64_t payload = 0, rowid = 0;
            const int payloadBytes = getVarint(cell, end, payload);
            const int rowidBytes = getVarint(cell + payloadBytes, end, rowid);
            const std::uint32_t local = geometry.localPayload(payload);
            switch (
                renameRecord(cell + payloadBytes + rowidBytes, local, payload, names, renamed)) {
            case RenameResult::Unchanged:
                continue;
            case RenameResult::Unsupported:
                return false;
            case RenameResult::Renamed:
                break;
            }
            if (renamed.size() > geometry.maxLocal())
                return false;
            entry.cell.clear();
            putVarint(entry.cell, renamed.size());
            putVarint(entry.cell, rowid);
            entry.cell.insert(entry.cell.end(), renamed.begin(), renamed.end());
            *changed = true;
        }
    }
    return true;
}

} // namespace

std::optional<StoredNamesLayout> mapStoredNames(const PlainPageReader &readPage,
                                                std::uint32_t pageSize, std::uint32_t pageCount)
{
    const std::vector<std::uint8_t> pageOne = readPage(1);
    if (pageSize < 512 || pageOne.size() != pageSize)
        return std::nullopt;
    const Geometry geometry{pageSize, pageSize - pageOne[20]};
    const std::uint32_t encoding = get32(&pageOne[56]);
    if (geometry.usableSize < 480 || encoding > 3)
        return std::nullopt;

    SchemaTree tree(readPage, geometry, pageCount);
    if (!tree.readLevels())
        return std::nullopt;
    bool changed = false;
    if (!renameAll(tree.leafEntries(), geometry, NameMap(encoding == 0 ? 1 : encoding), &changed) ||
        !changed)
        return std::nullopt;

    // Lay the tree out again from the leaves up, each level on its stored
    // pages, pages added where a level no longer fits.
    TreeWriter writer(readPage, geometry, pageCount);
    const std::vector<Level> &levels = tree.levels();
    std::vector<Group> groups;
    for (std::size_t i = 0; i < levels.back().pages.size(); ++i)
        groups.push_back(Group{levels.back().pages[i], std::move(tree.leafEntries()[i])});
    bool leaf = true;
    for (std::size_t depth = levels.size() - 1; depth > 0; --depth) {
        if (!writer.fit(groups, leaf))
            return std::nullopt;
        for (const Group &group : groups)
            writer.write(group, leaf);
        groups = parentsOf(levels[depth - 1], groups);
        leaf = false;
    }
    // The root stays on page 1. When its entries no longer fit there, they
    // move to pages of their own and page 1 becomes the root above them.
    while (!(groups.size() == 1 && writer.fits(groups.front(), leaf))) {
        if (groups.front().pageNumber == 1)
            groups.front().pageNumber = writer.addPage();
        if (!writer.fit(groups, leaf))
            return std::nullopt;
        for (const Group &group : groups)
            writer.write(group, leaf);
        groups = {Group{1, pointersTo(groups)}};
        leaf = false;
    }
    writer.write(groups.front(), leaf);

    StoredNamesLayout layout;
    layout.pageCount = writer.pageCount();
    for (auto &[pageNumber, bytes] : writer.pages())
        layout.pages.push_back(PresentedPage{pageNumber, std::move(bytes)});
    // The in-header database size, when valid (its change counter copy at
    // offset 92 matches), counts the added pages.
    std::vector<std::uint8_t> &header = layout.pages.front().bytes;
    if (layout.pageCount > pageCount && get32(&header[28]) != 0 &&
        get32(&header[92]) == get32(&header[24]))
        put32(&header[28], layout.pageCount);
    return layout;
}
