/*
 * Checks the splash window: a borderless, on-top window sized to its picture (or a fallback size)
 * and centred on the primary screen. It checks the About variant's foot panel, which covers the
 * bottom strip of the picture. It checks that clicks close the window only once closing on click
 * is enabled, and that showModal returns after a click and can be repeated with the same owner.
 */
#include "forms/SplashWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// A solid dark blue image, so grabbed pixels are predictable.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    return image;
}

// A press then a release at (10,10) in window coordinates, both sent synchronously.
void click(QWidget *window)
{
    const QPoint at(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, window->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, window->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    QApplication::sendEvent(window, &release);
}

TEST(Splash, IsExactlyThePictureBorderlessOnTopAndCentred)
{
    // A real picture fixes the window size exactly; a null QImage falls back to fallbackSize().
    const struct {
        const char *name;
        QImage picture;
        QSize expected;
    } cases[] = {
        {"400 x 300 picture", picture(400, 300), QSize(400, 300)},
        {"no picture", QImage(), SplashWindow::fallbackSize()},
    };
    for (const auto &c : cases) {
        SplashWindow splash(nullptr, c.picture);
        splash.show();
        EXPECT_EQ(splash.size(), c.expected) << c.name;
        EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint) << c.name;
        EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint) << c.name;
        EXPECT_EQ(splash.geometry().center(),
                  QGuiApplication::primaryScreen()->availableGeometry().center())
            << c.name;
        EXPECT_FALSE(splash.closesOnClick()) << c.name;
        const QImage shown = splash.grab().toImage();
        // grab() works in device pixels, so at a ratio of 2 a 400x300 window grabs as 800x600.
        EXPECT_EQ(shown.size(), c.expected * shown.devicePixelRatio()) << c.name;
    }
}

// About's foot: the versions and the notice over a panel that hides the
// picture's own foot line (the start-up's "loading" caption), on pictures
// of the sample's size and smaller.
TEST(Splash, AboutFootHidesThePicturesFootLine)
{
    for (const QSize size : {QSize(500, 320), QSize(200, 100)}) {
        QImage red(size, QImage::Format_RGB32);
        red.fill(Qt::red);
        SplashWindow about(nullptr, red);
        about.setVersions(QStringLiteral("pelk 1.0"), QStringLiteral("数据版本：2026.11"));
        about.setNotice({QStringLiteral("许可证 AGPL-3.0-or-later"), QStringLiteral("源代码")});
        // Scaling back to the picture size makes pixel coordinates match the picture on any device
        // pixel ratio.
        const QImage shown = about.grab().toImage().scaled(size);
        // The sample's caption lies in the lowest 56 pixels of 320.
        const int footTop = size.height() - size.height() * 56 / 320;
        for (int y = footTop; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                // A pure red picture pixel would give 255 here; the panel must keep red within 10
                // of green.
                ASSERT_LE(pixel.red() - pixel.green(), 10)
                    << "the picture shows at " << x << "," << y << " of " << size.width() << "x"
                    << size.height();
            }
        // Above the foot the picture is untouched.
        EXPECT_EQ(shown.pixelColor(size.width() / 2, 2), QColor(Qt::red));
    }
}

TEST(Splash, ClicksAreIgnoredUnlessItClosesOnClick)
{
    SplashWindow splash(nullptr, picture(200, 100));
    splash.show();
    click(&splash);
    EXPECT_TRUE(splash.isVisible());
    splash.setClosesOnClick(true);
    click(&splash);
    EXPECT_FALSE(splash.isVisible());
}

TEST(Splash, AboutWindowReturnsAfterAClickEachTime)
{
    QWidget owner;
    // Two rounds show that a second About window opens and returns just like the first.
    for (int round = 0; round < 2; ++round) {
        auto about = std::make_unique<SplashWindow>(&owner, picture(200, 100));
        about->setClosesOnClick(true);
        // The zero timer fires inside showModal's event loop. It checks that the window is the
        // active modal, then clicks to end it.
        QTimer::singleShot(0, about.get(), [&about] {
            EXPECT_EQ(QApplication::activeModalWidget(), about.get());
            click(about.get());
        });
        // Returns only once the window has closed.
        about->showModal();
        EXPECT_FALSE(about->isVisible());
    }
    // Each unique_ptr destroys its window at the end of its round, so none remains a child of the
    // owner.
    EXPECT_TRUE(owner.findChildren<SplashWindow *>().isEmpty()) << "no window is left behind";
}

} // namespace
