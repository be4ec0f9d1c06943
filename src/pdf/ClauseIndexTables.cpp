// A table's text as a spreadsheet takes it when pasted: a row a line, its
// cells between tabs, in the columns the printed cells stand in. A cell's
// text wrapped over lines is joined again, and a table that runs on over
// pages ("续表") reads as one, its header once.
#include "pdf/ClauseIndex.h"

#include <algorithm>
#include <limits>

// One printed line of a table, with its pieces.
struct TableLine {
    int page = 0;
    QString raw; // as the page's text has it, with the line break after it if any
    QList<TextPiece> pieces;
    QStringList pieceTexts;

    float top() const
    {
        float top = std::numeric_limits<float>::max();
        for (const TextPiece &piece : pieces)
            top = std::min(top, piece.top);
        return top;
    }
    float bottom() const
    {
        float bottom = std::numeric_limits<float>::lowest();
        for (const TextPiece &piece : pieces)
            bottom = std::max(bottom, piece.bottom);
        return bottom;
    }
};

namespace
{

struct Column {
    float left = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest();
};

// A row of cells: the lines it was printed on (a cell's text may wrap).
struct TableRow {
    QList<const TableLine *> lines;
    bool pageStart = false; // the first row of the table on its page
    float bottom = 0;
};

// "续表 4.2.3", the title of a table's part on a later page.
bool isContinuationTitle(const TableLine &line)
{
    QString compact = line.raw;
    compact.removeIf([](QChar c) { return c.isSpace(); });
    return compact.startsWith(QStringLiteral("续表")) && compact.size() <= 20;
}

float overlap(const TextPiece &piece, const Column &column)
{
    return std::min(piece.right, column.right) - std::max(piece.left, column.left);
}

// The columns, from the lines that fill the most of them: the span of
// each column's cells over those lines.
QList<Column> columnsOf(const QList<TableLine> &lines)
{
    qsizetype most = 0;
    for (const TableLine &line : lines)
        most = std::max(most, line.pieces.size());
    if (most < 2)
        return {};
    QList<Column> columns(most);
    for (const TableLine &line : lines) {
        if (line.pieces.size() != most)
            continue;
        for (qsizetype c = 0; c < most; ++c) {
            columns[c].left = std::min(columns[c].left, line.pieces.at(c).left);
            columns[c].right = std::max(columns[c].right, line.pieces.at(c).right);
        }
    }
    return columns;
}

// The column a cell stands in: the one it overlaps most, else the nearest.
qsizetype columnOf(const TextPiece &piece, const QList<Column> &columns)
{
    qsizetype best = 0;
    float bestScore = std::numeric_limits<float>::lowest();
    const float centre = (piece.left + piece.right) / 2;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const Column &column = columns.at(c);
        const float score = overlap(piece, column) > 0
                                ? overlap(piece, column)
                                : -std::abs(centre - (column.left + column.right) / 2) - 1e6f;
        if (score > bestScore) {
            bestScore = score;
            best = c;
        }
    }
    return best;
}

// A line of the table's body: each of its pieces within one column. A
// note under the table runs across them, or says it is one.
bool isRowLine(const TableLine &line, const QList<Column> &columns)
{
    if (line.raw.trimmed().startsWith(QStringLiteral("注")))
        return false;
    return std::all_of(line.pieces.begin(), line.pieces.end(), [&](const TextPiece &piece) {
        return std::count_if(columns.begin(), columns.end(),
                             [&](const Column &column) { return overlap(piece, column) > 0; }) <= 1;
    });
}

// A wrapped line of the table's title: one piece, centred on the table,
// beside no other line (as a cell's line stands beside the others of its
// row), or across its columns.
bool isTitleLine(const TableLine &line, const QList<TableLine> &lines, const QList<Column> &columns)
{
    if (line.pieces.size() != 1 || isContinuationTitle(line))
        return false;
    const TextPiece &piece = line.pieces.first();
    if (!isRowLine(line, columns))
        return true;
    const float width = columns.last().right - columns.first().left;
    const float centre = (columns.first().left + columns.last().right) / 2;
    const bool beside = std::any_of(lines.begin(), lines.end(), [&](const TableLine &other) {
        return &other != &line && other.page == line.page && std::abs(other.top() - line.top()) < 1;
    });
    return !beside && std::abs((piece.left + piece.right) / 2 - centre) < 0.05f * width;
}

// The usual height of the table's characters, by which a gap between
// lines tells a cell's wrapped line from the next row.
float typicalHeight(const QList<TableLine> &lines)
{
    std::vector<float> heights;
    for (const TableLine &line : lines)
        for (const TextPiece &piece : line.pieces)
            heights.push_back(piece.bottom - piece.top);
    if (heights.empty())
        return 8;
    std::nth_element(heights.begin(), heights.begin() + qsizetype(heights.size() / 2),
                     heights.end());
    return std::max(heights[heights.size() / 2], 1.0f);
}

// The body's lines grouped into rows: lines closer than a row's padding
// are one row's (a wrapped cell beside cells of one line, centred on it).
QList<TableRow> rowsOf(QList<const TableLine *> body, float height)
{
    std::stable_sort(body.begin(), body.end(), [](const TableLine *a, const TableLine *b) {
        return a->page != b->page ? a->page < b->page : a->top() < b->top();
    });
    QList<TableRow> rows;
    for (const TableLine *line : body) {
        const bool newPage = rows.isEmpty() || line->page != rows.last().lines.last()->page;
        if (newPage || line->top() - rows.last().bottom > 2.2f * height)
            rows.append({{}, newPage, line->bottom()});
        rows.last().lines.append(line);
        rows.last().bottom = std::max(rows.last().bottom, line->bottom());
    }
    return rows;
}

bool isWide(QChar c)
{
    return c.unicode() >= 0x2E80;
}

// A wrapped line joined to the text before it, as running text is: nothing
// between Chinese characters, a blank between words.
void appendWrapped(QString &text, const QString &line)
{
    if (line.isEmpty())
        return;
    static const QString joiners = QStringLiteral("/-"); // "N/" and "mm" were one word
    if (!text.isEmpty() && !isWide(text.back()) && !isWide(line.front()) &&
        !joiners.contains(text.back()) && !line.front().isPunct())
        text += QLatin1Char(' ');
    text += line;
}

// Each column's text in the row: its pieces from the top down, a wrapped
// line joined as running text is (nothing between Chinese characters).
QStringList cellsOf(const TableRow &row, const QList<Column> &columns)
{
    struct Placed {
        const TextPiece *piece;
        QString text;
    };
    QList<QList<Placed>> placed(columns.size());
    for (const TableLine *line : row.lines)
        for (qsizetype i = 0; i < line->pieces.size(); ++i)
            placed[columnOf(line->pieces.at(i), columns)].append(
                {&line->pieces.at(i), line->pieceTexts.at(i)});
    QStringList cells;
    for (QList<Placed> &column : placed) {
        std::stable_sort(column.begin(), column.end(), [](const Placed &a, const Placed &b) {
            return a.piece->top < b.piece->top;
        });
        QString cell;
        for (const Placed &part : column)
            appendWrapped(cell, part.text);
        cells << cell;
    }
    return cells;
}

} // namespace

QList<TableLine> ClauseIndex::tableLines(const ClauseItem &table) const
{
    const TextPlace end = itemEnd(table);
    QList<TableLine> lines;
    for (int page = table.page; page <= end.page && page < m_pages.size(); ++page) {
        const ClausePage &source = m_pages.at(page);
        const int from = page == table.page ? table.offset : 0;
        const int to = page == end.page ? end.offset : int(source.text.size());
        auto piece = source.pieces.begin();
        for (int line = 0; line < source.lineStarts.size(); ++line) {
            const int start = std::max(source.lineStarts.at(line), from);
            const int stop =
                std::min(line + 1 < source.lineStarts.size() ? source.lineStarts.at(line + 1)
                                                             : int(source.text.size()),
                         to);
            if (stop <= start || isRepeatedLine(page, line) ||
                source.text.mid(start, stop - start).trimmed().isEmpty())
                continue;
            TableLine read;
            read.page = page;
            read.raw = source.text.mid(start, stop - start);
            while (piece != source.pieces.end() && piece->offset < start)
                ++piece;
            for (auto next = piece; next != source.pieces.end() && next->offset < stop; ++next) {
                const int pieceEnd = next + 1 != source.pieces.end() && (next + 1)->offset < stop
                                         ? (next + 1)->offset
                                         : stop;
                read.pieces.append(*next);
                read.pieceTexts.append(source.text.mid(next->offset, pieceEnd - next->offset)
                                           .simplified()
                                           .replace(QLatin1Char('\t'), QLatin1Char(' ')));
            }
            lines.append(read);
        }
    }
    return lines;
}

// The title (its label's line and the lines it wrapped onto), the rows of
// the body, then what follows it (the notes). The header that a later page
// repeats is left out.
QString ClauseIndex::tableText(const ClauseItem &table) const
{
    const QList<TableLine> lines = tableLines(table);
    // The title's line, the table's label first, is no row however it is
    // spaced; nor are its wrapped lines.
    const QList<Column> columns = columnsOf(lines.mid(1));
    if (columns.isEmpty())
        return plainSpan(table, table);
    auto header = lines.begin() + 1;
    while (header != lines.end() && isTitleLine(*header, lines, columns))
        ++header;
    if (header == lines.end())
        return plainSpan(table, table);

    // A title wrapped over lines is one line again.
    QString text;
    for (auto line = lines.begin(); line != header; ++line)
        appendWrapped(text, line->raw.trimmed());
    // The body: its rows' lines, and the titles of its parts on later
    // pages, up to a line that is no row's; what stands far below the rows
    // is the page's foot.
    const float height = typicalHeight(lines);
    QList<const TableLine *> body;
    auto line = header;
    float bottom = header->bottom(); // of the body's lines on this page
    for (; line != lines.end(); ++line) {
        if (isContinuationTitle(*line)) {
            bottom = line->bottom();
            continue;
        }
        if (line->top() - bottom > 5 * height)
            continue; // far below the rows: the page's foot
        if (!isRowLine(*line, columns))
            break;
        body.append(&*line);
        bottom = std::max(bottom, line->bottom());
    }
    const QList<TableRow> rows = rowsOf(body, height);
    if (rows.isEmpty())
        return plainSpan(table, table);
    const QStringList headerCells = cellsOf(rows.first(), columns);
    for (const TableRow &row : rows) {
        const QStringList cells = cellsOf(row, columns);
        if (&row != &rows.first() && row.pageStart && cells == headerCells)
            continue; // the header again on a later page
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    for (; line != lines.end(); ++line)
        text += line->raw;
    // The last row's empty cells stay: only the line's end goes.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}
