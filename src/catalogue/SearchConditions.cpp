#include "catalogue/SearchConditions.h"

#include "platform/Blanks.h"

#include <stdexcept>

const std::array<FieldCondition, kFieldConditionCount> FieldConditions = {{
    {"规范名称", "a.name"},
    {"规范类别", "b.name"},
    {"规范编号", "a.num"},
    {"备案号", "a.baknum"},
    {"替代规范号", "a.altnum"},
    {"批准部门", "a.ApproveDept"},
    {"主编部门", "a.ChiefDept"},
    {"批准日期", "a.ApproveDate"},
    {"施行日期", "a.StartDate"},
    {"主编单位", "a.ChiefUnit"},
    {"参编单位", "a.PartUnit"},
    {"主要起草人", "a.Drafters"},
}};

namespace
{

const QString kContentColumn = QStringLiteral("a.Content");

// The words of a search box: a run of blanks is one separator.
QStringList wordsOf(const QString &boxText)
{
    return splitAtBlanks(boxText);
}

// The page holds the word, case, width and line breaks aside
// (catalogue/WordMatch.h).
SqlCondition holdsWordTerm(const QString &word)
{
    return {QStringLiteral("holds_word(") + kContentColumn + QStringLiteral(", ?)"), {word}};
}

SqlCondition holdsWordCondition(const QString &word)
{
    SqlCondition term = holdsWordTerm(word);
    term.sql.prepend(QStringLiteral(" and "));
    return term;
}

void appendTerm(SqlCondition &condition, const SqlCondition &term)
{
    condition.sql += term.sql;
    condition.values += term.values;
}

} // namespace

std::optional<FullTextSearch> buildFullTextSearch(const QString &allWords, const QString &anyWords)
{
    FullTextSearch search;

    // Every word of the first box must occur in the page.
    const QStringList all = wordsOf(allWords);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString &word = all.at(i);
        appendTerm(search.condition, holdsWordCondition(word));
        if (i > 0)
            search.caption += QStringLiteral(" AND ");
        search.caption += word;
        search.keywords += word + QLatin1Char(' ');
    }

    // At least one word of the second box must occur in it. In the caption
    // the second group follows the first as " AND (w1 OR w2)", the way a
    // reader would write the condition; alone it is "w1 OR w2".
    const QStringList any = wordsOf(anyWords);
    SqlCondition anyCondition;
    for (qsizetype i = 0; i < any.size(); ++i) {
        const QString &word = any.at(i);
        if (i > 0) {
            search.caption += QStringLiteral(" OR ");
            anyCondition.sql += QStringLiteral(" or ");
        } else if (!search.caption.isEmpty()) {
            search.caption += QStringLiteral(" AND (");
        }
        appendTerm(anyCondition, holdsWordTerm(word));
        search.caption += word;
        search.keywords += word + QLatin1Char(' ');
    }
    if (!all.isEmpty() && !any.isEmpty())
        search.caption += QLatin1Char(')');

    if (search.condition.isEmpty() && anyCondition.isEmpty())
        return std::nullopt;
    if (!anyCondition.isEmpty())
        appendTerm(
            search.condition,
            {QStringLiteral(" and (") + anyCondition.sql + QLatin1Char(')'), anyCondition.values});
    return search;
}

namespace
{

// Standard numbers are written with blanks or without ("GB 59001-2021",
// "GB59001"): in the number fields neither side's blanks count (LIKE
// already ignores the case of Latin letters).
bool isNumberField(int field)
{
    const QLatin1String column(FieldConditions[size_t(field)].column);
    return column == QLatin1String("a.num") || column == QLatin1String("a.baknum") ||
           column == QLatin1String("a.altnum");
}

SqlCondition fieldCondition(int field, const QString &value)
{
    const QLatin1String column(FieldConditions[size_t(field)].column);
    if (!isNumberField(field))
        return likeContainsCondition(column, value);
    QString typed = value;
    typed.removeIf([](QChar c) { return c.isSpace(); });
    return likeContainsCondition(
        QStringLiteral("replace(replace(%1, ' ', ''), '　', '')").arg(column), typed);
}

} // namespace

std::optional<CatalogueSearch> buildCatalogueSearch(const QList<FieldRow> &rows)
{
    if (rows.size() > kFieldRowCount)
        throw std::invalid_argument("a catalogue search has at most six rows");
    CatalogueSearch search;
    for (const FieldRow &row : rows) {
        if (row.field < 0 || row.field >= kFieldConditionCount)
            throw std::invalid_argument("no catalogue field " + std::to_string(row.field));
        const QString value = trimBlanks(row.value);
        if (value.isEmpty())
            continue;
        if (!search.caption.isEmpty())
            search.caption += QStringLiteral(" AND ");
        search.caption += value;
        appendTerm(search.condition, fieldCondition(row.field, value));
    }
    if (search.condition.isEmpty())
        return std::nullopt;
    return search;
}
