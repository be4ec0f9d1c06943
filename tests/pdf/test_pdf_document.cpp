#include "pdf/MakeBombPdf.h"
#include "pdf/MakeRawPdf.h"
#include "pdf/MakeTestPdf.h"
#include "pdf/PdfDocument.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>

namespace
{

// Long enough to wrap over several lines of an A5 page.
const QString chineseParagraph = QStringLiteral(
    "混凝土结构构件的设计应根据建筑的使用功能、设计使用年限和环境条件，合理选择结构方案、"
    "材料和构造措施，并应在施工图中注明混凝土强度等级、钢筋牌号和环境类别等要求。");
const QString latinParagraph = QStringLiteral(
    "The quick brown fox jumps over the lazy dog while the concrete cures slowly in the "
    "cold morning air and nobody watches it.");

QString pageText(const QByteArray &pdf, int page)
{
    return PdfDocument::fromData(pdf).pageText(page);
}

TEST(PdfDocument, CountsPagesAndReadsEachPageText)
{
    const QByteArray pdf = makeTestPdf({{QStringLiteral("第一页 甲")},
                                        {QStringLiteral("第二页 乙")},
                                        {QStringLiteral("第三页 丙")}});
    const PdfDocument document = PdfDocument::fromData(pdf);
    ASSERT_EQ(document.pageCount(), 3);
    EXPECT_EQ(document.pageText(0), QStringLiteral("第一页 甲"));
    EXPECT_EQ(document.pageText(1), QStringLiteral("第二页 乙"));
    EXPECT_EQ(document.pageText(2), QStringLiteral("第三页 丙"));
}

TEST(PdfDocument, JoinsTheWrappedLinesOfAChineseParagraphWithNothingBetween)
{
    const QString text = pageText(makeTestPdf({{chineseParagraph}}), 0);
    // Every word survives the line breaks, so LIKE '%…%' finds it.
    EXPECT_EQ(text, chineseParagraph);
}

TEST(PdfDocument, JoinsTheWrappedLinesOfALatinParagraphWithOneSpace)
{
    EXPECT_EQ(pageText(makeTestPdf({{latinParagraph}}), 0), latinParagraph);
}

TEST(PdfDocument, KeepsSeparateParagraphsOnSeparateLines)
{
    const QString heading = QStringLiteral("4 材料");
    const QString text = pageText(makeTestPdf({{heading, chineseParagraph, heading}}), 0);
    EXPECT_EQ(text, heading + QLatin1Char('\n') + chineseParagraph + QLatin1Char('\n') + heading);
}

TEST(PdfDocument, SeparatelyPlacedTextsOnOneBaselineBecomeOneLineWithSpaces)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        QFont font(testFontFamily());
        font.setPointSize(10);
        painter.setFont(font);
        // A table row: three cells far apart on one baseline.
        painter.drawText(QPointF(500, 1000), QStringLiteral("梁"));
        painter.drawText(QPointF(2000, 1000), QStringLiteral("120"));
        painter.drawText(QPointF(3500, 1000), QStringLiteral("二a"));
    }
    EXPECT_EQ(pageText(bytes, 0), QStringLiteral("梁 120 二a"));
}

TEST(PdfDocument, ChineseTextWhoseFontWidthsAreWrongGetsNoSpacesBetweenItsCharacters)
{
    const QString mixed = chineseParagraph + QStringLiteral(" C30 and HRB400 bars");
    const QByteArray pdf = withHalfWidthChineseGlyphs(makeTestPdf({{mixed}}));
    // Pen positions say the characters follow each other; the width table
    // says there is half an em between them. The positions win.
    EXPECT_EQ(pageText(pdf, 0), mixed);
}

TEST(PdfDocument, ReadsAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(makeTestPdf({{QStringLiteral("文件")}}));
    file.close();
    EXPECT_EQ(PdfDocument::fromFile(path).pageText(0), QStringLiteral("文件"));
}

struct BadInput {
    const char *name;
    QByteArray bytes;
};

class PdfDocumentRefuses : public testing::TestWithParam<BadInput>
{
};

TEST_P(PdfDocumentRefuses, WithAPdfError)
{
    EXPECT_THROW(PdfDocument::fromData(GetParam().bytes), PdfError);
}

INSTANTIATE_TEST_SUITE_P(BadBytes, PdfDocumentRefuses,
                         testing::Values(BadInput{"Empty", QByteArray()},
                                         BadInput{"Text", QByteArray("this is not a PDF at all\n")},
                                         BadInput{"HeaderOnly", QByteArray("%PDF-1.4\n%%EOF\n")},
                                         BadInput{"RandomBytes", QByteArray(4096, '\x5a')}),
                         [](const testing::TestParamInfo<BadInput> &info) {
                             return info.param.name;
                         });

// What the file claims is not what memory is spent on: a page count beyond
// the file's objects is cut to them, and a page that cannot be read costs
// only itself.
TEST(PdfDocument, APageCountBeyondTheFilesObjectsIsNotBelieved)
{
    const PdfDocument document = PdfDocument::fromData(overcountedPdf(1410000000));
    EXPECT_LE(document.pageCount(), 4);
    const QList<QSizeF> sizes = document.pageSizes();
    ASSERT_EQ(sizes.size(), document.pageCount());
    EXPECT_EQ(sizes.at(0), QSizeF(200, 300));
    for (qsizetype i = 1; i < sizes.size(); ++i)
        EXPECT_FALSE(sizes.at(i).isValid()) << "page " << i + 1;
}

TEST(PdfDocument, APageInACyclicPageTreeIsUnreadableAndTheOthersAreRead)
{
    const PdfDocument document = PdfDocument::fromData(cyclicPageTreePdf());
    ASSERT_EQ(document.pageCount(), 3);
    const QList<QSizeF> sizes = document.pageSizes();
    ASSERT_EQ(sizes.size(), 3);
    EXPECT_EQ(sizes.at(0), QSizeF(200, 300));
    EXPECT_FALSE(sizes.at(1).isValid());
    EXPECT_EQ(sizes.at(2), QSizeF(400, 500));
    EXPECT_FALSE(document.render({2, 1.0, 0, 1.0}).isNull());
    EXPECT_THROW(document.render({1, 1.0, 0, 1.0}), PdfError);
}

TEST(PdfDocument, ADocumentWithoutPagesOpens)
{
    const PdfDocument document = PdfDocument::fromData(noPagesPdf());
    EXPECT_EQ(document.pageCount(), 0);
    EXPECT_TRUE(document.pageSizes().isEmpty());
}

// A page may not take more memory than the bound (set low here, 1 GiB in
// the reader): its work fails instead, and the next page works again.
TEST(PdfDocument, APageThatNeedsMoreMemoryThanTheBoundFails)
{
    const PdfDocument crowded = PdfDocument::fromData(crowdedTextPdf(100'000));
    PdfDocument::setPageMemoryLimit(qint64(2) << 20);
    EXPECT_THROW(crowded.textPage(0), PdfError);
    const PdfDocument plain = PdfDocument::fromData(makeTestPdf({{QStringLiteral("界限")}}));
    EXPECT_EQ(plain.pageText(0), QStringLiteral("界限"));
    PdfDocument::setPageMemoryLimit(qint64(1) << 30);
    EXPECT_NO_THROW(crowded.textPage(0));
}

// A content stream of blanks, a megabyte on disk, that inflates to a
// gigabyte: MuPDF reads it without a point where it would look at an abort
// request, so a reader of the page could neither end nor be stopped. The
// page's content is bounded as its memory is: past the limit the page's
// text and drawing fail at once, and the next page reads as ever. A limit
// above the inflated size lets it through.
TEST(PdfDocument, APageWhoseContentInflatesPastTheLimitFails)
{
    const PdfDocument bomb = PdfDocument::fromData(makeBombPdf(1024, "page two"));
    for (const bool drawn : {false, true}) {
        SCOPED_TRACE(drawn ? "drawn" : "text");
        try {
            if (drawn)
                (void)bomb.render(PdfRenderParams{0, 0.1});
            else
                (void)bomb.textPage(0);
            ADD_FAILURE() << "the page was read";
        } catch (const PdfError &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("limit")))
                << error.what();
        }
    }
    EXPECT_EQ(bomb.pageText(1), QStringLiteral("page two"));

    // An aborted read does not go through the content either.
    PdfCookie cookie;
    cookie.abort();
    EXPECT_THROW(bomb.textPage(0, &cookie), PdfAborted);

    const PdfDocument small = PdfDocument::fromData(makeBombPdf(2, "page two"));
    EXPECT_NO_THROW(small.textPage(0));
    PdfDocument::setPageContentLimit(qint64(1) << 20);
    EXPECT_THROW(small.textPage(0), PdfError);
    EXPECT_EQ(small.pageText(1), QStringLiteral("page two"));
    PdfDocument::setPageContentLimit(qint64(256) << 20);
}

TEST(PdfDocument, AMissingFileIsAnErrorNamingIt)
{
    try {
        PdfDocument::fromFile(QStringLiteral("/nonexistent/standard.pdf"));
        FAIL() << "no error";
    } catch (const PdfError &error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent/standard.pdf"), std::string::npos);
    }
}

TEST(PdfDocument, APageOutsideTheDocumentIsAnError)
{
    const PdfDocument document = PdfDocument::fromData(makeTestPdf({{QStringLiteral("一")}}));
    EXPECT_THROW(document.pageText(-1), PdfError);
    EXPECT_THROW(document.pageText(1), PdfError);
}

TEST(PdfDocument, KeepsItsBytesAfterTheCallerDropsThem)
{
    std::optional<PdfDocument> document;
    {
        const QByteArray pdf = makeTestPdf({{QStringLiteral("内存")}});
        document.emplace(PdfDocument::fromData(pdf));
    }
    EXPECT_EQ(document->pageText(0), QStringLiteral("内存"));
}

} // namespace

// ---- Read through a source ------------------------------------------------

// The bytes of a PDF in memory, counting what is read and failing every
// read once told to, as a file that changed under the reader does.
class WatchedSource : public DocumentSource
{
public:
    explicit WatchedSource(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    qint64 byteCount() const override { return m_bytes.size(); }
    qint64 readAt(qint64 offset, char *buffer, qint64 length) const override
    {
        if (failing)
            throw DocumentSourceError("the file changed");
        const qint64 count = std::clamp<qint64>(m_bytes.size() - offset, 0, length);
        std::copy_n(m_bytes.constData() + offset, count, buffer);
        bytesRead += count;
        return count;
    }

    mutable std::atomic<qint64> bytesRead = 0;
    std::atomic<bool> failing = false;

private:
    const QByteArray m_bytes;
};

// Opening, the page sizes and page 1 read a small part of a long document:
// what shows first costs the same whatever the document's length. The pages
// are those the bytes in memory give.
TEST(PdfDocumentFromSource, ReadsOnlyWhatTheWorkAtHandNeeds)
{
    const QByteArray pdf = paddedPagesPdf(40, 100000);
    const auto source = std::make_shared<WatchedSource>(pdf);
    const PdfDocument document = PdfDocument::fromSource(source);
    ASSERT_EQ(document.pageCount(), 40);
    EXPECT_EQ(document.pageSizes(), QList<QSizeF>(40, QSizeF(200, 200)));
    const QImage first = document.render({0, 1.0, 0, 1.0});
    EXPECT_LT(source->bytesRead, pdf.size() / 10);

    const PdfDocument inMemory = PdfDocument::fromData(pdf);
    EXPECT_EQ(first, inMemory.render({0, 1.0, 0, 1.0}));
    EXPECT_EQ(document.render({39, 2.0, 90, 1.0}), inMemory.render({39, 2.0, 90, 1.0}));
    EXPECT_EQ(
        PdfDocument::fromSource(memorySource(makeTestPdf({{QStringLiteral("甲乙")}}))).pageText(0),
        QStringLiteral("甲乙"));
}

// A source that fails under an open document fails each piece of work that
// reads it with PdfError, even where MuPDF would go on with what it read;
// a source that fails from the start is a document that cannot be opened.
TEST(PdfDocumentFromSource, ASourceThatFailsFailsTheWorkThatReadsIt)
{
    const auto source = std::make_shared<WatchedSource>(paddedPagesPdf(10, 20000));
    const PdfDocument document = PdfDocument::fromSource(source);
    ASSERT_FALSE(document.render({0, 1.0, 0, 1.0}).isNull());
    source->failing = true;
    EXPECT_THROW(document.render({9, 1.0, 0, 1.0}), PdfError);
    EXPECT_THROW(document.textPage(8), PdfError);
    EXPECT_THROW(document.copyPages(0, 9), PdfError);
    EXPECT_THROW(PdfDocument::fromSource(source), PdfError);
}
