/*
 * Produces chapters of numbered sections, clauses, items and tables by filling templates with
 * words from named vocabularies. Vocabularies and templates are registered first. chapter then
 * walks the sections, choosing templates and expanding their {name} placeholders through pick;
 * every second section opens with a table clause followed by a generated table. All choices come
 * from one std::mt19937 seeded per chapter and passed down, so the same seed and the same
 * registrations give the same blocks.
 */
#include "ClauseGenerator.h"

#include <QRegularExpression>
#include <algorithm>

void ClauseGenerator::addVocabulary(const QString &name, const QStringList &words)
{
    // A second vocabulary under the same name replaces the first.
    m_vocabulary.insert(name, words);
}

void ClauseGenerator::addClauseTemplate(const QString &text)
{
    // Templates that mention {表} are kept apart, because chapter uses them only in the clause that
    // a table follows.
    if (text.contains(QStringLiteral("{表}")))
        m_tableClauses.append(text);
    else
        m_clauses.append(text);
}

void ClauseGenerator::addTableTemplate(const TableTemplate &table)
{
    m_tables.append(table);
}

QString ClauseGenerator::pick(const QString &vocabulary, std::mt19937 &random) const
{
    const auto found = m_vocabulary.constFind(vocabulary);
    if (found == m_vocabulary.constEnd() || found->isEmpty())
        throw TextSourceError("unknown vocabulary {" + vocabulary.toStdString() + "}");
    // The word is chosen by modulo on one draw from the generator, so each pick advances it
    // exactly once.
    return found->at(int(random() % unsigned(found->size())));
}

QString ClauseGenerator::expand(const QString &text, const QString &subject,
                                const QString &tableNumber, std::mt19937 &random) const
{
    // This matches {name} with a non-empty name that has no braces in it. {主题} takes the subject,
    // {表} takes the table number, and any other name takes a word from the vocabulary of that
    // name.
    static const QRegularExpression placeholder(QStringLiteral("\\{([^}]+)\\}"));
    QString out;
    qsizetype last = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += text.mid(last, match.capturedStart() - last);
        const QString name = match.captured(1);
        if (name == QStringLiteral("主题"))
            out += subject;
        else if (name == QStringLiteral("表"))
            out += tableNumber;
        else
            out += pick(name, random);
        last = match.capturedEnd();
    }
    // This appends the text after the last placeholder, or the whole text when there is none.
    return out + text.mid(last);
}

QList<TextBlock> ClauseGenerator::clause(const QString &number, const QString &pattern,
                                         const QString &subject, const QString &tableNumber,
                                         std::mt19937 &random) const
{
    // For example, with number 4.1.2 the pattern "lead || a || b" gives a Clause block "4.1.2
    // lead" and Item blocks "1 a" and "2 b", each part expanded on its own.
    const QStringList parts = pattern.split(QStringLiteral(" || "));
    QList<TextBlock> blocks;
    blocks.append({TextBlock::Clause,
                   number + QLatin1Char(' ') + expand(parts.first(), subject, tableNumber, random),
                   {}});
    for (int i = 1; i < parts.size(); ++i)
        blocks.append({TextBlock::Item,
                       QString::number(i) + QLatin1Char(' ') +
                           expand(parts.at(i), subject, tableNumber, random),
                       {}});
    return blocks;
}

// A table of limits: row heads from one vocabulary, column heads from
// another, values rising along each row in steps, as such tables do.
TextTable ClauseGenerator::table(const QString &number, const QString &subject,
                                 std::mt19937 &random) const
{
    const TableTemplate &shape = m_tables.at(int(random() % unsigned(m_tables.size())));
    const QStringList rowHeads = m_vocabulary.value(shape.rowVocab);
    const QStringList columnHeads = m_vocabulary.value(shape.columnVocab);
    if (rowHeads.isEmpty() || columnHeads.isEmpty())
        throw TextSourceError("table template names an unknown vocabulary");

    TextTable table;
    table.title =
        QStringLiteral("表 %1 %2").arg(number, expand(shape.title, subject, number, random));
    // There are at most five value columns and six rows, or fewer when the vocabularies are
    // shorter.
    const int columns = int(std::min<qsizetype>(columnHeads.size(), 5));
    const int rows = int(std::min<qsizetype>(rowHeads.size(), 6));
    // Rows start at a randomly chosen head and wrap around the vocabulary, so successive tables
    // can begin with different heads.
    const int rowStart = int(random() % unsigned(rowHeads.size()));

    table.rows.append(QStringList{shape.rowVocab} + columnHeads.mid(0, columns));
    // For example, min 10, max 50 and step 5 give 8 steps. A row's first value is then 10 plus 0
    // to 4 steps, which is 10 to 30. Each later column adds one or two steps, and the printed
    // value is capped at 50.
    const int steps = std::max(1, (shape.maxValue - shape.minValue) / shape.step);
    for (int r = 0; r < rows; ++r) {
        QStringList row{rowHeads.at((rowStart + r) % rowHeads.size())};
        int value = shape.minValue + shape.step * int(random() % unsigned(steps / 2 + 1));
        for (int c = 0; c < columns; ++c) {
            row.append(QString::number(std::min(value, shape.maxValue)));
            value += shape.step * int(1 + random() % 2);
        }
        table.rows.append(row);
    }
    return table;
}

QList<TextBlock> ClauseGenerator::chapter(int number, const QString &subject,
                                          const QStringList &sections, unsigned seed) const
{
    if (m_clauses.isEmpty())
        throw TextSourceError("a generated chapter needs @clause templates");
    // The chapter number is mixed into the seed, so chapters made with one seed draw different
    // sequences.
    std::mt19937 random(seed * 7919u + unsigned(number));

    QList<TextBlock> blocks;
    blocks.append({TextBlock::Chapter, QStringLiteral("%1 %2").arg(number).arg(subject), {}});
    int next = int(random() % unsigned(m_clauses.size()));
    for (int s = 0; s < sections.size(); ++s) {
        const QString section = QStringLiteral("%1.%2").arg(number).arg(s + 1);
        blocks.append({TextBlock::Section, section + QLatin1Char(' ') + sections.at(s), {}});

        // Only the second, fourth and later even-numbered sections get a table, and only when both
        // table templates and {表} clauses exist.
        const bool withTable = s % 2 == 1 && !m_tables.isEmpty() && !m_tableClauses.isEmpty();
        const int clauses = 4 + int(random() % 4);
        for (int c = 1; c <= clauses; ++c) {
            const QString clauseNumber = QStringLiteral("%1.%2").arg(section).arg(c);
            // The first clause of a table section refers to the table, and the table block follows
            // it directly.
            if (withTable && c == 1) {
                const QString tableNumber = QStringLiteral("表 %1").arg(clauseNumber);
                const QString &pattern =
                    m_tableClauses.at(int(random() % unsigned(m_tableClauses.size())));
                blocks += clause(clauseNumber, pattern, subject, tableNumber, random);
                blocks.append({TextBlock::Table, {}, table(clauseNumber, subject, random)});
                continue;
            }
            // Walk the templates in a stride so that neighbouring clauses differ.
            next = (next + 1 + int(random() % 3)) % int(m_clauses.size());
            blocks += clause(clauseNumber, m_clauses.at(next), subject, QString(), random);
        }
    }
    return blocks;
}
