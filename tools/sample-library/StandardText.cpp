/*
 * Turns the line-based markup of a sample standard into a StandardText. Parser walks the source
 * one line at a time and keeps the current line number, whether it is inside a table, the clause
 * generator fed by @vocab, @clause and @tabletemplate, and the blocks built so far. Ordinary lines
 * become blocks according to their shape, and each directive goes to its own handler. @genchapter
 * expands chapters at the point where it appears, so the vocabulary and templates must come before
 * the chapters that use them. readStandardText reads a file and hands it to the same parser under
 * its path, and @include resolves names against that path.
 */
#include "StandardText.h"

#include "ClauseGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace
{

// One Parser serves one parse: parse() moves m_text out at the end.
class Parser
{
public:
    Parser(QString name, unsigned seed) : m_name(std::move(name)), m_seed(seed) {}

    StandardText parse(const QString &source)
    {
        // Splitting on '\n' alone leaves a '\r' at the end of each line of a CRLF file; parseLine
        // removes it.
        const QStringList lines = source.split(QLatin1Char('\n'));
        // m_line stays at the current line while an @include is read, so an error inside an
        // included file is reported at the @include line.
        for (m_line = 1; m_line <= lines.size(); ++m_line) {
            try {
                parseLine(lines.at(m_line - 1));
            } catch (const TextSourceError &error) {
                fail(QString::fromUtf8(error.what()));
            }
        }
        // Here m_line is one past the last line, so an unclosed table is reported just after the
        // end of the source.
        if (m_inTable)
            fail(QStringLiteral("@table without @end"));
        return std::move(m_text);
    }

private:
    [[noreturn]] void fail(const QString &message) const
    {
        throw TextSourceError(
            QStringLiteral("%1:%2: %3").arg(m_name).arg(m_line).arg(message).toStdString());
    }

    void add(TextBlock::Kind kind, const QString &text)
    {
        m_text.blocks.append({kind, text.trimmed(), {}});
    }

    void parseLine(QString line)
    {
        // Inside a table only "@end" and blank lines are special; any other line becomes a row,
        // even one that starts with % or @.
        line.remove(QLatin1Char('\r'));
        if (m_inTable) {
            parseTableLine(line.trimmed());
            return;
        }
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('%')))
            return;
        if (trimmed.startsWith(QLatin1Char('@'))) {
            parseDirective(trimmed);
            return;
        }

        // A clause number is a chapter number or an appendix letter, then two more numbers and a
        // space, as in "4.1.3 " or "B.2.1 "; "4.1 正文" does not match and becomes a paragraph.
        static const QRegularExpression clauseNumber(
            QStringLiteral("^([0-9]+|[A-Z])\\.[0-9]+\\.[0-9]+ "));
        // Indentation is tested before the clause number, so an indented "4.1.1 …" becomes an
        // Item. line.front() is safe because trimmed is non-empty here. Notes need the full-width
        // colon "注：".
        if (trimmed.startsWith(QLatin1String("## ")))
            add(TextBlock::Section, trimmed.mid(3));
        else if (trimmed.startsWith(QLatin1String("# ")))
            add(TextBlock::Chapter, trimmed.mid(2));
        else if (line.front().isSpace())
            add(TextBlock::Item, trimmed);
        else if (clauseNumber.match(trimmed).hasMatch())
            add(TextBlock::Clause, trimmed);
        else if (trimmed.startsWith(QStringLiteral("注：")))
            add(TextBlock::Note, trimmed);
        else
            add(TextBlock::Paragraph, trimmed);
    }

    void parseTableLine(const QString &line)
    {
        if (line == QLatin1String("@end")) {
            // The last block is the Table that @table appended, so fewer than two rows means a
            // header with no row, or nothing at all.
            if (m_text.blocks.last().table.rows.size() < 2)
                fail(QStringLiteral("a table needs a header and at least one row"));
            m_inTable = false;
            return;
        }
        if (line.isEmpty())
            return;
        // Empty cells are kept, so "甲 | | 丙" has three cells; every row must have as many cells as
        // the header.
        QStringList cells = line.split(QLatin1Char('|'));
        for (QString &cell : cells)
            cell = cell.trimmed();
        TextTable &table = m_text.blocks.last().table;
        if (!table.rows.isEmpty() && cells.size() != table.rows.first().size())
            fail(QStringLiteral("a table row with %1 cells under a header of %2")
                     .arg(cells.size())
                     .arg(table.rows.first().size()));
        table.rows.append(cells);
    }

    // "@name rest" → name and rest; "left = right" splits rest further.
    static QPair<QString, QString> splitAt(const QString &text, const QString &separator)
    {
        // Splits at the first separator only. Without one, the whole text is the first half:
        // "@end" outside a table gives the name "end" and ends in the unknown-directive error.
        const qsizetype at = text.indexOf(separator);
        if (at < 0)
            return {text.trimmed(), QString()};
        return {text.left(at).trimmed(), text.mid(at + separator.size()).trimmed()};
    }

    static QStringList splitList(const QString &text)
    {
        QStringList words = text.split(QLatin1Char('|'));
        for (QString &word : words)
            word = word.trimmed();
        // Empty words are dropped, so "a || b" gives two words. @clause text keeps its "||"
        // because it is passed whole to the generator.
        words.removeAll(QString());
        return words;
    }

    void parseDirective(const QString &line)
    {
        const auto [name, rest] = splitAt(line.mid(1), QStringLiteral(" "));
        if (name == QLatin1String("table")) {
            // The rest of the line is the table title, e.g. "表 4.2.1 标题"; the rows follow until
            // @end.
            m_text.blocks.append({TextBlock::Table, {}, {rest, {}}});
            m_inTable = true;
        } else if (name == QLatin1String("vocab")) {
            const auto [vocabulary, words] = splitAt(rest, QStringLiteral("="));
            m_generator.addVocabulary(vocabulary, splitList(words));
        } else if (name == QLatin1String("clause")) {
            m_generator.addClauseTemplate(rest);
        } else if (name == QLatin1String("tabletemplate")) {
            parseTableTemplate(rest);
        } else if (name == QLatin1String("genchapter")) {
            parseGeneratedChapter(rest);
        } else if (name == QLatin1String("include")) {
            include(rest);
        } else if (name == QLatin1String("mandatory")) {
            parseMandatory(rest);
        } else {
            fail(QStringLiteral("unknown directive @%1").arg(name));
        }
    }

    // Text shared by several standards (the wording conventions, the notice
    // of the sample), read from a file beside the including one.
    void include(const QString &name)
    {
        // Names resolve against the directory of m_name, the source given to this parser, and this
        // holds for includes nested inside an included file too.
        const QString path = QFileInfo(m_name).dir().filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot include %1").arg(path));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines)
            parseLine(line);
    }

    // "3.0.1 4.1.2 5.1.3" or "all"
    void parseMandatory(const QString &text)
    {
        static const QRegularExpression clause(
            QStringLiteral("^([0-9]+|[A-Z])\\.[0-9]+\\.[0-9]+$"));
        const QStringList numbers = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // "all" counts only when it is the sole word; in "all 3.0.1" it fails the clause-number
        // check.
        if (numbers == QStringList{QStringLiteral("all")}) {
            m_text.allMandatory = true;
            return;
        }
        for (const QString &number : numbers)
            if (!clause.match(number).hasMatch())
                fail(QStringLiteral("@mandatory takes clause numbers or all, not %1").arg(number));
        // An empty list passes the loop above, so it is caught here. Numbers from several
        // @mandatory lines add up, and duplicates are kept.
        if (numbers.isEmpty())
            fail(QStringLiteral("@mandatory names no clause"));
        m_text.mandatory += numbers;
    }

    // "标题 = 行词表 × 列词表 : 15-50/5"
    void parseTableTemplate(const QString &text)
    {
        static const QRegularExpression shape(QStringLiteral(
            "^(.+?)\\s*=\\s*(\\S+)\\s*×\\s*(\\S+)\\s*:\\s*([0-9]+)-([0-9]+)/([0-9]+)$"));
        const QRegularExpressionMatch match = shape.match(text);
        if (!match.hasMatch() || match.captured(6).toInt() <= 0)
            fail(QStringLiteral("@tabletemplate needs: title = rows × columns : min-max/step"));
        // For "标题 = 行词表 × 列词表 : 15-50/5" this passes title "标题", row vocabulary "行词表", column
        // vocabulary "列词表", and then 15, 50 and 5. A step of 0 is rejected above.
        m_generator.addTableTemplate({match.captured(1), match.captured(2), match.captured(3),
                                      match.captured(4).toInt(), match.captured(5).toInt(),
                                      match.captured(6).toInt()});
    }

    // "6 受弯构件 = 一般规定 | 承载力计算"
    void parseGeneratedChapter(const QString &text)
    {
        // For "6 受弯构件 = 一般规定 | 承载力计算", the head "6 受弯构件" splits into number "6" and subject
        // "受弯构件", and the sections are "一般规定" and "承载力计算".
        const auto [head, sections] = splitAt(text, QStringLiteral("="));
        const auto [number, subject] = splitAt(head, QStringLiteral(" "));
        bool isNumber = false;
        const int chapter = number.toInt(&isNumber);
        if (!isNumber || subject.isEmpty() || splitList(sections).isEmpty())
            fail(QStringLiteral("@genchapter needs: number subject = section | section"));
        // The generated blocks go in at this point in the text. They use only the vocabulary and
        // templates declared so far, and every chapter gets the same seed.
        m_text.blocks += m_generator.chapter(chapter, subject, splitList(sections), m_seed);
    }

    QString m_name;
    unsigned m_seed;
    int m_line = 0;
    bool m_inTable = false;
    ClauseGenerator m_generator;
    StandardText m_text;
};

} // namespace

StandardText parseStandardText(const QString &source, const QString &name, unsigned seed)
{
    return Parser(name, seed).parse(source);
}

StandardText readStandardText(const QString &path, unsigned seed)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TextSourceError(
            QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    return parseStandardText(QString::fromUtf8(file.readAll()), path, seed);
}
