/*
 * Builds the HTML of the start page shown when an installation brings none, and maps a cell of a
 * start page back to a standard. Every catalogue text passes through pageText before it enters the
 * markup. standardsTable sorts the standards by number and lists at most kBuiltInStartPageRows of
 * them, each row linking to pelk-book: and the standard's ID. standardNamedIn tries an exact name,
 * then a comparable number, then the longest name followed by the bracket that opens a standing.
 */
#include "forms/BuiltInStartPage.h"

#include "catalogue/StandardStatus.h"
#include "platform/ShownText.h"

#include <QCollator>
#include <algorithm>

namespace
{

constexpr qsizetype kCellChars = 200; // of a number or name shown in the table

// A catalogue text as the page shows it: control and direction characters
// made visible, cut, then escaped, so that it reads as what it says.
QString pageText(const QString &text)
{
    // Escaping comes last, so the cut can never split an entity such as "&amp;", and the visible
    // forms that shownText gives control characters are escaped too.
    return shortenedText(shownText(text), kCellChars).toHtmlEscaped();
}

QString standardRow(const BookRecord &book, bool shaded)
{
    return QStringLiteral("<tr%1><td><a href=\"pelk-book:%2\">%3</a></td><td>%4</td></tr>")
        .arg(shaded ? QStringLiteral(" bgcolor=\"#f3f6fa\"") : QString())
        .arg(book.ID)
        .arg(pageText(book.Num), pageText(book.Name));
}

QString standardsTable(QList<BookRecord> standards)
{
    if (standards.isEmpty())
        return QStringLiteral("<p>此标准库中没有标准。</p>");
    // Numeric mode compares runs of digits by value: "JGJ 46" sorts before "JGJ 130", where a
    // plain comparison of characters would put "JGJ 130" first.
    QCollator order(QLocale(QLocale::Chinese, QLocale::China));
    order.setNumericMode(true);
    std::sort(standards.begin(), standards.end(),
              [&order](const BookRecord &a, const BookRecord &b) {
                  return order.compare(a.Num, b.Num) < 0;
              });
    QString rows;
    // With 450 standards only the first 300 by number become rows. Every second row, the odd
    // indexes, is shaded.
    const qsizetype shown = std::min<qsizetype>(standards.size(), kBuiltInStartPageRows);
    for (qsizetype i = 0; i < shown; ++i)
        rows += standardRow(standards.at(i), i % 2 == 1);
    QString table = QStringLiteral("<h3>标准</h3>"
                                   "<table cellspacing=\"0\" cellpadding=\"4\" border=\"0\">"
                                   "<tr bgcolor=\"#e4ecf7\"><td><b>编号</b></td>"
                                   "<td><b>名称</b></td></tr>") +
                    rows + QStringLiteral("</table>");
    // For those 450 standards the note reads 共 450 本标准，此处列出前 300 本.
    if (shown < standards.size())
        table += QStringLiteral("<p>共 %1 本标准，此处列出前 %2 本，其余请在左侧目录中查看。</p>")
                     .arg(standards.size())
                     .arg(shown);
    return table;
}

} // namespace

QString builtInStartPage(const QString &title, QList<BookRecord> standards)
{
    return QStringLiteral("<html><body><h2>%1</h2>"
                          "<p>点击标准的编号，或在左侧目录中双击标准，即可打开；"
                          "按 Ctrl+S 在整个标准库中检索，按 F1 查看帮助。</p>")
               .arg(pageText(title)) +
           standardsTable(std::move(standards)) + QStringLiteral("</body></html>");
}

QString recentReadingLink(const BookRecord &book, const QString &standing)
{
    return QStringLiteral("<a href=\"pelk-book:%1\">%2 %3</a><font color=\"#808080\">%4</font>")
        .arg(book.ID)
        .arg(pageText(book.Num), pageText(book.Name), pageText(standing));
}

std::optional<qint32> standardNamedIn(const QList<BookRecord> &standards, const QString &cell)
{
    const QString text = cell.trimmed();
    const QString number = comparableNumber(text);
    // A cell that is empty after trimming names no standard.
    if (text.isEmpty())
        return std::nullopt;
    // The first standard in list order whose name equals the text, or whose comparable number
    // equals the text's, is taken at once. An empty comparable number is never compared, so text
    // with no number cannot match a standard whose number also reduces to nothing.
    for (const BookRecord &book : standards)
        if (book.Name == text || (!number.isEmpty() && comparableNumber(book.Num) == number))
            return book.ID;
    // A name with its standing after it. Of "……规范" and "……规范（2018年版）"
    // the longer is the one named.
    std::optional<qint32> named;
    qsizetype namedLength = 0;
    // For the cell "X规范（2018年版）（已被…替代）", both "X规范" and "X规范（2018年版）" are prefixes followed by the
    // bracket. The strictly greater test keeps the longer one; of two names of equal length, the
    // first is kept.
    for (const BookRecord &book : standards)
        if (book.Name.size() > namedLength && text.startsWith(book.Name + QChar(0xFF08))) {
            named = book.ID;
            namedLength = book.Name.size();
        }
    return named;
}
