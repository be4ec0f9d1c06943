#include "pdf/MandatoryClauses.h"

#include <QRegularExpression>

namespace
{

// Full-width digits, letters, points and brackets as their ASCII forms, and
// no blanks or line breaks: a list wraps anywhere, even inside a number.
QString compactText(const QString &text)
{
    QString normal = text.normalized(QString::NormalizationForm_KC);
    normal.removeIf([](QChar c) { return c.isSpace(); });
    return normal;
}

// "本规范为强制性工程建设规范，全部条文必须严格执行", "全部条文均为强制性条文".
bool makesEveryClauseMandatory(const QString &text)
{
    static const QRegularExpression whole(
        QStringLiteral("全部条文(?:均|都)?(?:必须严格执行|为强制性条文)"));
    return whole.match(text).hasMatch();
}

// The sentences that name mandatory clauses: from the end of the sentence
// before up to "为强制性条文". A sentence that names none ("本规范中以黑体字
// 标志的条文为强制性条文") gives no numbers.
QStringList namingSentences(const QString &text)
{
    static const QString marker = QStringLiteral("为强制性条文");
    static const QString enders = QStringLiteral("。；;!?！？");
    QStringList sentences;
    for (qsizetype at = text.indexOf(marker); at >= 0; at = text.indexOf(marker, at + 1)) {
        qsizetype from = at;
        while (from > 0 && !enders.contains(text.at(from - 1)))
            --from;
        sentences.append(text.mid(from, at - from));
    }
    return sentences;
}

// The clause numbers of a sentence: three parts ("4.1.2", "B.0.1"), with or
// without the items that follow ("4.1.2(1、2)", "第4.1.2条第1款"). A table's
// or figure's number is no clause; a date or a standard's number has no
// points in it.
QStringList clauseNumbersIn(const QString &sentence)
{
    static const QRegularExpression number(
        QStringLiteral("(?<![0-9A-Za-z.表图])((?:[0-9]{1,3}|[A-Z])\\.[0-9]{1,3}\\.[0-9]{1,3})"
                       "(?![0-9]|\\.[0-9])"));
    QStringList numbers;
    for (const QRegularExpressionMatch &match : number.globalMatch(sentence))
        numbers.append(match.captured(1));
    return numbers;
}

} // namespace

MandatoryClauses MandatoryClauses::read(const QString &frontText)
{
    const QString text = compactText(frontText);
    MandatoryClauses clauses;
    if (makesEveryClauseMandatory(text)) {
        clauses.m_all = true;
        return clauses;
    }
    for (const QString &sentence : namingSentences(text))
        for (const QString &number : clauseNumbersIn(sentence))
            clauses.m_numbers.insert(number);
    return clauses;
}

bool MandatoryClauses::contains(const ClauseNumber &number) const
{
    if (number.kind != ClauseKind::Clause)
        return false;
    return m_all || m_numbers.contains(number.number);
}
