// What reading the catalogue through the page codec costs: one full-text
// LIKE scan of the page text, side by side in one run, through the stock
// engine on the plain file and through the shim on the encrypted file, with
// ripgrep counting the same words in the page text dumped to a file as the
// yardstick.
//
// usage: bench_page_codec [MEGABYTES [DIR]]
//   Builds DIR/plain.db (page size 1024, no index, about MEGABYTES of page
//   text) unless it exists, and DIR/catalogue.dat from it, then times the
//   scans. DIR defaults to a temporary directory.
#include "storage/PageCodec.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace
{

const QByteArray kPassword = "Qx7Lm2Tz9Wd4Kp#5";
const char kWords[] = "抗震设防烈度九度";
const std::string kScan =
    std::string("SELECT BookID, Page FROM BookContent WHERE Content LIKE '%") + kWords + "%'";

struct DbCloser {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

void execute(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        throw std::runtime_error(error ? error : "?");
}

// Page text of common characters of standards, from a fixed generator.
std::string pageText(std::uint32_t &state, int characters)
{
    static const char *const words[] = {"混凝土", "钢筋", "结构", "设计", "规范", "施工",
                                        "验收",   "荷载", "地基", "基础", "抗震", "墙体",
                                        "应",     "符合", "要求", "不应", "小于", "第",
                                        "条",     "，",   "。",   "建筑", "工程", "质量"};
    std::string text;
    while (int(text.size()) < characters * 3) {
        state = state * 1664525 + 1013904223;
        text += words[(state >> 16) % std::size(words)];
    }
    return text;
}

void buildPlain(const QString &file, int megabytes)
{
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    nullptr);
    Db db(raw);
    execute(db.get(), "PRAGMA page_size=1024; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                      "CREATE TABLE BookContent(BookID INTEGER, Page INTEGER, Content TEXT);"
                      "BEGIN");
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db.get(), "INSERT INTO BookContent VALUES (?, ?, ?)", -1, &insert, nullptr);
    std::uint32_t state = 1;
    const long long target = (long long)megabytes << 20;
    long long written = 0;
    for (int row = 0; written < target; ++row) {
        const std::string text = pageText(state, 400 + int(state % 500));
        sqlite3_bind_int(insert, 1, row / 100 + 1);
        sqlite3_bind_int(insert, 2, row % 100 + 1);
        sqlite3_bind_text(insert, 3, text.c_str(), int(text.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        written += (long long)text.size();
    }
    sqlite3_finalize(insert);
    execute(db.get(), "COMMIT");
}

// The best of a few runs of the scan, in seconds, and its row count.
std::pair<double, int> timeScan(sqlite3 *db)
{
    double best = 1e9;
    int rows = 0;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, kScan.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(statement);
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return {best, rows};
}

// The page text, one page a line, for ripgrep.
void dumpText(sqlite3 *db, const QString &file)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + file.toStdString());
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT Content FROM BookContent", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        out.write(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
                  sqlite3_column_bytes(statement, 0));
        out.write("\n", 1);
    }
    sqlite3_finalize(statement);
}

// The best of a few runs of `rg -c WORDS FILE`, in seconds; 0 without rg.
double timeRipgrep(const QString &file)
{
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        QProcess rg;
        rg.start(QStringLiteral("rg"), {QStringLiteral("-c"), QString::fromUtf8(kWords), file});
        if (!rg.waitForFinished(-1) || rg.exitStatus() != QProcess::NormalExit)
            return 0;
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

Db open(const QString &file, const char *vfs, const QByteArray *key)
{
    registerPageCodecVfs();
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, vfs);
    if (key)
        mydb_key(raw, key->constData(), int(key->size()));
    return Db(raw);
}

} // namespace

int main(int argc, char *argv[])
{
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 100;
    QTemporaryDir temporary;
    const QDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path());
    const QString plain = dir.filePath(QStringLiteral("plain.db"));
    const QString encrypted = dir.filePath(QStringLiteral("catalogue.dat"));
    try {
        if (!QFile::exists(plain)) {
            std::printf("building %d MB of page text in %s ...\n", megabytes, qPrintable(plain));
            buildPlain(plain, megabytes);
        }
        encryptCatalogueFile(plain, encrypted, kPassword);
        std::printf("file: %.0f MB, page size 1024\n", double(QFile(plain).size()) / (1 << 20));

        const QString text = dir.filePath(QStringLiteral("pages.txt"));
        if (!QFile::exists(text))
            dumpText(open(plain, nullptr, nullptr).get(), text);
        const double ripgrep = timeRipgrep(text);
        const auto stock = timeScan(open(plain, nullptr, nullptr).get());
        const auto shimPlain = timeScan(open(plain, kPageCodecVfsName, nullptr).get());
        const auto shimEncrypted = timeScan(open(encrypted, kPageCodecVfsName, &kPassword).get());
        std::printf("%-40s %8s %6s %6s %8s\n", "LIKE scan", "seconds", "ratio", "rows", "x rg");
        auto toRipgrep = [ripgrep](double seconds) { return ripgrep > 0 ? seconds / ripgrep : 0; };
        std::printf("%-40s %8.3f %6.2f %6d %8.1f\n", "stock engine, plain file", stock.first, 1.0,
                    stock.second, toRipgrep(stock.first));
        std::printf("%-40s %8.3f %6.2f %6d %8.1f\n", "shim, plain file, no key", shimPlain.first,
                    shimPlain.first / stock.first, shimPlain.second, toRipgrep(shimPlain.first));
        std::printf("%-40s %8.3f %6.2f %6d %8.1f\n", "shim, encrypted catalogue",
                    shimEncrypted.first, shimEncrypted.first / stock.first, shimEncrypted.second,
                    toRipgrep(shimEncrypted.first));
        std::printf("%-40s %8.3f\n", "rg -c over the page text", ripgrep);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_page_codec: %s\n", error.what());
        return 1;
    }
    return 0;
}
