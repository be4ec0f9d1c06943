/*
 * Lays out text, rules and tables onto pages held in memory, then paints them into a QPdfWriter.
 * All positions are in the writer's device pixels, converted from millimetres by px(). m_y is the
 * flow cursor between the top and bottom margins. Each add… call places lines or rules on the last
 * page in m_pages and starts a new page when the next line or row would pass m_bottom. Placed
 * lines hold shared pointers to their QTextLayout, so the layouts live until render(). render()
 * must come last and paints each page's rules, then its text, then the page number at the foot.
 */
#include "Typesetter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>
#include <stdexcept>

namespace
{

const TextStyle cellStyle{9, 0, Qt::AlignHCenter, 1.35, 0, 0};
const TextStyle tableTitleStyle{10, 0, Qt::AlignHCenter, 1.7, 2, 0.5};
const qreal cellPaddingMm = 1.2;
const qreal tableRuleMm = 0.2;

} // namespace

// A table cell laid out at its column width. height is its lines plus padding above and below;
// advance is the distance from one line to the next.
struct Typesetter::Cell {
    std::shared_ptr<QTextLayout> layout;
    qreal height = 0;
    qreal advance = 0;
};

Typesetter::Typesetter(QPdfWriter &writer, QString fontFamily, const QMarginsF &marginsMm)
    : m_writer(writer), m_family(std::move(fontFamily))
{
    // The right and bottom limits are coordinates, not widths. For example, a 25 mm margin at 1200
    // dpi lies 25 × 1200 / 25.4 ≈ 1181 px in from that edge.
    m_left = px(marginsMm.left());
    m_right = m_writer.width() - px(marginsMm.right());
    m_top = px(marginsMm.top());
    m_bottom = m_writer.height() - px(marginsMm.bottom());
}

Typesetter::~Typesetter() = default;

qreal Typesetter::px(qreal mm) const
{
    // Millimetres to device pixels: 10 mm at 300 dpi is 10 × 300 / 25.4 ≈ 118.1 px.
    return mm * m_writer.resolution() / 25.4;
}

QFont Typesetter::font(qreal pointSize) const
{
    QFont font(m_family);
    font.setPointSizeF(pointSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

qreal Typesetter::lineAdvance(const TextStyle &style) const
{
    // Measured against the writer, so the result is in its device pixels; a font height of 50 px
    // at spacing 1.5 advances 75 px per line.
    return QFontMetricsF(font(style.pointSize), &m_writer).height() * style.lineSpacing;
}

void Typesetter::newPage(bool folio)
{
    m_pages.push_back({});
    m_pages.back().folio = folio;
    m_y = m_top;
}

bool Typesetter::pageIsEmpty() const
{
    return m_pages.empty() || (m_pages.back().texts.empty() && m_pages.back().rules.empty());
}

void Typesetter::keepSpace(qreal mm)
{
    // Also opens the first page when none exists, so space can be reserved before anything is
    // placed.
    if (m_pages.empty() || m_y + px(mm) > m_bottom)
        newPage();
}

void Typesetter::moveTo(qreal yMm)
{
    // Measured from the top edge of the page, not from the top margin.
    m_y = px(yMm);
}

void Typesetter::addSpace(qreal mm)
{
    m_y += px(mm);
}

std::shared_ptr<QTextLayout> Typesetter::layoutLines(const QString &text, const TextStyle &style,
                                                     qreal width, std::vector<qreal> &indents) const
{
    const QFont lineFont = font(style.pointSize);
    auto layout = std::make_shared<QTextLayout>(text, lineFont, &m_writer);
    QTextOption option;
    // CJK text has no spaces, so lines may break at any character as well as at word boundaries.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);

    // An em of a CJK font is one character: its size in device pixels.
    const qreal indent = style.firstIndentEm * style.pointSize * m_writer.resolution() / 72.0;
    // With firstIndentEm 2 at 10.5 pt and 300 dpi, the indent is 2 × 10.5 × 300 / 72 = 87.5 px.
    layout->beginLayout();
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        // Only the first line gets the indent, because indents is empty only then. Each line is
        // laid at the origin and positioned later through placeLine, and indents ends with one
        // entry per line.
        const qreal lineIndent = indents.empty() ? indent : 0;
        line.setLineWidth(width - lineIndent);
        line.setPosition(QPointF(0, 0));
        indents.push_back(lineIndent);
    }
    layout->endLayout();
    return layout;
}

void Typesetter::placeLine(const std::shared_ptr<QTextLayout> &layout, int line, qreal x, qreal y)
{
    // The op holds a shared pointer to the layout, which keeps the layout alive until render()
    // draws it.
    m_pages.back().texts.push_back({layout, line, QPointF(x, y)});
}

int Typesetter::addText(const QString &text, const TextStyle &style,
                        QList<std::pair<int, int>> *linePages)
{
    int firstPage = 0;
    if (m_pages.empty())
        newPage();
    const qreal advance = lineAdvance(style);
    const qreal width = m_right - m_left;
    std::vector<qreal> indents;
    const auto layout = layoutLines(text, style, width, indents);

    // Space before is skipped at the top of a page, so a block that opens a page starts right at
    // the margin.
    if (m_y > m_top)
        m_y += px(style.spaceBeforeMm);
    // Each line checks the bottom on its own, so a paragraph can break across pages. firstPage is
    // read after any break, so it is the page where the first line actually lands.
    for (int i = 0; i < layout->lineCount(); ++i) {
        if (m_y + advance > m_bottom)
            newPage();
        if (i == 0)
            firstPage = pageNumber();
        const QTextLine line = layout->lineAt(i);
        // Each entry pairs the character offset where a line starts with that line's page, so a
        // caller can find the page of any position in the text.
        if (linePages)
            linePages->append({line.textStart(), pageNumber()});
        qreal x = m_left + indents[size_t(i)];
        // Centred and right-aligned lines ignore the first-line indent; each line is then centred
        // vertically within its advance.
        if (style.alignment & Qt::AlignHCenter)
            x = m_left + (width - line.naturalTextWidth()) / 2;
        else if (style.alignment & Qt::AlignRight)
            x = m_right - line.naturalTextWidth();
        placeLine(layout, i, x, m_y + (advance - line.height()) / 2);
        m_y += advance;
    }
    m_y += px(style.spaceAfterMm);
    return firstPage;
}

void Typesetter::placeText(const QString &text, const TextStyle &style, qreal yMm,
                           Qt::Alignment alignment)
{
    // Places text at a fixed height without moving the flow cursor: m_y is restored afterwards,
    // and space before is dropped so the first line lands at yMm.
    const qreal saved = m_y;
    TextStyle placed = style;
    placed.alignment = alignment;
    placed.spaceBeforeMm = 0;
    m_y = px(yMm);
    addText(text, placed);
    m_y = saved;
}

void Typesetter::addRuleAt(const QLineF &line, qreal thicknessMm, bool dotted)
{
    // Needs a current page, since it writes to m_pages.back().
    m_pages.back().rules.push_back({line, px(thicknessMm), dotted});
}

void Typesetter::addRule(qreal thicknessMm)
{
    if (m_pages.empty())
        newPage();
    addRuleAt(QLineF(m_left, m_y, m_right, m_y), thicknessMm);
    m_y += px(thicknessMm);
}

void Typesetter::addContentsLine(const QString &title, int page, qreal indentEm)
{
    TextStyle style;
    style.lineSpacing = 1.9;
    const qreal advance = lineAdvance(style);
    if (m_pages.empty() || m_y + advance > m_bottom)
        newPage();

    const QFontMetricsF metrics(font(style.pointSize), &m_writer);
    const QString number = QString::number(page);
    // Room for three digits is kept for every page number, and one em is left before it, so titles
    // end at the same place whatever the number.
    const qreal numberWidth = metrics.horizontalAdvance(QStringLiteral("000"));
    const qreal indent = indentEm * metrics.height();
    const qreal titleWidth = m_right - m_left - indent - numberWidth - metrics.height();

    std::vector<qreal> titleIndents, numberIndents;
    const auto titleLayout = layoutLines(title, style, titleWidth, titleIndents);
    const auto numberLayout = layoutLines(number, style, numberWidth, numberIndents);
    const qreal textTop = m_y + (advance - titleLayout->lineAt(0).height()) / 2;
    const qreal titleEnd = m_left + indent + titleLayout->lineAt(0).naturalTextWidth();
    const qreal numberX = m_right - numberLayout->lineAt(0).naturalTextWidth();
    placeLine(titleLayout, 0, m_left + indent, textTop);
    placeLine(numberLayout, 0, numberX, textTop);

    // The dotted leader runs along the baseline from a third of an em after the title to a third
    // of an em before the number. It is left out when no room remains between those points.
    const qreal leaderY = textTop + metrics.ascent();
    const qreal gap = metrics.height() / 3;
    if (numberX - gap > titleEnd + gap)
        addRuleAt(QLineF(titleEnd + gap, leaderY, numberX - gap, leaderY), 0.25, true);
    m_y += advance;
}

Typesetter::Cell Typesetter::layoutCell(const QString &text, const TextStyle &style,
                                        qreal width) const
{
    std::vector<qreal> indents;
    Cell cell;
    cell.layout = layoutLines(text, style, width - 2 * px(cellPaddingMm), indents);
    cell.advance = lineAdvance(style);
    // For example, two lines at 40 px with 1.2 mm padding at 300 dpi (≈14.2 px) give 2 × 40 + 2 ×
    // 14.2 ≈ 108.3 px.
    cell.height = cell.layout->lineCount() * cell.advance + 2 * px(cellPaddingMm);
    return cell;
}

// Column widths across the whole text width. Every column first gets its
// text's width up to five characters, so short heads do not wrap; the rest
// of the width goes to the columns that want more, in proportion to what
// they lack. Tables narrower than the text are widened in proportion.
QList<qreal> Typesetter::columnWidths(const TextTable &table, const TextStyle &style) const
{
    const QFontMetricsF metrics(font(style.pointSize), &m_writer);
    // The header sets the column count; row.value() gives an empty string for a row with fewer
    // cells.
    const int columns = int(table.rows.first().size());
    const qreal padding = 2 * px(cellPaddingMm);
    QList<qreal> natural(columns, 0);
    for (const QStringList &row : table.rows)
        for (int c = 0; c < columns; ++c)
            natural[c] = std::max(natural[c], metrics.horizontalAdvance(row.value(c)) + padding);

    const qreal available = m_right - m_left;
    const qreal fiveCharacters = 5 * style.pointSize * m_writer.resolution() / 72.0 + padding;
    QList<qreal> widths(columns, 0);
    qreal naturalTotal = 0, floorTotal = 0, wantTotal = 0;
    for (int c = 0; c < columns; ++c) {
        widths[c] = std::min(natural[c], fiveCharacters);
        naturalTotal += natural[c];
        floorTotal += widths[c];
        wantTotal += natural[c] - widths[c];
    }
    // If the natural widths fit, they are scaled up to fill the width. If the five-character
    // floors alone overflow, the floors are scaled down to fit.
    if (naturalTotal <= available || floorTotal >= available) {
        const qreal total = naturalTotal <= available ? naturalTotal : floorTotal;
        for (int c = 0; c < columns; ++c)
            widths[c] = (naturalTotal <= available ? natural[c] : widths[c]) * available / total;
        return widths;
    }
    // Example: available 1000, naturals 300 and 900, floors 200 each. floorTotal is 400 and
    // wantTotal is 100 + 700 = 800, so the 600 left over splits into 75 and 525, giving 275 and
    // 725. wantTotal is positive here because naturalTotal > available > floorTotal.
    for (int c = 0; c < columns; ++c)
        widths[c] += (available - floorTotal) * (natural[c] - widths[c]) / wantTotal;
    return widths;
}

qreal Typesetter::rowHeight(const QList<Cell> &cells) const
{
    qreal height = 0;
    for (const Cell &cell : cells)
        height = std::max(height, cell.height);
    return height;
}

void Typesetter::addTableRow(const QList<Cell> &cells, const QList<qreal> &widths, qreal height)
{
    qreal x = m_left;
    // Each row draws its own top and bottom rules across the full width, plus a vertical rule at
    // each column's left edge and one at m_right.
    addRuleAt(QLineF(m_left, m_y, m_right, m_y), tableRuleMm);
    addRuleAt(QLineF(m_left, m_y + height, m_right, m_y + height), tableRuleMm);
    for (int c = 0; c < cells.size(); ++c) {
        const Cell &cell = cells.at(c);
        addRuleAt(QLineF(x, m_y, x, m_y + height), tableRuleMm);
        // Cell text is centred both ways, as in the tables of standards.
        qreal y = m_y + (height - cell.layout->lineCount() * cell.advance) / 2;
        for (int i = 0; i < cell.layout->lineCount(); ++i) {
            const QTextLine line = cell.layout->lineAt(i);
            placeLine(cell.layout, i, x + (widths.at(c) - line.naturalTextWidth()) / 2,
                      y + (cell.advance - line.height()) / 2);
            y += cell.advance;
        }
        x += widths.at(c);
    }
    addRuleAt(QLineF(m_right, m_y, m_right, m_y + height), tableRuleMm);
    m_y += height;
}

int Typesetter::addTable(const TextTable &table)
{
    // Every cell is laid out before anything is placed, so each row's height is known for the page
    // checks below.
    const QList<qreal> widths = columnWidths(table, cellStyle);
    QList<QList<Cell>> rows;
    for (const QStringList &row : table.rows) {
        QList<Cell> cells;
        for (int c = 0; c < widths.size(); ++c)
            cells.append(layoutCell(row.value(c), cellStyle, widths.at(c)));
        rows.append(cells);
    }

    // The title, the header and the first row stay together.
    const qreal titleMm =
        (lineAdvance(tableTitleStyle) + rowHeight(rows.at(0)) + rowHeight(rows.at(1))) * 25.4 /
            m_writer.resolution() +
        tableTitleStyle.spaceBeforeMm + tableTitleStyle.spaceAfterMm;
    // The sum is in pixels and is converted back to millimetres for keepSpace; rows.at(1) needs at
    // least one row after the header.
    keepSpace(titleMm);
    const int titlePage = addText(table.title, tableTitleStyle);
    addTableRow(rows.at(0), widths, rowHeight(rows.at(0)));
    for (int r = 1; r < rows.size(); ++r) {
        const qreal height = rowHeight(rows.at(r));
        if (m_y + height > m_bottom) {
            // A table that runs on: "续表" and the header again on the next page.
            newPage();
            // For "表 4.2.1 标题", the first space from index 2 ends the number, giving "续表 4.2.1".
            // With no such space, left(-1) keeps the whole title.
            const qsizetype numberEnd = table.title.indexOf(QLatin1Char(' '), 2);
            addText(QStringLiteral("续") + table.title.left(numberEnd), tableTitleStyle);
            addTableRow(rows.at(0), widths, rowHeight(rows.at(0)));
        }
        addTableRow(rows.at(r), widths, height);
    }
    // Leaves two millimetres below the table's last rule.
    m_y += px(2);
    return titlePage;
}

void Typesetter::render()
{
    QPainter painter;
    if (!painter.begin(&m_writer))
        throw std::runtime_error("cannot paint on the PDF writer");
    const QFont folioFont = font(9);
    for (size_t p = 0; p < m_pages.size(); ++p) {
        // QPdfWriter starts with a page already open, so a new page is started only before the
        // second and later pages.
        if (p > 0)
            m_writer.newPage();
        const Page &page = m_pages[p];
        for (const RuleOp &rule : page.rules) {
            QPen pen(Qt::black, rule.thickness);
            // The dash pattern is in units of the pen width: dashes half a width long, with gaps
            // three widths long.
            if (rule.dotted)
                pen.setDashPattern({0.5, 3});
            painter.setPen(pen);
            painter.drawLine(rule.line);
        }
        painter.setPen(Qt::black);
        for (const TextOp &text : page.texts)
            text.layout->lineAt(text.line).draw(&painter, text.at);
        if (page.folio) {
            painter.setFont(folioFont);
            // The number is the page's position among all pages, counting pages without a folio,
            // and it is centred in a 6 mm band 4 mm below the bottom margin; the fifth page prints
            // "· 5 ·".
            const QRectF foot(0, m_bottom + px(4), m_writer.width(), px(6));
            painter.drawText(foot, Qt::AlignHCenter | Qt::AlignTop,
                             QStringLiteral("· %1 ·").arg(p + 1));
        }
    }
    painter.end();
}
