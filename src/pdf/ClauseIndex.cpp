#include "pdf/ClauseIndex.h"

#include "pdf/ClauseOrder.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace
{

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x3000) ||
           c == QChar(0xA0);
}

// Words that tie a number to the sentence around it: "4.1.3条的规定",
// "表4.1.3的规定", "表4.1.3中". No item's own text starts with them.
bool isReferenceWord(QChar c)
{
    static const QString words = QStringLiteral("条款项节章的中所");
    return words.contains(c);
}

// A number as printed at a line start, with what follows it.
struct LineStart {
    ClauseNumber id;
    int labelLength = 0; // "表 4.1.3": the label and the number
    QChar after;         // the character after the label
    QString rest;        // the rest of the printed text line
};

std::optional<LineStart> readLineStart(const QString &line)
{
    // The label, the number, and the blank or Chinese character after it.
    static const QRegularExpression start(QStringLiteral(
        "^(?:(附录)\\s?([A-Z])|([表图])\\s?((?:[0-9]{1,2}|[A-Z])(?:\\.[0-9]{1,2}){0,2}"
        "(?:-[0-9]{1,2})?)|((?:[0-9]{1,2}|[A-Z])(?:\\.[0-9]{1,2}){0,2}))"
        "(?=[\\s\\x{3000}\\x{3400}-\\x{4DBF}\\x{4E00}-\\x{9FFF}])"));
    const QRegularExpressionMatch match = start.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    LineStart found;
    found.labelLength = int(match.capturedLength(0));
    found.after = line.at(found.labelLength);
    found.rest = line.mid(found.labelLength).trimmed();
    if (match.hasCaptured(2)) {
        found.id = {ClauseKind::Appendix, match.captured(2)};
    } else if (match.hasCaptured(4)) {
        const ClauseKind kind =
            match.captured(3) == QStringLiteral("表") ? ClauseKind::Table : ClauseKind::Figure;
        found.id = {kind, match.captured(4)};
    } else {
        const QString number = match.captured(5);
        if (number.front().isLetter() && !number.contains(QLatin1Char('.')))
            return std::nullopt; // a letter alone is no item; 附录B is
        found.id = {kindOfNumber(number), number};
    }
    return found;
}

bool isHeading(ClauseKind kind)
{
    return kind == ClauseKind::Chapter || kind == ClauseKind::Section ||
           kind == ClauseKind::Appendix;
}

// A line of a table of contents: a heading, then its page number.
bool isContentsLine(const LineStart &start)
{
    static const QRegularExpression pageAtEnd(QStringLiteral("[\\s.…·]\\(?[0-9]{1,4}\\)?$"));
    return isHeading(start.id.kind) && pageAtEnd.match(start.rest).hasMatch();
}

// How sure a line start is to begin an item, before the order decides: a
// blank after the number is the printed form; a heading is short and has
// no sentence in it (the items listed under a clause, "4 确定构造措施；",
// also start with a number). 0: no item.
int weightOf(const LineStart &start)
{
    if (isReferenceWord(start.after) || isContentsLine(start))
        return 0;
    const bool spaced = isBlank(start.after);
    if (start.id.kind == ClauseKind::Table || start.id.kind == ClauseKind::Figure)
        return spaced ? 2 : 1;
    if (!isHeading(start.id.kind))
        return spaced ? 4 : 2;
    static const QRegularExpression sentence(QStringLiteral("[，。；：,;]"));
    if (start.rest.startsWith(QStringLiteral("《")))
        return 0; // a standard cited in a list
    if (start.rest.size() > 40 || sentence.match(start.rest).hasMatch())
        return 1;
    return spaced ? 4 : 3;
}

// A formula's number at the right end of its line: "N ≤ fA    (5.2.1)".
// A sentence that names a formula ("按公式（5.2.1）") is no formula.
std::optional<std::pair<ClauseNumber, int>> formulaAtEnd(const QString &line)
{
    static const QRegularExpression label(QStringLiteral(
        R"re((?<!式)\s*([(（]\s?((?:[0-9]{1,2}|[A-Z])(?:\.[0-9]{1,2}){1,2}(?:-[0-9]{1,2})?))re"
        R"re(\s?[)）])\s*$)re"));
    const QRegularExpressionMatch match = label.match(withAsciiForms(line));
    if (!match.hasMatch() || match.capturedStart(1) == 0)
        return std::nullopt;
    return std::pair(ClauseNumber{ClauseKind::Formula, match.captured(2)},
                     int(match.capturedStart(1)));
}

struct Candidate {
    ClauseItem item;
    QList<int> key;
    int weight = 0;
};

// The candidates that keep the numbering's order and weigh the most: a
// longest increasing run, each start weighted, and a bonus where one item
// is the very next of the one before it (4.1.2 → 4.1.3), so that a number
// named in a sentence loses to the item that really follows. Nothing when
// cancelled.
QList<ClauseItem> orderedItems(const QList<Candidate> &candidates, int nextBonus,
                               const std::function<bool()> &cancelled)
{
    QList<QList<int>> keys;
    QList<int> weights;
    keys.reserve(candidates.size());
    weights.reserve(candidates.size());
    for (const Candidate &candidate : candidates) {
        keys.append(candidate.key);
        weights.append(candidate.weight);
    }
    QList<ClauseItem> items;
    for (const qsizetype at : heaviestIncreasingRun(keys, weights, nextBonus, cancelled))
        items.append(candidates.at(at).item);
    return items;
}

QString withoutBlanks(QString line)
{
    line.removeIf([](QChar c) { return c.isSpace(); });
    return line;
}

bool isCommentaryTitle(const QString &line)
{
    return withoutBlanks(line) == QStringLiteral("条文说明");
}

// The parts after the appendices list numbered lines that are no items:
// the wording conventions and the standards cited ("1 《……》GB 59002").
bool isBackMatterTitle(const QString &line)
{
    static const QRegularExpression title(QStringLiteral("^(本.{1,3}用词说明|引用标准名录)$"));
    return title.match(withoutBlanks(line)).hasMatch();
}

// The candidates of one part (main text or commentary), by kind of run.
struct PartCandidates {
    QList<Candidate> numbered;
    QList<Candidate> tables;
    QList<Candidate> figures;
    QList<Candidate> formulas;
};

class IndexBuilder
{
public:
    IndexBuilder(const QList<ClausePage> &pages, const std::function<bool()> &cancelled)
        : m_pages(pages), m_cancelled(cancelled)
    {
    }

    // Where the numbered text ends, found by build().
    QList<TextPlace> stops;

    QList<ClauseItem> build()
    {
        for (int page = 0; page < m_pages.size(); ++page) {
            if (m_cancelled && m_cancelled())
                return {};
            readPage(page);
        }
        QList<ClauseItem> items = itemsOf(m_main) + itemsOf(m_commentary);
        std::sort(items.begin(), items.end(), [](const ClauseItem &a, const ClauseItem &b) {
            return std::pair(a.page, a.offset) < std::pair(b.page, b.offset);
        });
        return items;
    }

private:
    void readPage(int page)
    {
        const ClausePage &source = m_pages.at(page);
        for (qsizetype i = 0; i < source.lineStarts.size(); ++i) {
            const int begin = source.lineStarts.at(i);
            const int end = i + 1 < source.lineStarts.size() ? source.lineStarts.at(i + 1)
                                                             : int(source.text.size());
            readLine(page, begin, source.text.mid(begin, end - begin), source.lineTops.value(i));
        }
    }

    void readLine(int page, int offset, const QString &printed, float top)
    {
        if (!m_inCommentary && isCommentaryTitle(printed)) {
            if (!m_inBackMatter)
                stops.append({page, offset});
            m_inCommentary = true;
            m_inBackMatter = false;
            return;
        }
        if (!m_inCommentary && !m_inBackMatter && isBackMatterTitle(printed)) {
            stops.append({page, offset});
            m_inBackMatter = true;
        }
        if (m_inBackMatter)
            return;
        int blanks = 0;
        while (blanks < printed.size() && isBlank(printed.at(blanks)))
            ++blanks;
        // The rest of the text line: a heading's title, or the contents' page.
        const QString &text = m_pages.at(page).text;
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), offset);
        if (lineEnd < 0)
            lineEnd = text.size();
        const QString textLine = text.mid(offset + blanks, lineEnd - offset - blanks);
        readFormula(page, offset + blanks, textLine, top);
        const std::optional<LineStart> start = readLineStart(textLine);
        if (!start)
            return;
        const int weight = weightOf(*start);
        if (weight == 0)
            return;
        Candidate candidate{
            {start->id, page, offset + blanks, start->labelLength, top, m_inCommentary},
            clauseSortKey(start->id.number),
            weight};
        PartCandidates &part = m_inCommentary ? m_commentary : m_main;
        if (start->id.kind == ClauseKind::Table)
            part.tables.append(candidate);
        else if (start->id.kind == ClauseKind::Figure)
            part.figures.append(candidate);
        else
            part.numbered.append(candidate);
    }

    void readFormula(int page, int offset, const QString &line, float top)
    {
        const auto formula = formulaAtEnd(line);
        if (!formula)
            return;
        const auto [id, at] = *formula;
        const qsizetype close = line.size() - 1 - [&line] {
            qsizetype trailing = 0;
            while (trailing < line.size() && line.at(line.size() - 1 - trailing).isSpace())
                ++trailing;
            return trailing;
        }();
        PartCandidates &part = m_inCommentary ? m_commentary : m_main;
        part.formulas.append({{id, page, offset + at, int(close - at + 1), top, m_inCommentary},
                              clauseSortKey(id.number),
                              1});
    }

    QList<ClauseItem> itemsOf(const PartCandidates &part) const
    {
        // Tables and figures are numbered after their clauses, with gaps:
        // only the order counts.
        return orderedItems(part.numbered, 2, m_cancelled) +
               orderedItems(part.tables, 0, m_cancelled) +
               orderedItems(part.figures, 0, m_cancelled) +
               orderedItems(part.formulas, 0, m_cancelled);
    }

    const QList<ClausePage> &m_pages;
    const std::function<bool()> &m_cancelled;
    bool m_inCommentary = false;
    bool m_inBackMatter = false;
    PartCandidates m_main;
    PartCandidates m_commentary;
};

} // namespace

namespace
{

QString lineText(const ClausePage &page, int line)
{
    const int from = page.lineStarts.at(line);
    const int to =
        line + 1 < page.lineStarts.size() ? page.lineStarts.at(line + 1) : int(page.text.size());
    return page.text.mid(from, to - from);
}

// A page's first or last line as compared across pages: trimmed, digits
// as '#', so that "· 12 ·" and "· 13 ·" are one line.
// A line with each run of digits as one '#': the page numbers "· 9 ·" and
// "· 10 ·" are one shape, so that the pages past 9 of a short standard
// still count among those that carry it.
QString lineShape(const QString &line)
{
    const QString trimmed = line.trimmed();
    QString shape;
    shape.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        if (!c.isDigit())
            shape += c;
        else if (shape.isEmpty() || shape.back() != QLatin1Char('#'))
            shape += QLatin1Char('#');
    }
    return shape;
}

// The first and last lines that stand alike on most pages.
QSet<QString> repeatedLines(const QList<ClausePage> &pages)
{
    QHash<QString, int> counts;
    for (const ClausePage &page : pages) {
        if (page.lineStarts.isEmpty())
            continue;
        QSet<QString> ends{lineShape(lineText(page, 0)),
                           lineShape(lineText(page, int(page.lineStarts.size()) - 1))};
        for (const QString &shape : ends)
            ++counts[shape];
    }
    QSet<QString> repeated;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (!it.key().isEmpty() && it.value() >= 3 && it.value() * 2 >= pages.size())
            repeated.insert(it.key());
    return repeated;
}

// The pages before the main text begins (the cover, the announcement, the
// foreword, the contents), where the mandatory clauses are named.
QString frontText(const QList<ClausePage> &pages, const QList<ClauseItem> &items)
{
    constexpr int frontPagesWithoutItems = 10;
    const auto first = std::find_if(items.begin(), items.end(),
                                    [](const ClauseItem &item) { return !item.commentary; });
    const int end = first != items.end() ? first->page : frontPagesWithoutItems;
    QString text;
    for (int page = 0; page < std::min(end, int(pages.size())); ++page)
        text += pages.at(page).text + QLatin1Char('\n');
    return text;
}

bool endsSentence(const QString &text)
{
    static const QString enders = QStringLiteral("。；：！？.;:!?");
    return text.isEmpty() || enders.contains(text.back());
}

} // namespace

ClauseIndex ClauseIndex::build(const QList<ClausePage> &pages,
                               const std::function<bool()> &cancelled)
{
    ClauseIndex index;
    IndexBuilder builder(pages, cancelled);
    index.m_items = builder.build();
    if (cancelled && cancelled())
        return {};
    index.m_stops = builder.stops;
    index.m_pages = pages;
    index.m_repeatedLines = repeatedLines(pages);
    index.m_mandatory = MandatoryClauses::read(frontText(pages, index.m_items));
    return index;
}

bool ClauseIndex::isRepeatedLine(int page, int line) const
{
    const ClausePage &source = m_pages.at(page);
    const bool atEnd = line == 0 || line + 1 == source.lineStarts.size();
    return atEnd && m_repeatedLines.contains(lineShape(lineText(source, line)));
}

bool ClauseIndex::isRunningLine(int page, int offset) const
{
    if (page < 0 || page >= m_pages.size())
        return false;
    const QList<int> &starts = m_pages.at(page).lineStarts;
    const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
    const int line = std::max(0, int(after - starts.begin()) - 1);
    return isRepeatedLine(page, line);
}

// The page's text between two offsets, its running heads and page number
// left out.
QString ClauseIndex::pageSpan(int page, int from, int to) const
{
    const ClausePage &source = m_pages.at(page);
    QString text;
    for (int line = 0; line < source.lineStarts.size(); ++line) {
        const int start = source.lineStarts.at(line);
        const int end = line + 1 < source.lineStarts.size() ? source.lineStarts.at(line + 1)
                                                            : int(source.text.size());
        if (end <= from || start >= to || isRepeatedLine(page, line))
            continue;
        text += source.text.mid(std::max(start, from), std::min(end, to) - std::max(start, from));
    }
    return text;
}

std::optional<TextPlace> ClauseIndex::stopAfter(TextPlace place) const
{
    const auto stop = std::upper_bound(m_stops.begin(), m_stops.end(), place);
    return stop == m_stops.end() ? std::nullopt : std::optional(*stop);
}

TextPlace ClauseIndex::itemEnd(const ClauseItem &item) const
{
    const int lastPage = int(m_pages.size()) - 1;
    TextPlace end{lastPage, lastPage >= 0 ? int(m_pages.at(lastPage).text.size()) : 0};
    if (const std::optional<ClauseItem> next = nextItem(item))
        end = next->place();
    if (const std::optional<TextPlace> stop = stopAfter(item.place()))
        end = std::min(end, *stop);
    return end;
}

QString ClauseIndex::itemText(const ClauseItem &item) const
{
    return spanText(item, item);
}

// The text of items that hold no table: the pages' lines as they run, a
// paragraph broken by a page break joined again.
QString ClauseIndex::plainSpan(const ClauseItem &first, const ClauseItem &last) const
{
    if (first.page < 0 || first.page >= m_pages.size())
        return QString();
    const TextPlace end = itemEnd(last);
    QString text;
    for (int page = first.page; page <= end.page; ++page) {
        const int from = page == first.page ? first.offset : 0;
        const int to = page == end.page ? end.offset : int(m_pages.at(page).text.size());
        QString part = pageSpan(page, from, to).trimmed();
        if (part.isEmpty())
            continue;
        if (!text.isEmpty())
            text += endsSentence(text) ? QStringLiteral("\n") : QString();
        text += part;
    }
    return text.trimmed();
}

// Tables read by their own rules; what lies between them as it runs.
QString ClauseIndex::spanText(const ClauseItem &first, const ClauseItem &last) const
{
    const auto from = std::find(m_items.begin(), m_items.end(), first);
    const auto to = std::find(from, m_items.end(), last);
    if (from == m_items.end() || to == m_items.end())
        return plainSpan(first, last);
    QStringList parts;
    auto run = from; // the first item of the run of plain items not yet written
    for (auto item = from; item <= to; ++item) {
        if (item->id.kind != ClauseKind::Table)
            continue;
        if (run != item)
            parts << plainSpan(*run, *(item - 1));
        parts << tableText(*item);
        run = item + 1;
    }
    if (run <= to)
        parts << plainSpan(*run, *to);
    parts.removeAll(QString());
    return parts.join(QLatin1Char('\n'));
}

std::optional<ClauseItem> ClauseIndex::find(const ClauseNumber &number, bool commentary) const
{
    for (const ClauseItem &item : m_items)
        if (item.id == number && item.commentary == commentary)
            return item;
    return std::nullopt;
}

std::optional<ClauseItem> ClauseIndex::itemAt(int page, int offset) const
{
    const TextPlace place{page, offset};
    const auto after = std::upper_bound(
        m_items.begin(), m_items.end(), place,
        [](const TextPlace &at, const ClauseItem &item) { return at < item.place(); });
    if (after == m_items.begin())
        return std::nullopt;
    const ClauseItem &item = *(after - 1);
    if (const std::optional<TextPlace> stop = stopAfter(item.place()); stop && *stop <= place)
        return std::nullopt;
    return item;
}

std::optional<ClauseItem> ClauseIndex::itemAtHeight(int page, double top) const
{
    // A line cut by the view's top edge still counts as shown.
    constexpr double kCutLine = 2;
    for (int at = std::max(page, 0); at < m_pages.size(); ++at) {
        const ClausePage &source = m_pages.at(at);
        for (int line = 0; line < source.lineStarts.size(); ++line) {
            if (at == page && source.lineTops.value(line) < top - kCutLine)
                continue;
            if (isRepeatedLine(at, line) || lineText(source, line).trimmed().isEmpty())
                continue;
            return itemAt(at, source.lineStarts.at(line));
        }
    }
    return std::nullopt;
}

std::optional<ClauseItem> ClauseIndex::itemUnder(int page, double y) const
{
    if (page < 0 || page >= m_pages.size())
        return std::nullopt;
    const ClausePage &source = m_pages.at(page);
    std::optional<int> under;
    for (int line = 0; line < source.lineStarts.size(); ++line)
        if (source.lineTops.value(line) <= y && !isRepeatedLine(page, line))
            under = source.lineStarts.at(line);
    return under ? itemAt(page, *under) : std::nullopt;
}

QList<ClauseItem> ClauseIndex::itemsBetween(TextPlace from, TextPlace to) const
{
    QList<ClauseItem> items;
    if (const std::optional<ClauseItem> first = itemAt(from))
        items.append(*first);
    for (const ClauseItem &item : m_items)
        if (from < item.place() && item.place() < to)
            items.append(item);
    return items;
}

std::optional<ClauseItem> ClauseIndex::nextItem(const ClauseItem &item) const
{
    const auto at = std::find(m_items.begin(), m_items.end(), item);
    if (at == m_items.end() || at + 1 == m_items.end())
        return std::nullopt;
    return *(at + 1);
}
