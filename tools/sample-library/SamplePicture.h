// The start picture of the sample library: the splash window and the
// About window show it at its own size.
#pragma once

#include <QImage>
#include <QString>

QImage drawStartPicture(const QString &fontFamily, const QString &title, const QString &subtitle);
