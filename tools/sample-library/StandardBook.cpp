/*
 * Typesets a sample standard into a small-format PDF and records where its numbered items,
 * references, citations and tables were printed. BookComposer drives a Typesetter through the
 * cover, the inner title, the front matter before the first numbered chapter, the table of
 * contents and the body, collecting headings with their pages. typesetStandard lays the book out
 * twice on one writer. The draft pass finds each body heading's page; the second pass prints those
 * pages in the contents and must place every heading where the draft did before it renders.
 * typesetMissingDocument prints a notice that the document is missing.
 */
#include "StandardBook.h"

#include "Typesetter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <algorithm>
#include <memory>
#include <stdexcept>

namespace
{

// The small format of printed standards (close to A5).
const QSizeF pageSizeMm(148, 210);
// The margins are in millimetres: left 17, top 20, right 17, bottom 20, in QMarginsF order.
const QMarginsF marginsMm(17, 20, 17, 20);

const TextStyle chapterStyle{15, 0, Qt::AlignHCenter, 1.6, 4, 5};
const TextStyle sectionStyle{12, 0, Qt::AlignHCenter, 1.6, 4, 1.5};
const TextStyle clauseStyle{10, 0, Qt::AlignLeft, 1.7, 1, 0};
const TextStyle itemStyle{10, 2, Qt::AlignLeft, 1.7, 0, 0};
const TextStyle paragraphStyle{10, 2, Qt::AlignLeft, 1.7, 0.5, 0};
const TextStyle noteStyle{9, 0, Qt::AlignLeft, 1.6, 0.5, 0};

std::unique_ptr<QPdfWriter> newWriter(const QString &path, const QString &title)
{
    auto writer = std::make_unique<QPdfWriter>(path);
    // The writer's own page layout has no margins; marginsMm goes to each Typesetter instead.
    writer->setPageLayout(QPageLayout(QPageSize(pageSizeMm, QPageSize::Millimeter),
                                      QPageLayout::Portrait, QMarginsF()));
    // This sets the writer's resolution in dots per inch, which fixes the size of its painter
    // units.
    writer->setResolution(1200);
    writer->setTitle(title);
    writer->setCreator(QStringLiteral("PELK sample library"));
    return writer;
}

// "4 材料" → "4", "附录A 试验方法" → "附录A", "前言" → "前言".
QString chapterKey(const QString &title)
{
    return title.section(QLatin1Char(' '), 0, 0);
}

bool isNumberedChapter(const TextBlock &block)
{
    // Only a chapter whose text starts with a digit counts, so chapters such as 附录A or 前言 do not.
    return block.kind == TextBlock::Chapter && block.text.front().isDigit();
}

// The label of a numbered chapter, section, clause or table ("4.1.3",
// "附录B", "表 4.1.3"); empty for the rest ("前言", "条文说明").
QString itemLabel(const TextBlock &block)
{
    if (block.kind == TextBlock::Table)
        return block.table.title.section(QLatin1Char(' '), 0, 1);
    if (block.kind != TextBlock::Chapter && block.kind != TextBlock::Section &&
        block.kind != TextBlock::Clause)
        return QString();
    const QString label = block.text.section(QLatin1Char(' '), 0, 0);
    // A label counts when it starts with a digit, when it starts with 附录, or when its second
    // character is a dot, as in "A.1".
    if (label.front().isDigit() || label.startsWith(QStringLiteral("附录")) ||
        (label.size() > 1 && label.at(1) == QLatin1Char('.')))
        return label;
    return QString();
}

// The references the sample's authors write in running text: 第4.1.3条
// (第2款), 第4.1节, 第4章, 表4.1.3, 附录A, after 本规范 or not. Numbers in a
// list ("第3.0.1、4.1.2条") are not written as references.
QList<std::pair<qsizetype, QString>> writtenReferences(const QString &text, QList<QString> *targets)
{
    static const QRegularExpression written(QStringLiteral(
        "(?:本(?:规范|标准|规程))?(?:第([0-9A-Z]+(?:\\.[0-9]+)*)([条节章])(?:第[0-9]+款)?"
        "|表\\s?([0-9A-Z]+(?:\\.[0-9]+)+)|附录([A-Z]))"));
    QList<std::pair<qsizetype, QString>> found;
    auto matches = written.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Each match is recorded at its start with its whole written form. targets gets, in step,
        // the item it points to: the number for 第…条/节/章, "表 " plus the number for a table, or "附录"
        // plus the letter. For example, "本规范第4.1.3条第2款" is recorded whole, with target "4.1.3".
        found.append({match.capturedStart(), match.captured(0)});
        if (match.hasCaptured(1))
            targets->append(match.captured(1));
        else if (match.hasCaptured(3))
            targets->append(QStringLiteral("表 ") + match.captured(3));
        else
            targets->append(QStringLiteral("附录") + match.captured(4));
    }
    return found;
}

// The numbers of other standards the sample's authors write: a code, a
// serial, perhaps a year ("GB/T 59011", "JGJ 983-2012", "DB99/T 1012").
QList<std::pair<qsizetype, QString>> writtenStandardNumbers(const QString &text)
{
    // For example, in "按 JGJ 983-2012 执行" the match is "JGJ 983-2012". The year is optional and
    // may follow "-" or ":".
    static const QRegularExpression written(
        QStringLiteral("(?:GB/T|GB|JGJ|CJJ|CECS|DB[0-9]+/T) ?[0-9]+(?:[-:][0-9]{4})?"));
    QList<std::pair<qsizetype, QString>> found;
    auto matches = written.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        found.append({match.capturedStart(), match.captured(0)});
    }
    return found;
}

// "GB59001": a number's standard, whatever the edition.
QString standardOf(const QString &number)
{
    // For example, "GB 59001-2021" becomes "GB 59001" and then "GB59001".
    QString standard = number.section(QLatin1Char('-'), 0, 0).section(QLatin1Char(':'), 0, 0);
    return standard.remove(QLatin1Char(' '));
}

// A heading of the table of contents: its title, whether it is a chapter rather than a section,
// and the page it was laid out on, which is 0 while not yet known.
struct Heading {
    QString title;
    bool chapter = true;
    int page = 0;
};

// Lays out one book on a Typesetter and gathers the printed items, references, citations and
// tables as it goes. The gathered lists are never cleared, so each composer serves one compose
// call.
class BookComposer
{
public:
    BookComposer(Typesetter &pages, const StandardTitle &title) : m_pages(pages), m_title(title) {}

    // Lays out the whole book; `contents` are the headings listed in the
    // table of contents, with the pages they had in an earlier layout.
    QList<Heading> compose(const StandardText &text, const QList<Heading> &contents)
    {
        m_text = &text;
        cover();
        innerTitle();
        qsizetype body = 0;
        // The front matter is every block before the first numbered chapter, and the contents
        // pages go between it and the body.
        while (body < text.blocks.size() && !isNumberedChapter(text.blocks.at(body)))
            ++body;
        QList<Heading> headings = blocks(text.blocks.mid(0, body));
        headings.append(contentsPages(contents));
        // The result lists the front matter's headings, then 目次, then the body's. typesetStandard
        // relies on this order to find the body's headings at the end.
        return headings + blocks(text.blocks.mid(body));
    }

private:
    void cover()
    {
        m_pages.newPage(false);
        const TextStyle small{9, 0, Qt::AlignLeft, 1.5, 0, 0};
        const TextStyle kind{16, 0, Qt::AlignLeft, 1.5, 0, 0};
        const TextStyle number{11, 0, Qt::AlignLeft, 1.5, 0, 0};
        const TextStyle name{20, 0, Qt::AlignHCenter, 1.5, 0, 0};
        const TextStyle english{9, 0, Qt::AlignHCenter, 1.5, 0, 0};
        const TextStyle dates{10, 0, Qt::AlignLeft, 1.5, 0, 0};

        m_pages.placeText(QStringLiteral("UDC"), small, 14, Qt::AlignLeft);
        m_pages.placeText(m_title.kind, kind, 24, Qt::AlignHCenter);
        m_pages.placeText(QStringLiteral("P"), number, 36, Qt::AlignLeft);
        m_pages.placeText(m_title.number, number, 36, Qt::AlignRight);
        if (!m_title.filingNumber.isEmpty())
            m_pages.placeText(QStringLiteral("备案号 ") + m_title.filingNumber, small, 42,
                              Qt::AlignRight);
        m_pages.moveTo(48);
        m_pages.addRule(0.6);

        m_pages.moveTo(72);
        m_pages.addText(m_title.name, name);
        m_pages.addSpace(3);
        m_pages.addText(m_title.englishName, english);
        m_pages.addSpace(6);
        m_pages.addText(QStringLiteral("（示例文本，仅供阅读器演示）"), english);

        m_pages.placeText(m_title.approveDate + QStringLiteral(" 发布"), dates, 168, Qt::AlignLeft);
        m_pages.placeText(m_title.startDate + QStringLiteral(" 实施"), dates, 168, Qt::AlignRight);
        m_pages.moveTo(176);
        m_pages.addRule(0.6);
        m_pages.placeText(m_title.approveDept + QStringLiteral(" 发布"), number, 180,
                          Qt::AlignHCenter);
    }

    void innerTitle()
    {
        m_pages.newPage(false);
        const TextStyle kind{13, 0, Qt::AlignHCenter, 1.5, 0, 0};
        const TextStyle name{17, 0, Qt::AlignHCenter, 1.5, 0, 0};
        const TextStyle line{10, 0, Qt::AlignHCenter, 1.8, 0, 0};

        m_pages.moveTo(36);
        m_pages.addText(m_title.kind, kind);
        m_pages.addSpace(8);
        m_pages.addText(m_title.name, name);
        m_pages.addText(m_title.englishName, TextStyle{9, 0, Qt::AlignHCenter, 1.5, 0, 0});
        m_pages.addSpace(4);
        m_pages.addText(m_title.number, line);
        if (!m_title.replaces.isEmpty())
            m_pages.addText(QStringLiteral("替代 ") + m_title.replaces, line);
        m_pages.addSpace(24);
        m_pages.addText(QStringLiteral("主编部门：") + m_title.chiefDept, line);
        m_pages.addText(QStringLiteral("批准部门：") + m_title.approveDept, line);
        m_pages.addText(QStringLiteral("施行日期：") + m_title.startDate, line);
    }

    Heading contentsPages(const QList<Heading> &contents)
    {
        m_pages.newPage();
        // The 目次 heading is returned, so it takes its place among the headings between the front
        // matter and the body.
        const Heading heading{QStringLiteral("目次"), true, m_pages.pageNumber()};
        m_pages.addText(heading.title, chapterStyle);
        for (const Heading &heading : contents)
            m_pages.addContentsLine(heading.title, heading.page, heading.chapter ? 0 : 1.5);
        return heading;
    }

public:
    const QList<PrintedItem> &items() const { return m_items; }

private:
    QList<Heading> blocks(const QList<TextBlock> &blocks)
    {
        QList<Heading> headings;
        for (const TextBlock &block : blocks) {
            if (block.kind == TextBlock::Chapter)
                m_inCommentary = m_inCommentary || block.text == QStringLiteral("条文说明");
            const int page = addBlock(block, headings);
            const QString label = itemLabel(block);
            if (!label.isEmpty())
                m_items.append({label, page, m_inCommentary, isMandatory(block, label)});
        }
        return headings;
    }

    // Lays out one block; returns the page of its first line.
    int addBlock(const TextBlock &block, QList<Heading> &headings)
    {
        switch (block.kind) {
        case TextBlock::Chapter:
            m_pages.newPage();
            // Each chapter starts a new page, and its heading records that page.
            headings.append({block.text, true, m_pages.pageNumber()});
            return m_pages.addText(block.text, chapterStyle);
        case TextBlock::Section:
            // The page is read after keepSpace, so it reflects any page break that call makes.
            m_pages.keepSpace(30);
            headings.append({block.text, false, m_pages.pageNumber()});
            return m_pages.addText(block.text, sectionStyle);
        case TextBlock::Clause:
            return addRunningText(block.text, clauseStyle);
        case TextBlock::Item:
            return addRunningText(block.text, itemStyle);
        case TextBlock::Paragraph:
            return addRunningText(block.text, paragraphStyle);
        case TextBlock::Note:
            return addRunningText(block.text, noteStyle);
        case TextBlock::Table: {
            const int page = m_pages.addTable(block.table);
            // A table records its label, its title, its first page, the number of pages it runs
            // past that first page, and its rows.
            m_tables.append({itemLabel(block), block.table.title, page, m_pages.pageNumber() - page,
                             block.table.rows});
            return page;
        }
        }
        // This line is reached only for a kind that the switch does not list.
        return m_pages.pageNumber();
    }

    bool isMandatory(const TextBlock &block, const QString &label) const
    {
        // A commentary clause is never mandatory. Otherwise the clause is mandatory when
        // allMandatory is set or its label is on the mandatory list.
        return block.kind == TextBlock::Clause && !m_inCommentary &&
               (m_text->allMandatory || m_text->mandatory.contains(label));
    }

    // Running text, with the references written in it recorded where they
    // were printed.
    int addRunningText(const QString &text, const TextStyle &style)
    {
        // Each line's .first is the text offset where the line begins. A reference belongs to the
        // last line that begins at or before its own start.
        QList<std::pair<int, int>> lines;
        const int page = m_pages.addText(text, style, &lines);
        QList<QString> targets;
        const auto found = writtenReferences(text, &targets);
        for (qsizetype i = 0; i < found.size(); ++i) {
            const auto &[start, written] = found.at(i);
            int line = 0;
            while (line + 1 < lines.size() && lines.at(line + 1).first <= start)
                ++line;
            // A reference is split when the next line begins before its end. For example, a
            // 6-character reference at 37 is split when a line begins at 40.
            const bool split =
                line + 1 < lines.size() && lines.at(line + 1).first < start + written.size();
            m_references.append({lines.at(line).second, written, targets.at(i), split});
        }
        for (const auto &[start, number] : writtenStandardNumbers(text)) {
            const QString standard = standardOf(number);
            // Numbers of this standard itself, or of the one it replaces, are not recorded as
            // citations.
            if (standard == standardOf(m_title.number) || standard == standardOf(m_title.replaces))
                continue;
            int line = 0;
            while (line + 1 < lines.size() && lines.at(line + 1).first <= start)
                ++line;
            m_citations.append({lines.at(line).second, number});
        }
        return page;
    }

    Typesetter &m_pages;
    const StandardTitle &m_title;
    const StandardText *m_text = nullptr;
    bool m_inCommentary = false;
    QList<PrintedItem> m_items;
    QList<PrintedReference> m_references;
    QList<PrintedCitation> m_citations;
    QList<PrintedTable> m_tables;

public:
    const QList<PrintedReference> &references() const { return m_references; }
    const QList<PrintedCitation> &citations() const { return m_citations; }
    const QList<PrintedTable> &tables() const { return m_tables; }
};

// The headings of the table of contents: every chapter and section after
// the foreword, pages not known yet.
QList<Heading> contentsOf(const StandardText &text)
{
    QList<Heading> contents;
    // Blocks before the first numbered chapter are front matter and are left out. After that
    // block, every chapter and section is listed, appendices included.
    bool inBody = false;
    for (const TextBlock &block : text.blocks) {
        inBody = inBody || isNumberedChapter(block);
        if (inBody && (block.kind == TextBlock::Chapter || block.kind == TextBlock::Section))
            contents.append({block.text, block.kind == TextBlock::Chapter, 0});
    }
    return contents;
}

// Each chapter runs from its heading's page to the page before the next chapter's, and the last
// runs to pageCount. For example, chapters on pages 5 and 9 of 12 give 5–8 and 9–12.
QList<ChapterPages> chapterPages(const QList<Heading> &headings, int pageCount)
{
    QList<ChapterPages> chapters;
    for (const Heading &heading : headings) {
        if (!heading.chapter)
            continue;
        if (!chapters.isEmpty())
            chapters.last().lastPage = heading.page - 1;
        chapters.append({chapterKey(heading.title), heading.title, heading.page, pageCount});
    }
    return chapters;
}

// A clause named mandatory that the text does not hold is a slip of the
// source, which the record would hide.
void checkMandatoryPrinted(const StandardText &text, const QList<PrintedItem> &items)
{
    // Each number on the mandatory list must match an item printed as mandatory; the first one
    // that does not throws.
    for (const QString &number : text.mandatory) {
        const bool printed = std::any_of(items.begin(), items.end(), [&](const PrintedItem &item) {
            return item.mandatory && item.label == number;
        });
        if (!printed)
            throw std::runtime_error(
                QStringLiteral("@mandatory names %1, which is no clause of the text")
                    .arg(number)
                    .toStdString());
    }
}

} // namespace

TypesetResult typesetStandard(const StandardTitle &title, const StandardText &text,
                              const QString &fontFamily, const QString &pdfPath)
{
    const auto writer = newWriter(pdfPath, title.number + QLatin1Char(' ') + title.name);

    // First pass: where everything falls, with the contents' pages unknown.
    // The contents take as many lines either way, so the second pass puts
    // every heading on the same page and prints the right numbers.
    QList<Heading> contents = contentsOf(text);
    QList<Heading> headings;
    {
        // The draft is never rendered; only its headings' pages are kept.
        Typesetter draft(*writer, fontFamily, marginsMm);
        headings = BookComposer(draft, title).compose(text, contents);
    }
    // The body's headings come last and in the contents' order.
    const qsizetype front = headings.size() - contents.size();
    for (qsizetype i = 0; i < contents.size(); ++i)
        contents[i].page = headings.at(front + i).page;

    Typesetter pages(*writer, fontFamily, marginsMm);
    BookComposer composer(pages, title);
    const QList<Heading> placed = composer.compose(text, contents);
    // A heading that lands anywhere other than where the draft put it means the contents print
    // wrong page numbers, so the build stops.
    for (qsizetype i = 0; i < placed.size(); ++i)
        if (placed.at(i).page != headings.at(i).page)
            throw std::runtime_error("the table of contents moved the headings");
    // This check runs only after the final layout, when composer.items() holds every printed item.
    checkMandatoryPrinted(text, composer.items());
    pages.render();
    // The page count is read after rendering, and the last chapter's range ends at that page.
    return {pages.pageNumber(),   chapterPages(placed, pages.pageNumber()),
            composer.items(),     composer.references(),
            composer.citations(), composer.tables()};
}

void typesetMissingDocument(const QString &fontFamily, const QString &pdfPath)
{
    const auto writer = newWriter(pdfPath, QStringLiteral("文档缺失"));
    Typesetter pages(*writer, fontFamily, marginsMm);
    pages.newPage(false);
    pages.moveTo(70);
    pages.addText(QStringLiteral("文档缺失"), TextStyle{18, 0, Qt::AlignHCenter, 1.6, 0, 6});
    pages.addText(QStringLiteral("本标准的文档文件不在安装目录中，无法显示其内容。"
                                 "标准的目录信息仍可在“规范信息”页中查看。"
                                 "请重新安装标准库，或与标准库的提供者联系。"),
                  paragraphStyle);
    pages.render();
}
