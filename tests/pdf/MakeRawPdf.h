// PDFs written object by object, for page trees that no PDF writer makes:
// object i + 1 is objects[i], the catalogue is object 1, and the
// cross-reference table is exact.
#pragma once

#include <QByteArray>
#include <QList>

inline QByteArray makeRawPdf(const QList<QByteArray> &objects)
{
    QByteArray pdf("%PDF-1.4\n");
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A page of `width` x `height` points whose parent is object 2.
inline QByteArray rawPage(int width, int height)
{
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(width) + " " +
           QByteArray::number(height) + "] >>";
}

// Three pages whose middle one hangs in a page tree node that lists its own
// parent as its child: MuPDF finds a cycle there, the others are fine.
inline QByteArray cyclicPageTreePdf()
{
    return makeRawPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        rawPage(200, 300),
        "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>",
        rawPage(400, 500),
    });
}

// One page in a tree that claims `count` pages.
inline QByteArray overcountedPdf(qint64 count)
{
    return makeRawPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count " + QByteArray::number(count) + " >>",
        rawPage(200, 300),
    });
}

inline QByteArray noPagesPdf()
{
    return makeRawPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [] /Count 0 >>",
    });
}

// `count` pages of width x height points.
inline QByteArray samePagesPdf(int count, int width, int height)
{
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", {}};
    QByteArray kids;
    for (int page = 0; page < count; ++page) {
        kids += QByteArray::number(page + 3) + " 0 R ";
        objects.append(rawPage(width, height));
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>";
    return makeRawPdf(objects);
}

// One page whose text is `count` characters at one spot: a single text
// operator that makes MuPDF's text extraction allocate for every one.
inline QByteArray crowdedTextPdf(int count)
{
    const QByteArray content = "BT /F1 10 Tf 0 Tz 72 700 Td (" + QByteArray(count, 'A') + ") Tj ET";
    return makeRawPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
            "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    });
}

// `count` pages, each a grey square in a content stream of `padding` bytes
// (a comment), so that each page's bytes lie apart from the others'.
inline QByteArray paddedPagesPdf(int count, int padding)
{
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", {}};
    QByteArray kids;
    const QByteArray filler = "%" + QByteArray(padding, 'x') + "\n";
    for (int page = 0; page < count; ++page) {
        const int pageObject = int(objects.size()) + 1;
        kids += QByteArray::number(pageObject) + " 0 R ";
        const QByteArray content = "0.5 g 50 50 100 100 re f\n" + filler;
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " +
                       QByteArray::number(pageObject + 1) + " 0 R >>");
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" +
                       content + "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>";
    return makeRawPdf(objects);
}
