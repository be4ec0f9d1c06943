// Small PDFs made by the tests themselves with Qt's PDF writer: each page
// holds paragraphs laid out with QTextLayout across the text width and
// painted line by line, in a CJK TrueType font whose text MuPDF extracts.
#pragma once

#include <QBuffer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QTextLayout>
#include <stdexcept>

// Fonts and the PDF writer need the QGuiApplication that the GUI test main makes.
inline QString testFontFamily()
{
    static const QString family = [] {
        const int id =
            QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            throw std::runtime_error("the font of fonts-wqy-zenhei is missing");
        return families.first();
    }();
    return family;
}

// One PDF page per entry; each entry is that page's paragraphs. A paragraph
// wraps at the text width; paragraphs are set apart by two empty lines.
inline QByteArray makeTestPdf(const QList<QStringList> &pages)
{
    const QString family = testFontFamily();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF()));
    writer.setResolution(600);

    QFont font(family);
    font.setPointSize(10);
    const qreal margin = writer.width() / 8.0;
    const qreal width = writer.width() - 2 * margin;
    QPainter painter(&writer);
    for (int p = 0; p < pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        qreal y = margin;
        for (const QString &paragraph : pages.at(p)) {
            QTextLayout layout(paragraph, font, &writer);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, 0));
            }
            layout.endLayout();
            for (int i = 0; i < layout.lineCount(); ++i) {
                layout.lineAt(i).draw(&painter, QPointF(margin, y));
                y += layout.lineAt(i).height() * 1.6;
            }
            y += 2 * layout.lineAt(0).height() * 1.6;
        }
    }
    painter.end();
    return bytes;
}

// The same PDF as some producers write it: the font is not embedded and its
// width table gives the Chinese glyphs half their real advance (500 where
// the pen moves 1000), so MuPDF sees a gap after every Chinese character.
// Bytes are replaced by as many bytes, so the cross-reference stays valid.
inline QByteArray withHalfWidthChineseGlyphs(QByteArray pdf)
{
    const qsizetype widths = pdf.indexOf("/W [");
    const qsizetype widthsEnd = pdf.indexOf(">>", widths);
    if (widths < 0 || widthsEnd < 0)
        throw std::runtime_error("no width table in the PDF");
    QByteArray table = pdf.mid(widths, widthsEnd - widths);
    table.replace(" 1000", "  500");
    pdf.replace(widths, table.size(), table);

    const qsizetype fontFile = pdf.indexOf("/FontFile2 ");
    if (fontFile < 0)
        throw std::runtime_error("no embedded font in the PDF");
    const qsizetype fontFileEnd = pdf.indexOf(" R", fontFile) + 2;
    pdf.replace(fontFile, fontFileEnd - fontFile, QByteArray(fontFileEnd - fontFile, ' '));
    return pdf;
}
