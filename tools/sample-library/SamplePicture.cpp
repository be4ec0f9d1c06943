/*
 * Paints the sample library's 500×320 start picture: a vertical blue gradient, a skyline of
 * translucent white buildings with window dots, a centred title and subtitle, and a loading
 * message at the bottom right. The picture is drawn in RGB32 and returned converted to 24-bit
 * RGB888.
 */
#include "SamplePicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace
{

const QSize pictureSize(500, 320);

// A row of building outlines along the foot of the picture.
void drawSkyline(QPainter &painter)
{
    // The skyline's base sits 56 px above the bottom edge, which leaves room below it for the
    // loading line.
    const int ground = pictureSize.height() - 56;
    const int heights[] = {60, 96, 74, 118, 84, 104, 56, 124, 80, 100, 66, 112, 52};
    int x = 14;
    painter.setPen(Qt::NoPen);
    for (int height : heights) {
        // Width and transparency follow from each height; for example, height 96 gives width 26
        // and alpha 38+16=54.
        const int width = 26 + (height % 3) * 6;
        painter.setBrush(QColor(255, 255, 255, 38 + height % 40));
        painter.drawRect(x, ground - height, width, height);
        painter.setBrush(QColor(255, 255, 255, 70));
        // Window dots sit on an 8×14 px grid, kept 10 px clear of the building's top and base.
        for (int wy = ground - height + 10; wy < ground - 10; wy += 14)
            for (int wx = x + 5; wx < x + width - 6; wx += 8)
                painter.drawRect(wx, wy, 3, 6);
        x += width + 8;
    }
    painter.setBrush(QColor(255, 255, 255, 150));
    painter.drawRect(0, ground, pictureSize.width(), 2);
}

} // namespace

QImage drawStartPicture(const QString &fontFamily, const QString &title, const QString &subtitle)
{
    QImage image(pictureSize, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, pictureSize.height());
    sky.setColorAt(0, QColor(18, 60, 118));
    sky.setColorAt(1, QColor(40, 120, 180));
    painter.fillRect(image.rect(), sky);
    drawSkyline(painter);

    QFont titleFont(fontFamily);
    titleFont.setPixelSize(34);
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 54, pictureSize.width(), 50), Qt::AlignHCenter, title);

    QFont subtitleFont(fontFamily);
    subtitleFont.setPixelSize(16);
    painter.setFont(subtitleFont);
    painter.setPen(QColor(220, 234, 250));
    painter.drawText(QRect(0, 104, pictureSize.width(), 30), Qt::AlignHCenter, subtitle);

    painter.setFont(subtitleFont);
    painter.drawText(QRect(0, pictureSize.height() - 44, pictureSize.width() - 16, 30),
                     Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("正在载入标准目录……"));
    // The painter must end before the image is converted and returned.
    painter.end();
    return image.convertToFormat(QImage::Format_RGB888);
}
