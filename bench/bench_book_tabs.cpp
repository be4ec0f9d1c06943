// Memory of many open standards: opens the same large enciphered document in
// TABS viewer tabs (the workspace's limit is 40) and compares the growth of
// resident memory with the documents' sizes plus the rendering caches' bounds
// (the page viewer's image cache and MuPDF's resource store, both shared by
// every tab). Beside it, the peak memory of `mutool draw` drawing page 1 of the
// same file, one document's worth for MuPDF's own tool.
//
//   bench_book_tabs [--tabs N] [--pages P] [--megabytes M] [--find]
//
// --find also opens every tab's find panel and runs a find in each, which
// loads the document into the panel's hidden viewer as well.
#include "BenchWait.h"
#include "pageview/PageView.h"
#include "pdf/PdfDocument.h"
#include "viewer/BookTab.h"
#include "viewer/DocumentLoader.h"
#include "viewer/FindPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <functional>

namespace
{

const DesKey kBenchKey = {0x5c, 0x19, 0xe0, 0x7a, 0x33, 0xb4, 0xd2, 0x8f};

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

double mib(qint64 bytes)
{
    return double(bytes) / (1 << 20);
}

// Pages of text, each with a photograph-like picture (noise does not
// compress), so the file reaches the size of a scanned standard.
QByteArray makeLargePdf(int pages, int megabytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.pdf"));
    QPdfWriter writer(path);
    writer.setResolution(150);
    QPainter painter(&writer);
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPointSize(11);
    painter.setFont(font);
    // Raw RGB bytes per picture so that the pictures make up the size asked for.
    const qint64 perPage = qint64(megabytes) * (1 << 20) / pages;
    const int side = int(std::sqrt(double(perPage) / 3.0));
    QRandomGenerator random(42);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.drawText(QRect(80, 80, 900, 200), Qt::TextWordWrap,
                         QStringLiteral("第%1页 混凝土结构构件的设计应根据建筑的使用功能、"
                                        "设计使用年限和环境条件，合理选择结构方案。")
                             .arg(page + 1));
        QImage picture(side, side, QImage::Format_RGB32);
        for (int y = 0; y < side; ++y) {
            auto *line = reinterpret_cast<quint32 *>(picture.scanLine(y));
            for (int x = 0; x < side; ++x)
                line[x] = random.generate();
        }
        painter.drawImage(QRect(80, 300, 900, 900), picture);
    }
    painter.end();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QByteArray encipherDocument(const QByteArray &plain)
{
    QByteArray out(plain.size(), Qt::Uninitialized);
    encipherBuffer(reinterpret_cast<const std::uint8_t *>(plain.constData()),
                   reinterpret_cast<std::uint8_t *>(out.data()), std::int32_t(plain.size()),
                   kBenchKey);
    return out;
}

// Opens the file in a new tab of the workspace and waits until its first
// page is drawn.
BookTab *openTab(QTabWidget &workspace, const QString &path)
{
    auto *tab = new BookTab(&workspace);
    tab->setWindowTitle(QStringLiteral("规范"));
    tab->attachTo(&workspace);
    bool drawn = false;
    const QMetaObject::Connection connection = QObject::connect(
        tab->pageView(), &PageView::visiblePagesRendered, tab, [&drawn] { drawn = true; });
    QElapsedTimer clock;
    clock.start();
    tab->openFile(path);
    const qint64 opened = clock.elapsed();
    waitFor([&drawn] { return drawn; });
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
        std::printf("  OpenFile %lld ms, first page drawn at %lld ms\n", opened, clock.elapsed());
    QObject::disconnect(connection);
    return tab;
}

qint64 mutoolPeakBytes(const QString &pdfPath)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/time"),
                  {QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("mutool"),
                   QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"),
                   QStringLiteral("96"), QStringLiteral("-o"), QStringLiteral("/dev/null"), pdfPath,
                   QStringLiteral("1")});
    if (!process.waitForFinished(120000))
        return 0;
    const QList<QByteArray> lines = process.readAllStandardError().trimmed().split('\n');
    return lines.isEmpty() ? 0 : lines.last().trimmed().toLongLong() * 1024;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&args](const char *name, int fallback) {
        const int at = args.indexOf(QString::fromLatin1(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
    };
    const int tabs = option("--tabs", 40);
    const int pages = option("--pages", 300);
    const int megabytes = option("--megabytes", 30);
    const bool withFind = args.contains(QStringLiteral("--find"));

    QTemporaryDir dir;
    const QByteArray plain = makeLargePdf(pages, megabytes);
    const QString pdfPath = dir.filePath(QStringLiteral("plain.pdf"));
    const QString bookPath = dir.filePath(QStringLiteral("book"));
    {
        QFile out(pdfPath);
        out.open(QIODevice::WriteOnly);
        out.write(plain);
        QFile book(bookPath);
        book.open(QIODevice::WriteOnly);
        book.write(encipherDocument(plain));
    }
    std::printf("document: %d pages, %.1f MiB\n", pages, mib(plain.size()));
    DocumentLoader::setDocumentKey(kBenchKey);

    QTabWidget workspace;
    workspace.resize(1200, 900);
    workspace.show();
    // One tab opened and closed first: fonts, MuPDF and the worker threads
    // are set up once per process, not per document.
    delete openTab(workspace, bookPath);
    waitFor([] { return false; }, 500);
    const qint64 before = residentBytes();

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < tabs; ++i) {
        BookTab *tab = openTab(workspace, bookPath);
        if (withFind) {
            tab->showFindPanel();
            tab->findChild<QLineEdit *>(QStringLiteral("findEdit"))
                ->setText(QStringLiteral("混凝土"));
            tab->findPanel()->findButtonClicked();
            waitFor([tab] { return !tab->isFinding(); });
        }
    }
    const qint64 openMs = clock.elapsed();
    waitFor([] { return false; }, 1000);
    const qint64 opened = residentBytes();
    // Page through the last tab so the image cache fills up to its bound.
    auto *last = static_cast<BookTab *>(workspace.currentWidget());
    for (int page = 1; page <= qMin(pages, 60); ++page) {
        last->setPageNumber(page);
        QApplication::processEvents();
    }
    waitFor([] { return false; }, 1000);
    const qint64 after = residentBytes();

    const qint64 documents = qint64(tabs) * plain.size();
    const qint64 caches = PageView::imageCacheBound() + PdfDocument::resourceStoreLimit();
    const qint64 bound = documents + caches;
    std::printf("tabs: %d%s, opened in %lld ms (%.1f ms each, first page drawn)\n", tabs,
                withFind ? " with a find in each" : "", openMs, double(openMs) / tabs);
    std::printf("resident before %.1f MiB, with the tabs open %.1f MiB (growth %.1f MiB), "
                "after paging through 60 pages %.1f MiB (growth %.1f MiB)\n",
                mib(before), mib(opened), mib(opened - before), mib(after), mib(after - before));
    std::printf("allowed: documents %.1f MiB + image cache %.1f MiB + MuPDF store %.1f MiB = "
                "%.1f MiB\n",
                mib(documents), mib(PageView::imageCacheBound()),
                mib(PdfDocument::resourceStoreLimit()), mib(bound));
    std::printf("growth / allowed = %.2f\n", double(after - before) / double(bound));
    const qint64 mutool = mutoolPeakBytes(pdfPath);
    if (mutool > 0)
        std::printf("mutool draw page 1: peak %.1f MiB for one document (x%d = %.1f MiB)\n",
                    mib(mutool), tabs, mib(mutool * tabs));
    return 0;
}
