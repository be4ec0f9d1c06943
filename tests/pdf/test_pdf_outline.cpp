// A document's own outline (bookmarks) as PdfDocument reads it: titles in
// either PDF text encoding, the page and the point each entry leads to, the
// depth, and none for a document without one.
#include "pdf/MakeRawPdf.h"
#include "pdf/PdfDocument.h"

#include <gtest/gtest.h>

namespace
{

QByteArray outlinedPdf()
{
    return makeRawPdf({
        "<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        rawPage(200, 300),
        rawPage(200, 300),
        "<< /Type /Outlines /First 6 0 R /Last 7 0 R /Count 3 >>",
        "<< /Title (1 General) /Parent 5 0 R /Next 7 0 R /Dest [3 0 R /XYZ 0 250 0] "
        "/First 8 0 R /Last 8 0 R /Count 1 >>",
        // "目录" in UTF-16 with its byte order mark
        "<< /Title <FEFF76EE5F55> /Parent 5 0 R /Prev 6 0 R /Dest [4 0 R /XYZ 0 300 0] >>",
        "<< /Title (1.1 Scope) /Parent 6 0 R /Dest [4 0 R /XYZ 0 200 0] >>",
    });
}

TEST(PdfOutline, ReadsEveryEntryWithItsPlaceAndDepth)
{
    const QList<PdfOutlineEntry> outline = PdfDocument::fromData(outlinedPdf()).outline();
    ASSERT_EQ(outline.size(), 3);
    const struct {
        const char *title;
        int page;
        float top;
        int depth;
    } expected[] = {{"1 General", 0, 50, 0}, {"1.1 Scope", 1, 100, 1}, {"目录", 1, 0, 0}};
    for (qsizetype i = 0; i < outline.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(outline.at(i).title, QString::fromUtf8(expected[i].title));
        EXPECT_EQ(outline.at(i).page, expected[i].page);
        EXPECT_NEAR(outline.at(i).top, expected[i].top, 0.5);
        EXPECT_EQ(outline.at(i).depth, expected[i].depth);
    }
}

TEST(PdfOutline, ADocumentWithoutOneHasNone)
{
    EXPECT_TRUE(PdfDocument::fromData(samePagesPdf(2, 200, 300)).outline().isEmpty());
}

} // namespace
