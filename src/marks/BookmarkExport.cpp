/*
 * Renders a bookmark list as Markdown or CSV text and writes it to a file in one step. The
 * Markdown keeps the list's order and opens a new standard section whenever the standard number
 * differs from the previous entry's, so an unsorted list repeats a standard's heading.
 * exportBookmarks picks the format by file extension and writes through QSaveFile.
 */
#include "marks/BookmarkExport.h"

#include <QSaveFile>
#include <QStringList>
#include <optional>

namespace
{

// Every line of the text quoted, so that nothing the clause holds (a "#", a
// list mark) reads as Markdown of the export's own.
QString quoted(const QString &text)
{
    // Lines are trimmed, so indentation in the clause text does not survive.
    QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = QStringLiteral("> ") + line.trimmed();
    return lines.join(QLatin1Char('\n'));
}

QString csvField(QString text)
{
    static const QString kSpecial = QStringLiteral(",\"\r\n");
    bool needsQuotes = false;
    // A field is quoted only when it holds a comma, a quote, CR or LF. For example, a,b becomes
    // "a,b" and x"y becomes "x""y".
    for (const QChar c : kSpecial)
        needsQuotes = needsQuotes || text.contains(c);
    if (!needsQuotes)
        return text;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString csvRecord(const QStringList &fields)
{
    QStringList quotedFields;
    for (const QString &field : fields)
        quotedFields << csvField(field);
    return quotedFields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

} // namespace

QString bookmarksMarkdown(const QList<Bookmark> &marks)
{
    if (marks.isEmpty())
        return {};
    QString text = QStringLiteral("# 书签\n");
    // Empty before the first mark, so even an empty standard number opens a section.
    std::optional<QString> standard;
    for (const Bookmark &mark : marks) {
        if (mark.standardNumber != standard) {
            standard = mark.standardNumber;
            text += QStringLiteral("\n## %1\n").arg(bookmarkStandardName(mark));
        }
        QStringList parts{QStringLiteral("### ") + bookmarkCitation(mark),
                          QStringLiteral("第 %1 页").arg(mark.page)};
        if (!mark.clauseText.trimmed().isEmpty())
            parts << quoted(mark.clauseText);
        if (!mark.note.trimmed().isEmpty())
            parts << QStringLiteral("批注：") + mark.note.trimmed();
        text += QLatin1Char('\n') + parts.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
    }
    return text;
}

QString bookmarksCsv(const QList<Bookmark> &marks)
{
    QString text =
        csvRecord({QStringLiteral("引用"), QStringLiteral("标准名称"), QStringLiteral("标准编号"),
                   QStringLiteral("条文"), QStringLiteral("页码"), QStringLiteral("条文内容"),
                   QStringLiteral("批注"), QStringLiteral("添加时间"), QStringLiteral("修改时间")});
    // The note goes in untrimmed, and its line breaks stay inside the quoted field. Times are
    // written in ISO 8601, and an invalid time gives an empty field.
    for (const Bookmark &mark : marks)
        text += csvRecord({bookmarkCitation(mark), mark.standardName, mark.standardNumber.trimmed(),
                           bookmarkClauseName(mark), QString::number(mark.page),
                           mark.clauseText.trimmed(), mark.note, mark.created.toString(Qt::ISODate),
                           mark.modified.toString(Qt::ISODate)});
    return text;
}

bool exportBookmarks(const QList<Bookmark> &marks, const QString &fileName, QString *error)
{
    const bool csv = fileName.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    QByteArray bytes = csv ? QByteArray("\xEF\xBB\xBF") + bookmarksCsv(marks).toUtf8()
                           : bookmarksMarkdown(marks).toUtf8();
    QSaveFile file(fileName);
    // On any failure the target file stays as it was, because QSaveFile discards its temporary
    // copy when commit is not reached.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
