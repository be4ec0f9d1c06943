// The text of one sample standard, read from its source file in a small
// line-based markup:
//
//   # 4 材料               a chapter (starts a new page)
//   ## 4.1 一般规定        a section
//   4.1.1 正文……          a clause (number, a space, its text)
//     1 正文……            an item of the clause above (indented line)
//   正文……                a paragraph
//   注：……                a note (smaller type)
//   @table 表 4.2.1 标题    a table: the lines up to "@end" are its rows,
//   甲 | 乙 | 丙            cells separated by "|", the first row the header
//   @end
//   % ……                  a comment
//   @include 文件           the lines of a file beside this one
//   @mandatory 3.0.1 4.1.2  the clauses its announcement makes mandatory
//   @mandatory all          (or every clause), as the typesetter records them
//
// and, for the long generated standards, a vocabulary, clause and table
// templates, and generated chapters:
//
//   @vocab 构件 = 梁 | 板 | 柱
//   @clause {构件}的……应符合表{表}的规定。 || 第一项； || 第二项。
//   @tabletemplate {主题}的最小厚度（mm） = 构件 × 环境类别 : 15-50/5
//   @genchapter 6 梁 = 一般规定 | 承载力计算 | 构造规定
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

class TextSourceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct TextTable {
    QString title;           // "表 4.2.1 ……"
    QList<QStringList> rows; // rows[0] is the header
};

struct TextBlock {
    enum Kind { Chapter, Section, Clause, Item, Paragraph, Note, Table };
    Kind kind = Paragraph;
    QString text;    // the whole line as printed (clause number included)
    TextTable table; // for Table
};

struct StandardText {
    QList<TextBlock> blocks;
    // The clauses the announcement names, for the record the tests read;
    // the announcement itself is text like any other.
    QStringList mandatory;
    bool allMandatory = false;
};

// Reads a source file; generated chapters are expanded in place, seeded by
// seed so that every build produces the same text. Throws TextSourceError
// naming the file and line of a malformed directive.
StandardText readStandardText(const QString &path, unsigned seed);

// Parses source text (the same markup) without a file.
StandardText parseStandardText(const QString &source, const QString &name, unsigned seed);
