// What the reading benchmarks share: a long standard typeset for them (a
// text column of numbered clauses citing each other, and a scanned-looking
// figure on every page, so that the file has the size of real standards),
// the enciphered form a library stores, and timing beside mutool (Debian
// package mupdf-tools).
#pragma once

#include "crypto/Des.h"
#include "crypto/DocumentFile.h"
#include "platform/FileSource.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextOption>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

inline const QStringList clauses = {
    QStringLiteral(
        "混凝土结构构件的设计应根据建筑的使用功能、设计使用年限和环境条件，合理选择结构方案。"),
    QStringLiteral(
        "钢筋混凝土框架梁的截面高度宜按计算跨度的十分之一至十八分之一确定，并应满足刚度要求。"),
    QStringLiteral("地基基础设计应根据地基复杂程度、建筑物规模和功能特征，分为三个设计等级。"),
    QStringLiteral(
        "砌体结构房屋的层数和总高度不应超过本规范规定的限值，横墙较少的房屋应适当降低。"),
    QStringLiteral("钢结构构件的连接应采用可靠的构造措施，焊缝质量等级应按结构的重要性确定。"),
    QStringLiteral("位于抗震设防烈度为八度及以上地区的建筑，其结构体系应具有明确的计算简图和合理的"
                   "地震作用传递途径。"),
    QStringLiteral("施工单位应按照批准的施工组织设计组织施工，并对隐蔽工程进行验收和记录。"),
    QStringLiteral("屋面防水等级和设防要求应根据建筑物的类别、重要程度和使用功能确定。"),
};

// Typesets a long standard: a clause text column and a figure (a scanned
// look, so that the file has the size of real standards) on every page.
inline void typesetStandard(const QString &path, int pages, int noise)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    writer.setResolution(300);
    QPainter painter(&writer);
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPointSizeF(10.5);
    painter.setFont(font);
    QRandomGenerator random(7);
    const QRect area(0, 0, writer.width(), writer.height());
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        // A section of five clauses a page; each clause but the last cites
        // the next one, and every page cites a table, so that a page has
        // links to find.
        const int chapter = page / 10 + 1;
        const int section = page % 10 + 1;
        QString text = QStringLiteral("%1.%2 第%3页\n").arg(chapter).arg(section).arg(page);
        for (int clause = 1; clause <= 5; ++clause) {
            text += QStringLiteral("%1.%2.%3 ").arg(chapter).arg(section).arg(clause);
            for (int i = 0; i < 3; ++i)
                text += clauses.at(int(random.bounded(clauses.size() - (page % 5 == 0 ? 0 : 3))));
            text += clause < 5 ? QStringLiteral("并应符合本规范第%1.%2.%3条的规定。\n")
                                     .arg(chapter)
                                     .arg(section)
                                     .arg(clause + 1)
                               : QStringLiteral("其取值见表%1.%2.1。\n").arg(chapter).arg(section);
        }
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        painter.drawText(QRectF(area.left(), area.top(), area.width(), area.height() * 0.55), text,
                         option);
        QImage figure(620, 380, QImage::Format_RGB32);
        for (int y = 0; y < figure.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(figure.scanLine(y));
            for (int x = 0; x < figure.width(); ++x) {
                const int shade = 170 + (x * y / 97 + page * 13) % 60 + int(random.bounded(noise));
                line[x] = qRgb(shade, shade - 8, shade - 16);
            }
        }
        painter.drawImage(
            QRectF(area.left(), area.height() * 0.6, area.width(), area.height() * 0.38), figure);
    }
}

inline double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The wall time of one mutool run, in milliseconds (median of `runs`).
inline double mutoolMs(const QStringList &arguments, int runs = 3)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral("mutool"), arguments);
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            std::fprintf(stderr, "mutool %s failed\n", qPrintable(arguments.join(' ')));
            return -1;
        }
        times.push_back(msSince(timer));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// CPU time of the calling thread: what the work cost, without the time
// other processes had the processor.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

inline const DesKey benchKey{0x50, 0x45, 0x4c, 0x4b, 0x62, 0x65, 0x6e, 0x63};

// The standard file opened as the viewer tab opens it.
inline SharedDocumentSource openStandard(const QString &path, bool plain)
{
    if (plain)
        return std::make_shared<FileSource>(path);
    return openEncipheredDocument(path, benchKey);
}

// An enciphered copy of the PDF at `out`, as a library stores standards.
inline void writeEnciphered(const QString &pdfPath, const QString &out)
{
    QFile source(pdfPath);
    source.open(QIODevice::ReadOnly);
    const QByteArray pdf = source.readAll();
    QByteArray enciphered(pdf.size(), '\0');
    encipherBuffer(reinterpret_cast<const std::uint8_t *>(pdf.constData()),
                   reinterpret_cast<std::uint8_t *>(enciphered.data()), std::int32_t(pdf.size()),
                   benchKey);
    QFile file(out);
    file.open(QIODevice::WriteOnly);
    file.write(enciphered);
}

