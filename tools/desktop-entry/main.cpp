// pelk-render-icon SVG HICOLOR_DIR: writes the application icon as PNG in the
// sizes desktops look for (HICOLOR_DIR/NxN/apps/pelk.png) and the SVG itself
// (HICOLOR_DIR/scalable/apps/pelk.svg).
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pelk-render-icon SVG HICOLOR_DIR\n");
        return 1;
    }
    // The offscreen platform lets the tool run without a display; it has to be in the environment
    // before QGuiApplication is constructed, because that is when the platform plugin is chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString svg = QString::fromLocal8Bit(argv[1]);
    const QString hicolor = QString::fromLocal8Bit(argv[2]);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "pelk-render-icon: cannot read %s\n", argv[1]);
        return 1;
    }
    // render() draws into the painter's whole device, so the SVG is scaled to fill each square; a
    // 48 image holds the full icon at 48x48, whatever the SVG's own size.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(hicolor).arg(size);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // The painter is ended before the image is saved so that no painting is still under way.
        painter.end();
        // mkpath also succeeds when the directory already exists, so a second run simply
        // overwrites the PNGs.
        if (!QDir().mkpath(dir) || !image.save(dir + QStringLiteral("/pelk.png"))) {
            std::fprintf(stderr, "pelk-render-icon: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    const QString scalable = hicolor + QStringLiteral("/scalable/apps");
    QDir().mkpath(scalable);
    // QFile::copy refuses to overwrite an existing file, so an SVG from an earlier run is removed
    // first.
    QFile::remove(scalable + QStringLiteral("/pelk.svg"));
    if (!QFile::copy(svg, scalable + QStringLiteral("/pelk.svg"))) {
        std::fprintf(stderr, "pelk-render-icon: cannot write %s\n", qPrintable(scalable));
        return 1;
    }
    return 0;
}
