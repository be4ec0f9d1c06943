/*
 * Compares two editions clause by clause and builds the rows and counts that the header's
 * EditionComparison describes. clausesOf collects the main-text clauses of each index together
 * with their compacted text. A Matcher then pairs old and new clauses in three passes: same text,
 * similar text near the expected place, then same number. Each pass touches only the clauses the
 * earlier passes left free, so the passes must run in that order. ordered then lays out the rows
 * and counts them. characterDifferences is separate: it shows, for one pair, which characters were
 * kept, deleted or inserted.
 */
#include "pdf/EditionCompare.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

namespace
{

// A text mostly the same: this share of its character pairs in common.
constexpr double kSimilar = 0.5;
// How far from where it would stand a reworded clause is looked for.
constexpr int kSimilarWindow = 40;
// Texts longer than this are not compared character by character.
constexpr qsizetype kLongestDiffed = 4000;

// A clause's index item and its compared text, computed once so that every pass reuses it.
struct Clause {
    ClauseItem item;
    QString text;
};

QList<Clause> clausesOf(const ClauseIndex &index)
{
    QList<Clause> clauses;
    // Only ClauseKind::Clause items outside the commentary are kept; chapters, sections, tables,
    // figures and formulas are left out.
    for (const ClauseItem &item : index.items())
        if (item.id.kind == ClauseKind::Clause && !item.commentary)
            clauses.append({item, comparedText(index, item)});
    return clauses;
}

// The text's pairs of neighbouring characters, each once.
QSet<quint32> pairsOf(const QString &text)
{
    QSet<quint32> pairs;
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        pairs.insert(quint32(text.at(i).unicode()) << 16 | text.at(i + 1).unicode());
    return pairs;
}

// Twice the shared pairs over the two set sizes. Example: 4 and 6 pairs with 3 shared gives 6/10 =
// 0.6, which reaches kSimilar. An empty set scores 0, so it never matches.
double similarity(const QSet<quint32> &a, const QSet<quint32> &b)
{
    if (a.isEmpty() || b.isEmpty())
        return 0;
    // Looking up the smaller set's pairs in the larger one gives the same count with fewer
    // lookups.
    const QSet<quint32> &smaller = a.size() < b.size() ? a : b;
    const QSet<quint32> &larger = a.size() < b.size() ? b : a;
    qsizetype common = 0;
    for (const quint32 pair : smaller)
        common += larger.contains(pair);
    return 2.0 * double(common) / double(a.size() + b.size());
}

// Holds references to both clause lists, so they must outlive it. m_olderOf is indexed by new
// clause and m_newerOf by old clause, with -1 meaning unpaired.
class Matcher
{
public:
    Matcher(const QList<Clause> &older, const QList<Clause> &newer)
        : m_older(older), m_newer(newer), m_olderOf(size_t(newer.size()), -1),
          m_newerOf(size_t(older.size()), -1)
    {
    }

    // Sets both directions at once. Every caller pairs only clauses that are both free, which
    // keeps the two vectors mirror images of each other.
    void pair(qsizetype o, qsizetype n)
    {
        m_olderOf[size_t(n)] = o;
        m_newerOf[size_t(o)] = n;
    }
    bool olderFree(qsizetype o) const { return m_newerOf[size_t(o)] < 0; }
    bool newerFree(qsizetype n) const { return m_olderOf[size_t(n)] < 0; }
    qsizetype olderOf(qsizetype n) const { return m_olderOf[size_t(n)]; }
    qsizetype newerOf(qsizetype o) const { return m_newerOf[size_t(o)]; }

    // The same text: of several old clauses with it, the one of the same
    // number, else the first left.
    void matchSameText()
    {
        // Old indices with identical text, listed in old-edition order.
        QHash<QString, QList<qsizetype>> byText;
        for (qsizetype o = 0; o < m_older.size(); ++o)
            byText[m_older.at(o).text].append(o);
        for (qsizetype n = 0; n < m_newer.size(); ++n) {
            auto found = byText.find(m_newer.at(n).text);
            if (found == byText.end() || found->isEmpty())
                continue;
            // Starts at the first old clause still left. A later entry with the same number
            // overrides it.
            qsizetype chosen = 0;
            for (qsizetype k = 0; k < found->size(); ++k)
                if (m_older.at(found->at(k)).item.id == m_newer.at(n).item.id)
                    chosen = k;
            pair(found->at(chosen), n);
            // Removing the chosen entry uses each old clause once. Repeated texts in the new
            // edition take successive old ones, and an emptied list is skipped.
            found->removeAt(chosen);
        }
    }

    // A text mostly the same, near where the clause would stand: the most
    // alike pairs first.
    bool matchSimilarText(const std::function<bool()> &cancelled)
    {
        struct Candidate {
            double score;
            qsizetype o, n;
        };
        std::vector<Candidate> candidates;
        QHash<qsizetype, QSet<quint32>> olderPairs;
        // A free new clause is looked for just after the old partner of the last paired new
        // clause. Example: expected 8 scans old clauses 0 to 47, since 8−40 is clamped to 0 and
        // 8+40 is exclusive.
        qsizetype expected = 0; // where in the old edition the next clause would stand
        for (qsizetype n = 0; n < m_newer.size(); ++n) {
            if (!newerFree(n)) {
                expected = olderOf(n) + 1;
                continue;
            }
            // Cancellation is asked once per free new clause.
            if (cancelled && cancelled())
                return false;
            const QSet<quint32> pairs = pairsOf(m_newer.at(n).text);
            const qsizetype from = std::max<qsizetype>(0, expected - kSimilarWindow);
            const qsizetype to = std::min(m_older.size(), expected + kSimilarWindow);
            for (qsizetype o = from; o < to; ++o) {
                if (!olderFree(o))
                    continue;
                // Old pair sets are cached because neighbouring windows overlap.
                auto known = olderPairs.find(o);
                if (known == olderPairs.end())
                    known = olderPairs.insert(o, pairsOf(m_older.at(o).text));
                const double score = similarity(pairs, *known);
                if (score >= kSimilar)
                    candidates.push_back({score, o, n});
            }
        }
        // Ties keep their discovery order, which is by new index and then old index.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate &a, const Candidate &b) { return a.score > b.score; });
        // Greedy: the highest scores claim their clauses first, and a candidate whose old or new
        // clause is already taken is dropped.
        for (const Candidate &candidate : candidates)
            if (olderFree(candidate.o) && newerFree(candidate.n))
                pair(candidate.o, candidate.n);
        return true;
    }

    // What is left pairs by number: a clause rewritten where it stood.
    void matchSameNumber()
    {
        // insert overwrites, so if numbers repeat the last free old clause with that number is
        // kept.
        QHash<QString, qsizetype> freeOlder;
        for (qsizetype o = 0; o < m_older.size(); ++o)
            if (olderFree(o))
                freeOlder.insert(m_older.at(o).item.id.number, o);
        for (qsizetype n = 0; n < m_newer.size(); ++n) {
            if (!newerFree(n))
                continue;
            const auto found = freeOlder.constFind(m_newer.at(n).item.id.number);
            // Two new clauses with the same number could both find this old one; the free check
            // keeps it from being paired twice.
            if (found != freeOlder.constEnd() && olderFree(*found))
                pair(*found, n);
        }
    }

private:
    const QList<Clause> &m_older;
    const QList<Clause> &m_newer;
    std::vector<qsizetype> m_olderOf;
    std::vector<qsizetype> m_newerOf;
};

void count(EditionComparison &comparison, ClauseChange change)
{
    switch (change) {
    case ClauseChange::Same:
        ++comparison.same;
        break;
    case ClauseChange::Changed:
        ++comparison.changed;
        break;
    case ClauseChange::Added:
        ++comparison.added;
        break;
    case ClauseChange::Removed:
        ++comparison.removed;
        break;
    }
}

// The new edition's clauses in order; each removed one after the row of
// the nearest old clause before it that is still there (at the start when
// there is none).
EditionComparison ordered(const QList<Clause> &older, const QList<Clause> &newer,
                          const Matcher &matcher)
{
    // Each free old clause is keyed by the nearest paired old clause before it. Example: with old
    // 0 and 3 paired and 1, 2 free, the map holds 0 → {1, 2}.
    QHash<qsizetype, QList<qsizetype>> removedAfter; // old anchor (-1: start) -> removed
    qsizetype anchor = -1;
    for (qsizetype o = 0; o < older.size(); ++o) {
        if (matcher.olderFree(o))
            removedAfter[anchor].append(o);
        else
            anchor = o;
    }
    EditionComparison comparison;
    auto append = [&comparison](ComparedClause clause) {
        count(comparison, clause.change);
        comparison.clauses.append(std::move(clause));
    };
    auto appendRemoved = [&](qsizetype after) {
        for (const qsizetype o : removedAfter.value(after))
            append({ClauseChange::Removed, older.at(o).item, std::nullopt});
    };
    // Removed clauses that come before every paired old clause open the list.
    appendRemoved(-1);
    for (qsizetype n = 0; n < newer.size(); ++n) {
        const qsizetype o = matcher.olderOf(n);
        if (o < 0) {
            append({ClauseChange::Added, std::nullopt, newer.at(n).item});
            continue;
        }
        // A pair found by similarity or by number whose compacted texts differ is Changed; a pair
        // with the same text but renumbered still counts as Same.
        const bool same = older.at(o).text == newer.at(n).text;
        append({same ? ClauseChange::Same : ClauseChange::Changed, older.at(o).item,
                newer.at(n).item});
        // Removed clauses follow the row of their anchor's partner, wherever that row falls in the
        // new edition's order.
        appendRemoved(o);
    }
    return comparison;
}

} // namespace

QString EditionComparison::summary() const
{
    return QStringLiteral("新增 %1 条，删除 %2 条，修改 %3 条，未变 %4 条")
        .arg(added)
        .arg(removed)
        .arg(changed)
        .arg(same);
}

namespace
{

// A letter or digit of a script written with spaces between its words.
bool isSpacedWordChar(QChar c)
{
    // Han characters are excluded, so a blank next to them is dropped; letters and digits of any
    // other script keep a single space.
    return c.isLetterOrNumber() && c.script() != QChar::Script_Han;
}

} // namespace

// Line breaks and blanks differ between printings of the same words, so they
// go; only a blank between two Latin words or numbers is part of the text
// ("weathering test"), and it stays as one space.
QString compactedText(const QString &text)
{
    QString compact;
    compact.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            // Remembered only after some text, so leading blanks vanish, and trailing blanks are
            // never appended.
            blank = !compact.isEmpty();
            continue;
        }
        // "weathering\n  test" becomes "weathering test"; "C30 混凝土" becomes "C30混凝土".
        if (blank && isSpacedWordChar(compact.back()) && isSpacedWordChar(c))
            compact.append(QLatin1Char(' '));
        blank = false;
        compact.append(c);
    }
    return compact;
}

QString comparedText(const ClauseIndex &index, const ClauseItem &item)
{
    // mid(item.length) drops the clause's label before compacting.
    return compactedText(index.itemText(item).mid(item.length));
}

EditionComparison compareEditions(const ClauseIndex &older, const ClauseIndex &newer,
                                  const std::function<bool()> &cancelled)
{
    const QList<Clause> olderClauses = clausesOf(older);
    const QList<Clause> newerClauses = clausesOf(newer);
    Matcher matcher(olderClauses, newerClauses);
    matcher.matchSameText();
    // A cancelled comparison returns an empty result. The number pass and the ordering are not
    // asked about cancellation.
    if (!matcher.matchSimilarText(cancelled))
        return {};
    matcher.matchSameNumber();
    return ordered(olderClauses, newerClauses, matcher);
}

namespace
{

void appendRun(QList<TextDifference> &runs, TextDifference::Kind kind, QChar c)
{
    // Consecutive characters of the same kind merge into one run.
    if (runs.isEmpty() || runs.back().kind != kind)
        runs.append({kind, QString()});
    runs.back().text.append(c);
}

void appendText(QList<TextDifference> &runs, TextDifference::Kind kind, const QString &text)
{
    if (!text.isEmpty())
        runs.append({kind, text});
}

} // namespace

// The longest common subsequence of what lies between the common start and
// the common end, by the table of its lengths.
QList<TextDifference> characterDifferences(const QString &older, const QString &newer)
{
    qsizetype head = 0;
    while (head < older.size() && head < newer.size() && older.at(head) == newer.at(head))
        ++head;
    qsizetype tail = 0;
    // Bounding tail by the length left after head keeps the two from overlapping. Example: "abab"
    // against "ab" gives head 2 and tail 0.
    while (tail < older.size() - head && tail < newer.size() - head &&
           older.at(older.size() - 1 - tail) == newer.at(newer.size() - 1 - tail))
        ++tail;
    const QString a = older.mid(head, older.size() - head - tail);
    const QString b = newer.mid(head, newer.size() - head - tail);

    QList<TextDifference> runs;
    appendText(runs, TextDifference::Kept, older.left(head));
    // Above kLongestDiffed characters the (n+1)(m+1) table is not built; the middle becomes one
    // deletion and one insertion.
    if (a.size() > kLongestDiffed || b.size() > kLongestDiffed) {
        appendText(runs, TextDifference::Deleted, a);
        appendText(runs, TextDifference::Inserted, b);
    } else {
        const size_t rows = size_t(a.size()) + 1;
        const size_t columns = size_t(b.size()) + 1;
        // common[i*columns+j] is the length of the longest common subsequence of a from i and b
        // from j. It is at most 4000 here, so quint16 holds it.
        std::vector<quint16> common(rows * columns, 0);
        for (qsizetype i = a.size() - 1; i >= 0; --i)
            for (qsizetype j = b.size() - 1; j >= 0; --j)
                common[size_t(i) * columns + size_t(j)] =
                    a.at(i) == b.at(j)
                        ? quint16(common[size_t(i + 1) * columns + size_t(j + 1)] + 1)
                        : std::max(common[size_t(i + 1) * columns + size_t(j)],
                                   common[size_t(i) * columns + size_t(j + 1)]);
        qsizetype i = 0;
        qsizetype j = 0;
        // Equal characters are kept. Otherwise the old character is deleted when that loses no
        // common length compared with skipping the new one, so at a tie deletions come before
        // insertions.
        while (i < a.size() || j < b.size()) {
            if (i < a.size() && j < b.size() && a.at(i) == b.at(j)) {
                appendRun(runs, TextDifference::Kept, a.at(i));
                ++i, ++j;
            } else if (i < a.size() &&
                       (j == b.size() || common[size_t(i + 1) * columns + size_t(j)] >=
                                             common[size_t(i) * columns + size_t(j + 1)])) {
                appendRun(runs, TextDifference::Deleted, a.at(i++));
            } else {
                appendRun(runs, TextDifference::Inserted, b.at(j++));
            }
        }
    }
    // The common end is the same in both texts; it is joined to a trailing Kept run instead of
    // starting a new one.
    if (tail > 0) {
        if (!runs.isEmpty() && runs.back().kind == TextDifference::Kept)
            runs.back().text += older.right(tail);
        else
            runs.append({TextDifference::Kept, older.right(tail)});
    }
    return runs;
}
