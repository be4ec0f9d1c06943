#include "pdf/ClauseOrder.h"

#include "pdf/ClauseNumber.h"

#include <QHash>

#include <algorithm>

namespace
{

// The best chain found so far: its weight and where it ends. Of two of
// equal weight the one ending earlier wins, as the quadratic search that
// tried the starts in order kept the first.
struct Chain {
    int weight = 0;
    qsizetype end = -1;

    bool betterThan(const Chain &other) const
    {
        return weight > other.weight ||
               (weight == other.weight && end >= 0 && (other.end < 0 || end < other.end));
    }
};

void keepBetter(Chain &kept, const Chain &offered)
{
    if (offered.betterThan(kept))
        kept = offered;
}

// The best chain ending at a key below a given rank: a Fenwick tree over
// the ranks of the distinct keys, each node the best of its range.
class ChainsBelow
{
public:
    explicit ChainsBelow(qsizetype ranks) : m_nodes(ranks + 1) {}

    void add(qsizetype rank, const Chain &chain)
    {
        for (qsizetype i = rank + 1; i < m_nodes.size(); i += i & -i)
            keepBetter(m_nodes[i], chain);
    }
    Chain below(qsizetype rank) const
    {
        Chain best;
        for (qsizetype i = rank; i > 0; i -= i & -i)
            keepBetter(best, m_nodes.at(i));
        return best;
    }

private:
    QList<Chain> m_nodes;
};

// A key's part: the first `length` numbers, and for letterStep chains
// ending at keys whose next number is a digit's.
struct Prefix {
    QList<int> numbers;
    bool letterStep = false;
    friend bool operator==(const Prefix &, const Prefix &) = default;
};

size_t qHash(const Prefix &prefix, size_t seed = 0)
{
    return qHashMulti(seed, prefix.numbers, prefix.letterStep);
}

// The best chains that end at the items a key can follow as the very next
// one. isNextClause(previous, next) holds when previous is next cut short
// and next goes on with first subparts (4.2 → 4.2.1), or when previous
// shares next's first m-1 numbers, its m-th is one less (or any digit's
// when next's m-th is appendix A), whatever follows, and next goes on
// with first subparts after its m-th (4.1.7 → 4.2.1).
class ChainsBeforeNext
{
public:
    void add(const QList<int> &key, const Chain &chain)
    {
        keepBetter(m_exact[key], chain);
        for (qsizetype m = 1; m <= key.size(); ++m) {
            keepBetter(m_prefixed[{key.first(m), false}], chain);
            if (key.at(m - 1) < letterA())
                keepBetter(m_prefixed[{key.first(m - 1), true}], chain);
        }
    }

    Chain before(const QList<int> &next) const
    {
        Chain best;
        for (qsizetype m = next.size() - 1; m >= 1; --m)
            if (goesOnWithFirstSubparts(next, m))
                keepBetter(best, m_exact.value(next.first(m)));
        for (qsizetype m = 1; m <= next.size(); ++m) {
            if (!goesOnWithFirstSubparts(next, m))
                continue;
            QList<int> stepped = next.first(m);
            --stepped.last();
            keepBetter(best, m_prefixed.value({stepped, false}));
            if (next.at(m - 1) == letterA())
                keepBetter(best, m_prefixed.value({next.first(m - 1), true}));
        }
        return best;
    }

private:
    static int letterA()
    {
        static const int key = clauseSortKey(QStringLiteral("A")).constFirst();
        return key;
    }
    // Whether the next item is a first subpart after its first m numbers
    // (or ends there): the item cut short is followed by it exactly then,
    // so isNextClause says so, with no copy of its rules here.
    static bool goesOnWithFirstSubparts(const QList<int> &next, qsizetype m)
    {
        return m == next.size() || isNextClause(next.first(m), next);
    }

    QHash<QList<int>, Chain> m_exact;
    QHash<Prefix, Chain> m_prefixed;
};

QList<qsizetype> ranksOf(const QList<QList<int>> &keys)
{
    QList<QList<int>> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QList<qsizetype> ranks;
    ranks.reserve(keys.size());
    for (const QList<int> &key : keys)
        ranks.append(std::lower_bound(sorted.begin(), sorted.end(), key) - sorted.begin());
    return ranks;
}

} // namespace

QList<qsizetype> heaviestIncreasingRun(const QList<QList<int>> &keys, const QList<int> &weights,
                                       int nextBonus, const std::function<bool()> &cancelled)
{
    const qsizetype count = keys.size();
    const QList<qsizetype> ranks = ranksOf(keys);
    ChainsBelow below(count);
    ChainsBeforeNext beforeNext;
    QList<qsizetype> before(count, -1);
    Chain last;
    for (qsizetype j = 0; j < count; ++j) {
        if (cancelled && j % 4096 == 0 && cancelled())
            return {};
        Chain chain = below.below(ranks.at(j));
        if (nextBonus > 0) {
            Chain stepped = beforeNext.before(keys.at(j));
            if (stepped.end >= 0)
                stepped.weight += nextBonus;
            keepBetter(chain, stepped);
        }
        before[j] = chain.end;
        const Chain here{chain.weight + weights.at(j), j};
        below.add(ranks.at(j), here);
        if (nextBonus > 0)
            beforeNext.add(keys.at(j), here);
        keepBetter(last, here);
    }
    QList<qsizetype> run;
    for (qsizetype j = last.end; j >= 0; j = before.at(j))
        run.prepend(j);
    return run;
}
