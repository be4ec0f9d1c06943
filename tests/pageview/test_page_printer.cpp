// What a printed extract says of where it came from: its file name, its
// title and the standard's number on every page, both into a PDF file and
// onto a printer.
#include "pageview/PagePrinter.h"
#include "pdf/MakeTestPdf.h"
#include "pdf/PdfDocument.h"
#include "platform/Background.h"
#include "support/WaitFor.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QObject>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

const PrintHeading kHeading{QStringLiteral("混凝土结构构件设计规范"),
                            QStringLiteral("GB 59001-2021")};

QByteArray threePages()
{
    QList<QStringList> pages;
    for (int i = 1; i <= 3; ++i)
        pages.append(
            {QStringLiteral("第%1页").arg(i), QStringLiteral("混凝土强度等级应按本规范采用。")});
    return makeTestPdf(pages);
}

// Prints pages 2..3 of the document the way `asImages` says and returns the file.
QString printed(bool asImages, const QString &file)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    printer->setResolution(150);
    const PdfDocument document = PdfDocument::fromData(threePages());
    // Paper of the page's size: the page fills it, as a standard fills A4.
    printer->setPageSize(QPageSize(document.pageSizes().first(), QPageSize::Point));
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));
    PrintJob job{memorySource(threePages()), document.pageSizes(), printer, 2, 3, kHeading};
    QObject receiver;
    background::Mailbox mailbox(&receiver);
    QEventLoop loop;
    bool written = false;
    auto done = [&](bool ok) {
        written = ok;
        loop.quit();
    };
    if (asImages)
        startPrinting(
            job, mailbox.sender(), [](int) {}, done);
    else
        startWritingPdfFile(job, mailbox.sender(), done);
    loop.exec();
    EXPECT_TRUE(written);
    return file;
}

} // namespace

// Into a PDF file (the document's own pages) and onto a printer (images of
// them, here Qt's PDF printer): every page carries the number at its top,
// above the page's own text, and the file copy is titled with the name.
TEST(PagePrinter, EveryPrintedPageCarriesTheStandardsNumberAtItsTop)
{
    QTemporaryDir dir;
    for (const bool asImages : {false, true}) {
        SCOPED_TRACE(asImages ? "onto a printer" : "into a PDF file");
        const PdfDocument copy = PdfDocument::fromFile(
            printed(asImages, dir.filePath(asImages ? "images.pdf" : "copy.pdf")));
        ASSERT_EQ(copy.pageCount(), 2);
        if (!asImages) {
            EXPECT_EQ(copy.title(), kHeading.title);
        }
        for (int page = 0; page < 2; ++page) {
            const PdfTextPage text = copy.textPage(page);
            const qsizetype head = text.text.indexOf(kHeading.runningHead);
            ASSERT_GE(head, 0) << text.text.toStdString();
            const QRectF headBox = text.boxes.at(head);
            EXPECT_GT(headBox.top(), 0);
            EXPECT_LT(headBox.bottom(), copy.pageSizes().at(page).height() / 10);
            EXPECT_LT(headBox.height(), 12) << "a small head";
            if (asImages)
                continue; // the page itself is an image
            const qsizetype body = text.text.indexOf(QStringLiteral("第%1页").arg(page + 2));
            ASSERT_GE(body, 0) << text.text.toStdString();
            EXPECT_LT(headBox.bottom(), text.boxes.at(body).top());
        }
    }
}

// A catalogue's number and name made a file name: whatever they hold, a
// name of one folder's entry, short enough for every file system.
TEST(PagePrinter, AStandardsNameBecomesASafeFileName)
{
    const struct {
        const char *name;
        QString words;
        QString expected;
    } cases[] = {
        {"plain", QStringLiteral("GB 59001-2021 混凝土结构构件设计规范"),
         QStringLiteral("GB 59001-2021 混凝土结构构件设计规范")},
        {"folder separators", QStringLiteral("GB/T 59007-2018 a\\b"),
         QStringLiteral("GB-T 59007-2018 a-b")},
        {"climbing out", QStringLiteral("../../etc/passwd"), QStringLiteral("-..-etc-passwd")},
        {"hidden file", QStringLiteral(" ..规范"), QStringLiteral("规范")},
        {"controls and line breaks", QStringLiteral("GB\n59001\t\x01\x7f规范\r"),
         QStringLiteral("GB 59001 规范")},
        {"direction controls", QStringLiteral("GB \u202Efdp.exe\u202C 规范"),
         QStringLiteral("GB fdp.exe 规范")},
        {"nothing left", QStringLiteral("\u200B \x02 "), QStringLiteral("打印")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printFileName(c.words), c.expected);
    }

    // Very long names, Chinese and with characters beyond the BMP, are cut
    // within 180 bytes at a character's end.
    for (const QString &longName :
         {QString(200000, QChar(0x6C34)), QString::fromUcs4(U"𠀀").repeated(1000)}) {
        const QString name = printFileName(longName);
        EXPECT_LE(name.toUtf8().size(), 180);
        EXPECT_GE(name.toUtf8().size(), 176);
        EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name);
        EXPECT_TRUE(longName.startsWith(name));
    }
}
