// bench_startup [RUNS]: the reader's start-up, timed as a whole process from
// its start to the main window shown with the first level of every tree
// loaded, and its resident memory at that moment; on the sample installation
// and on a large generated catalogue (pelk-tool generate-catalogue, kept in
// build/bench for later runs). Beside it, in the same run, a bare Qt window
// process as the yardstick (ratio = reader / bare window).
//
// This binary plays both parts: linked into a copy of an installation it runs
// the reader's entry ("--child") or a bare window ("--bare").
#include "app/Application.h"
#include "app/Startup.h"
#include "forms/MainWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{

// Reads the VmRSS line of /proc/self/status and returns its figure in kB; for "VmRSS:   51234 kB",
// mid(6) and trimming leave "51234 kB", and the first space-separated field gives 51234. Returns
// -1 if the file cannot be opened or has no such line.
long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void reportShown()
{
    // runOnce looks for the "SHOWN " prefix on the child's stdout, so the memory figure is printed
    // on that line.
    std::printf("SHOWN %ld\n", residentKilobytes());
    // Flushed at once because stdout is a pipe here, and the parent stops its clock when this line
    // arrives.
    std::fflush(stdout);
}

// The reader's own start-up, run with hooks. Closing the window once it is shown lets the process
// exit. An error becomes an "ERROR " line, which makes the parent end the run without a time.
int runChild(int argc, char **argv)
{
    Application app(argc, argv);
    StartupHooks hooks;
    hooks.showError = [](const QString &message) {
        std::printf("ERROR %s\n", message.toUtf8().constData());
    };
    hooks.windowShown = [](MainWindow &window) {
        reportShown();
        window.close();
    };
    return runReader(app, hooks);
}

int runBare(int argc, char **argv)
{
    Application app(argc, argv);
    QWidget window;
    window.showMaximized();
    // A zero-delay timer fires only once the event loop runs, after the maximised window has been
    // shown.
    QTimer::singleShot(0, &window, [&window] {
        reportShown();
        window.close();
    });
    return app.exec();
}

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The target path is the source path with the `from` prefix replaced by `to`.
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(source, target);
    }
}

// A copy of the sample installation with this binary as its executable.
QString makeInstallation(const QTemporaryDir &dir, const QString &catalogue)
{
    const QString sample = QStringLiteral(PELK_BIN_DIR);
    for (const char *file : {"pelk.conf", "fibr.dll"})
        QFile::copy(sample + QLatin1Char('/') + QLatin1String(file),
                    dir.filePath(QLatin1String(file)));
    copyTree(sample + QStringLiteral("/splash"), dir.filePath(QStringLiteral("splash")));
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    QFile::copy(sample + QStringLiteral("/data/default"),
                dir.filePath(QStringLiteral("data/default")));
    // The catalogue is linked rather than copied, so the large generated one is not duplicated for
    // each installation.
    QFile::link(catalogue, dir.filePath(QStringLiteral("data/data.dat")));
    const QString executable = dir.filePath(QStringLiteral("pelk-bench"));
    // A hard link to this binary, with a copy as the fallback when ::link fails (for instance
    // across file systems).
    if (::link(QCoreApplication::applicationFilePath().toLocal8Bit().constData(),
               executable.toLocal8Bit().constData()) != 0)
        QFile::copy(QCoreApplication::applicationFilePath(), executable);
    return executable;
}

// The generated catalogue is kept in the bench directory and reused on later runs. If generation
// fails, the partial file is removed and an empty path is returned, which main treats as fatal.
QString largeCatalogue()
{
    const QString file = QStringLiteral(PELK_BENCH_DIR "/large-catalogue.dat");
    if (QFile::exists(file))
        return file;
    std::printf("generating the large catalogue (once) ...\n");
    std::fflush(stdout);
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(QStringLiteral(PELK_TOOL_PATH), {QStringLiteral("generate-catalogue"), file});
    if (!tool.waitForFinished(-1) || tool.exitCode() != 0) {
        QFile::remove(file);
        return {};
    }
    return file;
}

struct Run {
    double ms = -1;
    long rssKb = -1;
};

Run runOnce(const QString &executable, const char *mode)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without an X display, the child is made to use the offscreen platform.
    if (!env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(executable, {QLatin1String(mode)});
    Run run;
    // Reads output until a SHOWN or ERROR line arrives, or 60 s pass with none. In the last two
    // cases ms and rssKb stay -1.
    while (process.waitForReadyRead(60000)) {
        const QByteArray out = process.readAllStandardOutput();
        if (out.startsWith("SHOWN ")) {
            run.ms = timer.nsecsElapsed() / 1e6;
            run.rssKb = out.mid(6).trimmed().toLong();
            break;
        }
        if (out.startsWith("ERROR ")) {
            std::printf("  %s", out.constData());
            break;
        }
    }
    // Waits for the child to exit, so runs do not overlap.
    process.waitForFinished(60000);
    return run;
}

struct Figures {
    double min, median, max;
    long rssKb;
};

Figures measure(const QString &executable, const char *mode, int runs)
{
    // The warm-up run is not counted.
    runOnce(executable, mode); // warms the page cache
    std::vector<double> times;
    long rss = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = runOnce(executable, mode);
        times.push_back(run.ms);
        rss = std::max(rss, run.rssKb);
    }
    std::sort(times.begin(), times.end());
    // The median is the middle of the sorted times; for 9 runs that is times[4]. The memory figure
    // is the largest RSS over all runs.
    return {times.front(), times[times.size() / 2], times.back(), rss};
}

void print(const char *name, const Figures &f, const Figures &bare)
{
    std::printf("%-34s min %7.1f  median %7.1f  max %7.1f ms   RSS %6.1f MB   ratio %.2f\n", name,
                f.min, f.median, f.max, f.rssKb / 1024.0, f.median / bare.median);
}

} // namespace

int main(int argc, char **argv)
{
    // The child modes are dispatched before any application object exists, because each child mode
    // builds its own Application.
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return runBare(argc, argv);

    QCoreApplication app(argc, argv);
    // A non-numeric argument gives 0 from atoi and is raised to 1; without an argument there are 9
    // runs.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const QString large = largeCatalogue();
    if (large.isEmpty()) {
        std::fprintf(stderr, "cannot generate the large catalogue\n");
        return 1;
    }
    // Each installation lives in its own temporary directory under the bench directory, removed
    // when main returns.
    QTemporaryDir sampleDir(QStringLiteral(PELK_BENCH_DIR "/startup-XXXXXX"));
    QTemporaryDir largeDir(QStringLiteral(PELK_BENCH_DIR "/startup-XXXXXX"));
    const QString sample =
        makeInstallation(sampleDir, QStringLiteral(PELK_BIN_DIR "/data/data.dat"));
    const QString big = makeInstallation(largeDir, large);

    std::printf("start to main window shown, %d runs each (%s)\n", runs,
                qEnvironmentVariableIsSet("DISPLAY") ? "X display" : "offscreen");
    // The bare window runs from the sample installation's copy of this binary.
    const Figures bare = measure(sample, "--bare", runs);
    print("bare Qt window (yardstick)", bare, bare);
    print("reader, sample library", measure(sample, "--child", runs), bare);
    print("reader, large catalogue", measure(big, "--child", runs), bare);
    return 0;
}
