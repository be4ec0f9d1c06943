// bench_tree DIR [--word WORD] [--runs N]
//
// Times the tree tabs on an installation directory (DIR/data/data.dat, the
// password from DIR/pelk.conf), made for instance with
//   pelk-tool generate-catalogue DIR/data/data.dat
// and prints medians, the widgets beside the catalogue reads they are built
// from (their ratio is the cost of the widgets):
//   - opening the catalogue and loading the first level of every tree:
//     the reads alone, then buildTreeTabs into a page control;
//   - the first expansion of a top-level node (its children and theirs);
//   - a full-text search: the catalogue search alone, then the result tree
//     built from its results (the part that runs on the GUI thread).
#include "catalogue/Catalogue.h"
#include "catalogue/SearchConditions.h"
#include "catalogue/SearchResults.h"
#include "catalogue/TreeProvider.h"
#include "platform/Settings.h"
#include "tree/ImageList.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeCatalogue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

// The median of the runs; `prepare` runs untimed before each.
double medianMs(
    int runs, const std::function<void()> &work, const std::function<void()> &prepare = [] {})
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void printRow(const char *what, double ms, double base)
{
    std::printf("  %-34s %8.2f ms   %5.2fx\n", what, ms, ms / base);
}

void benchFirstLevel(const QString &dir, const QByteArray &password, const ImageList &images,
                     int runs)
{
    int nodes = 0;
    const double reads = medianMs(runs, [&] {
        Catalogue catalogue(dir, password);
        nodes = 0;
        for (const TreeRecord &tree : catalogue.treeProvider()->trees())
            nodes += int(catalogue.treeProvider()->treeNodes(tree.ID, 0).size());
    });
    const double tabs = medianMs(runs, [&] {
        Catalogue catalogue(dir, password);
        setTreeCatalogue(&catalogue);
        QTabWidget pageLeft;
        buildTreeTabs(&pageLeft, &images, {});
        setTreeCatalogue(nullptr);
    });
    std::printf("open + first level of every tree (%d nodes)\n", nodes);
    printRow("catalogue reads", reads, reads);
    printRow("buildTreeTabs", tabs, reads);
}

void benchExpansion(const QString &dir, const QByteArray &password, const ImageList &images,
                    int runs)
{
    Catalogue catalogue(dir, password);
    setTreeCatalogue(&catalogue);
    QTabWidget pageLeft;
    buildTreeTabs(&pageLeft, &images, {});
    auto *tab = qobject_cast<TreeTab *>(pageLeft.widget(0));
    const int topLevel = tab->treeView()->topLevelItemCount();
    int node = 0;
    QTreeWidgetItem *item = nullptr;
    const double reads = medianMs(runs, [&] {
        const TreeNodeRecord *data = nodeData(tab->treeView()->topLevelItem(node++ % topLevel));
        for (const TreeNodeRecord &child :
             catalogue.treeProvider()->treeNodes(data->TreeID, data->ID))
            catalogue.treeProvider()->treeNodes(child.TreeID, child.ID);
    });
    node = 0;
    // Each run opens a node not opened before, as long as there are some.
    const double expansion = medianMs(
        runs, [&] { item->setExpanded(true); },
        [&] {
            if (item)
                item->setExpanded(false);
            item = tab->treeView()->topLevelItem(node++ % topLevel);
        });
    std::printf("first expansion of a top-level node (%d children)\n",
                tab->treeView()->topLevelItem(0)->childCount());
    printRow("catalogue reads", reads, reads);
    printRow("expansion in the tab", expansion, reads);
    setTreeCatalogue(nullptr);
}

void benchResultTree(const QString &dir, const QByteArray &password, const ImageList &images,
                     const QString &word, int runs)
{
    Catalogue catalogue(dir, password);
    const FullTextSearch search = buildFullTextSearch(word, {}).value();
    FullTextResults results;
    const double reads = medianMs(std::max(1, runs / 3), [&] {
        results = readFullTextResults(*catalogue.treeProvider(), search.condition);
    });
    QTabWidget pageLeft;
    auto *resultTab = new TreeTab(&pageLeft, kResultTabCaption, &images);
    resultTab->attachTo(&pageLeft);
    const double tree =
        medianMs(runs, [&] { showFullTextResults(&pageLeft, resultTab, search, results); });
    std::printf("full-text \"%s\": %lld pages of %d standards\n", qPrintable(word),
                qint64(results.hits.size()), results.books);
    printRow("catalogue search (list + count)", reads, reads);
    printRow("result tree from its values", tree, reads);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_tree DIR [--word WORD] [--runs N]\n");
        return 2;
    }
    const QString dir = args.at(0);
    QString word = QStringLiteral("混凝土");
    int runs = 11;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--word"))
            word = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--runs"))
            runs = std::max(1, args.at(i + 1).toInt());
    }
    const QByteArray password = readInstallKeys(settingsFileIn(dir)).cataloguePassword;
    const ImageList images = makeTreeImageList();
    std::printf("catalogue %s, %d runs, median\n", qPrintable(catalogueFileIn(dir)), runs);
    benchFirstLevel(dir, password, images, runs);
    benchExpansion(dir, password, images, runs);
    benchResultTree(dir, password, images, word, runs);
    return 0;
}
