// The images of the main window's two tool bars, by the index the command
// table gives them: smallToolImages for smallToolBar, largeToolImages for the
// hidden toolbar (whose last four are the pressed drag, select and fit images).
#pragma once

#include <QIcon>

class QAction;

QIcon smallToolImages(int index);
QIcon largeToolImages(int index);
inline constexpr int kSmallToolImageCount = 23;
inline constexpr int kLargeToolImageCount = 21;

// Gives the button the image and remembers its index (property "imageIndex").
void setButtonImage(QAction *button, QIcon (*imageList)(int), int index);
int buttonImageIndex(const QAction *button);
