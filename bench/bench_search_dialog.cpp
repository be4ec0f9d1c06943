// bench_search_dialog DIR [--all WORDS] [--any WORDS] [--runs N]
//
// A full-text search through the search dialog on the catalogue of an
// installation directory (DIR/data/data.dat, the password from DIR/pelk.conf),
// made for instance with
//   pelk-tool generate-catalogue DIR/data/data.dat
// timed from the press of the search button until the result tree is shown,
// beside the same search through "pelk-tool search" in the same run (the
// whole process: start, open, search, print). Runs alternate between the two
// and the medians are compared as a ratio. While the dialog searches, the
// largest gap between two repaints of the dialog is measured: the dialog is
// asked to repaint every 16 ms, as an animation would, and the GUI thread
// must keep answering.
#include "catalogue/Catalogue.h"
#include "forms/AppLook.h"
#include "forms/MessageBox.h"
#include "forms/SearchDialog.h"
#include "platform/Background.h"
#include "platform/Settings.h"
#include "tree/ImageList.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeCatalogue.h"
#include "tree/TreeTab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace
{

struct Options {
    QString dir;
    QString all = QStringLiteral("混凝土 钢筋");
    QString any;
    int runs = 5;
};

Options parseOptions(const QStringList &args)
{
    Options options;
    if (args.size() < 2) {
        std::fprintf(stderr,
                     "usage: bench_search_dialog DIR [--all WORDS] [--any WORDS] [--runs N]\n");
        std::exit(2);
    }
    options.dir = args.at(1);
    for (qsizetype i = 2; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--all"))
            options.all = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--any"))
            options.any = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--runs"))
            options.runs = std::max(1, args.at(i + 1).toInt());
    }
    return options;
}

// CPU time of the calling thread: tells a GUI thread at work from one that
// waits for a core on a busy machine.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Wall time of one "pelk-tool search" process, output thrown away.
double toolSearchMs(const Options &options)
{
    const QString tool =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/pelk-tool");
    QStringList args = {QStringLiteral("search"), options.dir};
    if (!options.all.isEmpty())
        args << QStringLiteral("--all") << options.all;
    if (!options.any.isEmpty())
        args << QStringLiteral("--any") << options.any;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(tool, args);
    process.waitForFinished(-1);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (process.exitCode() != 0) {
        std::fprintf(stderr, "pelk-tool search failed: %s\n",
                     process.readAllStandardError().constData());
        std::exit(1);
    }
    return ms;
}

// Counts the repaints of a window and keeps the largest pause between two.
class RepaintProbe : public QObject
{
public:
    explicit RepaintProbe(QWidget *window) : window(window)
    {
        window->installEventFilter(this);
        ticker.setInterval(16);
        connect(&ticker, &QTimer::timeout, window, [window] { window->update(); });
    }
    void start(bool askForRepaints)
    {
        largestGapMs = 0;
        busyInLargestGapMs = 0;
        paints = 0;
        clock.start();
        last = 0;
        lastCpu = threadCpuMs();
        if (askForRepaints)
            ticker.start();
    }
    void stop()
    {
        ticker.stop();
        note(double(clock.nsecsElapsed()) / 1e6);
    }
    double largestGapMs = 0;
    double busyInLargestGapMs = 0; // GUI thread CPU time within that gap
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window && event->type() == QEvent::Paint && clock.isValid()) {
            note(double(clock.nsecsElapsed()) / 1e6);
            ++paints;
        }
        return false;
    }

private:
    void note(double now)
    {
        const double cpu = threadCpuMs();
        if (now - last > largestGapMs) {
            largestGapMs = now - last;
            busyInLargestGapMs = cpu - lastCpu;
        }
        last = now;
        lastCpu = cpu;
    }

public:
private:
    QWidget *window;
    QTimer ticker;
    QElapsedTimer clock;
    double last = 0;
    double lastCpu = 0;
};

struct DialogRun {
    double ms;
    double largestGapMs;
    double busyInLargestGapMs;
    int paints;
    QString root;
};

// One search through a fresh dialog, from the button press until the result
// tree has been painted.
DialogRun dialogSearch(const Options &options, bool askForRepaints, QWidget *window,
                       QTabWidget *pageLeft, TreeTab *resultTab)
{
    QPointer<SearchDialog> dialog = new SearchDialog(window, pageLeft, resultTab);
    dialog->findChild<QLineEdit *>(QStringLiteral("txt_and"))->setText(options.all);
    dialog->findChild<QLineEdit *>(QStringLiteral("txt_or"))->setText(options.any);
    RepaintProbe probe(dialog);

    // Shown modal, as the main window shows it: the GUI thread sleeps in
    // the dialog's event loop between events while the search runs.
    QElapsedTimer timer;
    QTimer::singleShot(0, dialog, [&] {
        probe.start(askForRepaints);
        timer.start();
        dialog->findChild<QPushButton *>(QStringLiteral("btn_search"))->click();
    });
    dialog->showModal();
    resultTab->treeView()->repaint();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    probe.stop();
    if (dialog)
        delete dialog.data();

    QTreeWidgetItem *root = resultTab->treeView()->topLevelItem(0);
    return {ms, probe.largestGapMs, probe.busyInLargestGapMs, probe.paints,
            root ? root->text(0) : QString()};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    applyApplicationLook(app);
    const Options options = parseOptions(app.arguments());

    const InstallKeys keys = readInstallKeys(settingsFileIn(options.dir));
    Catalogue catalogue(options.dir, keys.cataloguePassword);
    setTreeCatalogue(&catalogue);

    // A stand-in for the main window: the left page control with the trees
    // and the result tab, and the message service for the dialog.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *pageLeft = new QTabWidget(&window);
    layout->addWidget(pageLeft);
    MessageBox::instance().setHost(new MessageBoxHost(&window));
    const ImageList images = makeTreeImageList();
    TreeTab *resultTab = buildTreeTabs(pageLeft, &images, {});
    window.resize(400, 800);
    window.show();

    std::printf("full-text search  all: \"%s\"  any: \"%s\"  on %s, %d runs each\n",
                options.all.toUtf8().constData(), options.any.toUtf8().constData(),
                options.dir.toUtf8().constData(), options.runs);
    std::vector<double> toolTimes, dialogTimes, gaps;
    QString root;
    int paints = 0;
    for (int run = 0; run < options.runs; ++run) {
        toolTimes.push_back(toolSearchMs(options));
        // Timed without extra repaint requests, which cost the GUI thread
        // time that pelk-tool does not spend; the gaps in a second run that
        // asks for a repaint every 16 ms.
        const DialogRun timed = dialogSearch(options, false, &window, pageLeft, resultTab);
        const DialogRun probed = dialogSearch(options, true, &window, pageLeft, resultTab);
        dialogTimes.push_back(timed.ms);
        gaps.push_back(probed.largestGapMs);
        paints += probed.paints;
        root = timed.root;
        std::printf("  run %d: pelk-tool %8.1f ms   dialog %8.1f ms   (asked to repaint: %8.1f ms, "
                    "largest repaint gap %6.1f ms, GUI thread busy %5.1f ms of it)\n",
                    run + 1, toolTimes.back(), dialogTimes.back(), probed.ms, gaps.back(),
                    probed.busyInLargestGapMs);
    }
    std::printf("result: %s\n", root.toUtf8().constData());
    const double tool = median(toolTimes);
    const double dialog = median(dialogTimes);
    std::printf("median  pelk-tool search %8.1f ms\n", tool);
    std::printf("median  dialog search    %8.1f ms   ratio %.2f (bar: 1.20)\n", dialog,
                dialog / tool);
    std::printf("largest repaint gap over all runs %.1f ms (bar: 100), %d repaints\n",
                *std::max_element(gaps.begin(), gaps.end()), paints);
    background::waitForAll(std::chrono::milliseconds(60000));
    setTreeCatalogue(nullptr);
    return 0;
}
