// Lays out text, tables and rules onto pages of a PDF, then paints them.
// Every line of text is laid out once with QTextLayout and painted exactly
// once on the page it belongs to, so the text extracted from the PDF is the
// text on the page and nothing else (a clipped QTextDocument would also
// write the lines at a page boundary, invisibly, into the next page). No
// bold is used: the font has no bold face and a faked bold paints its text
// twice.
#pragma once

#include "StandardText.h"

#include <QFont>
#include <QLineF>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QString>
#include <memory>
#include <vector>

class QPdfWriter;
class QTextLayout;

struct TextStyle {
    qreal pointSize = 10;
    qreal firstIndentEm = 0; // indent of the first line, in ems of the style's font
    Qt::Alignment alignment = Qt::AlignLeft;
    qreal lineSpacing = 1.7; // line advance as a multiple of the font's height
    qreal spaceBeforeMm = 0;
    qreal spaceAfterMm = 0;
};

class Typesetter
{
public:
    // Lays out onto writer's pages (its page layout must have no margins;
    // the margins here are kept free of text).
    Typesetter(QPdfWriter &writer, QString fontFamily, const QMarginsF &marginsMm);
    ~Typesetter();

    // Starts a new page; `folio` prints the page number at its foot.
    void newPage(bool folio = true);
    int pageNumber() const { return int(m_pages.size()); }
    bool pageIsEmpty() const;

    // Both return the page (from 1) of the first line they place.
    // linePages, when given, receives where each printed line of the text
    // starts in it and the page it went on.
    int addText(const QString &text, const TextStyle &style,
                QList<std::pair<int, int>> *linePages = nullptr);
    int addTable(const TextTable &table);
    void addSpace(qreal mm);
    // A horizontal rule across the text width.
    void addRule(qreal thicknessMm);
    // One line of a table of contents: title at the indent, the page number
    // at the right edge, a dotted leader between.
    void addContentsLine(const QString &title, int page, qreal indentEm);
    // Text placed at a fixed height (title pages); does not move the cursor.
    void placeText(const QString &text, const TextStyle &style, qreal yMm, Qt::Alignment alignment);
    void moveTo(qreal yMm);
    // Starts a new page unless `mm` of height remain on this one.
    void keepSpace(qreal mm);

    // Paints every page on the writer. Call once, after the layout.
    void render();

private:
    struct TextOp {
        std::shared_ptr<QTextLayout> layout;
        int line;
        QPointF at;
    };
    struct RuleOp {
        QLineF line;
        qreal thickness;
        bool dotted;
    };
    struct Page {
        std::vector<TextOp> texts;
        std::vector<RuleOp> rules;
        bool folio = true;
    };
    struct Cell;

    qreal px(qreal mm) const;
    QFont font(qreal pointSize) const;
    qreal lineAdvance(const TextStyle &style) const;
    std::shared_ptr<QTextLayout> layoutLines(const QString &text, const TextStyle &style,
                                             qreal width, std::vector<qreal> &indents) const;
    void placeLine(const std::shared_ptr<QTextLayout> &layout, int line, qreal x, qreal y);
    void addRuleAt(const QLineF &line, qreal thicknessMm, bool dotted = false);
    QList<qreal> columnWidths(const TextTable &table, const TextStyle &style) const;
    Cell layoutCell(const QString &text, const TextStyle &style, qreal width) const;
    void addTableRow(const QList<Cell> &cells, const QList<qreal> &widths, qreal height);
    qreal rowHeight(const QList<Cell> &cells) const;

    QPdfWriter &m_writer;
    QString m_family;
    qreal m_left, m_right, m_top, m_bottom; // the text area, in device pixels
    qreal m_y = 0;                          // the cursor, in device pixels
    std::vector<Page> m_pages;
};
