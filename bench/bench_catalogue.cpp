// bench_catalogue DIR [--word WORD]... [--runs N] [--no-plain]
//
// Times the catalogue on an installation directory (DIR/data/data.dat, the
// password from DIR/pelk.conf), made for instance with
//   pelk-tool generate-catalogue DIR/data/data.dat
// and prints medians side by side:
//   - a full-text search of each word, list and count together as the result
//     tab runs them, beside "rg -c WORD" over the same page text dumped to
//     DIR/pagetext.txt (one page a line; written on the first run), and
//     beside the same two statements on a connection with the engine's own
//     LIKE and nothing else (the plain way);
//   - opening the catalogue and reading every tree's first level;
//   - expanding a top-level node with its children's children, as the tree
//     tab does (one node query for the node and one per child), the
//     provider's way and the plain way.
#include "catalogue/Catalogue.h"
#include "catalogue/Database.h"
#include "catalogue/SearchConditions.h"
#include "catalogue/TreeProvider.h"
#include "platform/Settings.h"
#include "storage/PageCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace
{

// The plain ways are slow; a third of the runs is enough for them, and none
// with --no-plain (for profiling the rest).
bool g_skipPlain = false;
int plainRuns(int runs)
{
    return g_skipPlain ? 0 : std::max(1, runs / 3);
}

double medianMs(int runs, const std::function<void()> &work)
{
    if (runs == 0)
        return 0;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The page text, one page a line, for rg.
void dumpPageText(Database &db, const QString &file)
{
    if (QFileInfo::exists(file))
        return;
    std::printf("dumping the page text to %s\n", qPrintable(file));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file));
    const auto pages = db.query(QStringLiteral("select Content from BookContent"));
    for (; !pages->atEnd(); pages->next()) {
        QByteArray text = pages->text(0).toUtf8();
        text.replace('\n', ' ');
        out.write(text + '\n');
    }
}

// The engine's own LIKE on a connection of its own, no in-memory help.
class PlainConnection
{
public:
    PlainConnection(const QString &file, const QByteArray &password)
    {
        registerPageCodecVfs();
        sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, kPageCodecVfsName);
        mydb_key(m_db, password.constData(), int(password.size()));
    }
    ~PlainConnection() { sqlite3_close_v2(m_db); }

    // Steps through the rows, reading every column; returns the row count.
    int run(const QString &sql, const QStringList &values = {})
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) !=
            SQLITE_OK)
            qFatal("%s", sqlite3_errmsg(m_db));
        for (int i = 0; i < values.size(); ++i) {
            const QByteArray utf8 = values[i].toUtf8();
            sqlite3_bind_text(statement, i + 1, utf8.constData(), int(utf8.size()),
                              SQLITE_TRANSIENT);
        }
        int rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                sqlite3_column_text(statement, c);
            ++rows;
        }
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3 *m_db = nullptr;
};

// Reads the node rows of a plain statement the way the provider does.
qint64 readNodes(QueryResult &nodes, QList<int> *ids = nullptr)
{
    qint64 sum = 0;
    for (; !nodes.atEnd(); nodes.next()) {
        const int id = nodes.integer(nodes.fieldIndex(QStringLiteral("ID")));
        for (const char *column :
             {"ParentID", "BookID", "PgBegin", "PgEnd", "ImageID", "TreeNodeTypeID"})
            sum += nodes.integer(nodes.fieldIndex(QLatin1String(column)));
        sum += nodes.stringByName(QStringLiteral("Name")).size();
        if (ids)
            ids->append(id);
    }
    return sum;
}

qint64 readNodes(const QList<TreeNodeRecord> &nodes, QList<int> *ids = nullptr)
{
    qint64 sum = 0;
    for (const TreeNodeRecord &node : nodes) {
        sum += node.ParentID + node.BookID + node.PgBegin + node.PgEnd + node.ImageID +
               qint32(node.TreeNodeTypeID) + node.Name.size();
        if (ids)
            ids->append(node.ID);
    }
    return sum;
}

void benchFullText(const QString &dir, Catalogue &catalogue, const QByteArray &password,
                   const QString &word, int runs)
{
    const QString dump = dir + QStringLiteral("/pagetext.txt");
    dumpPageText(*catalogue.connection(), dump);
    const FullTextSearch search = buildFullTextSearch(word, {}).value();

    int hits = 0;
    int books = 0;
    const auto searchOnce = [&] {
        hits = int(catalogue.treeProvider()->searchContent(search.condition).size());
        books = catalogue.treeProvider()->countContentBooks(search.condition);
    };
    const double ours = medianMs(runs, searchOnce);
    // The other way of the two: in parts when the default is one connection.
    const qint64 threshold = catalogue.treeProvider()->splitThreshold();
    catalogue.treeProvider()->setSplitThreshold(threshold == 0 ? 100000 : 0);
    const double otherWay = medianMs(runs, searchOnce);
    catalogue.treeProvider()->setSplitThreshold(threshold);

    QString rgCount;
    const double rg = medianMs(runs, [&] {
        QProcess process;
        process.start(QStringLiteral("rg"), {QStringLiteral("-c"), word, dump});
        process.waitForFinished(-1);
        rgCount = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    });

    PlainConnection plain(catalogueFileIn(dir), password);
    const QString from = QStringLiteral(" from BookContent a left join books b on "
                                        "a.bookid=b.id where (1=1) ");
    const double plainWay = medianMs(plainRuns(runs), [&] {
        plain.run(QStringLiteral("select a.BookID,b.Name,a.Page") + from + search.condition.sql,
                  search.condition.values);
        plain.run(QStringLiteral("select count(distinct a.bookid)") + from + search.condition.sql,
                  search.condition.values);
    });

    std::printf("full-text \"%s\": %d pages of %d standards (rg -c: %s lines)\n", qPrintable(word),
                hits, books, qPrintable(rgCount));
    std::printf("  search, list + count   %8.1f ms   %5.2fx rg (%s)\n", ours, ours / rg,
                threshold == 0 ? "one connection" : "in parts");
    std::printf("    %-20s %8.1f ms   %5.2fx rg\n",
                threshold == 0 ? "in parts" : "on one connection", otherWay, otherWay / rg);
    std::printf("  rg -c                  %8.1f ms\n", rg);
    std::printf("  plain way (two scans)  %8.1f ms   %5.2fx rg\n", plainWay, plainWay / rg);
}

void benchTrees(const QString &dir, const QByteArray &password, int runs)
{
    const double opening = medianMs(runs, [&] {
        Catalogue catalogue(dir, password);
        for (const TreeRecord &tree : catalogue.treeProvider()->trees())
            readNodes(catalogue.treeProvider()->treeNodes(tree.ID, 0));
    });
    std::printf("open + first level of every tree   %8.1f ms\n", opening);

    Catalogue catalogue(dir, password);
    QList<int> topNodes;
    readNodes(catalogue.treeProvider()->treeNodes(1, 0), &topNodes);
    int children = 0;
    int expansion = 0;
    // readChildren reads the children of a node and adds their IDs to the list.
    const auto expand = [&](const std::function<void(int, QList<int> *)> &readChildren) {
        QList<int> childIds;
        readChildren(topNodes.value(expansion++ % topNodes.size()), &childIds);
        for (const int child : childIds)
            readChildren(child, nullptr);
        children = int(childIds.size());
    };
    const double provider = medianMs(runs, [&] {
        expand([&](int parent, QList<int> *ids) {
            readNodes(catalogue.treeProvider()->treeNodes(1, parent), ids);
        });
    });
    const double plainWay = medianMs(plainRuns(runs), [&] {
        expand([&](int parent, QList<int> *ids) {
            readNodes(*catalogue.connection()->query(
                          QStringLiteral("select * from treenode where treeid=1 and parentid=") +
                          QString::number(parent)),
                      ids);
        });
    });
    const int nodes =
        catalogue.connection()->queryInteger(QStringLiteral("select count(*) from treenode"));
    std::printf("expand a node of %d children (%d nodes, 1 + %d queries)\n", children, nodes,
                children);
    std::printf("  provider               %8.1f ms\n", provider);
    std::printf("  plain way              %8.1f ms\n", plainWay);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_catalogue DIR [--word WORD]... [--runs N]\n");
        return 1;
    }
    const QString dir = args.takeFirst();
    QStringList words;
    int runs = 9;
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--word"))
            words.append(args[i + 1]);
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    g_skipPlain = args.contains(QLatin1String("--no-plain"));
    if (words.isEmpty())
        words = {QStringLiteral("裂缝宽度挠度"), QStringLiteral("抗震设防烈度")};

    const QByteArray password = readInstallKeys(settingsFileIn(dir)).cataloguePassword;
    const QString file = catalogueFileIn(dir);
    std::printf("catalogue %s, %.0f MB, %d runs, median\n", qPrintable(file),
                double(QFileInfo(file).size()) / 1e6, runs);
    benchTrees(dir, password, runs);
    Catalogue catalogue(dir, password);
    for (const QString &word : words)
        benchFullText(dir, catalogue, password, word, runs);
    return 0;
}
