/*
 * Checks that a LinkLabel opens its URL through QDesktopServices only on a left click, and only
 * once a URL is set, and that it then shows a pointing-hand cursor and an underlined font. A
 * recorder registered as the https handler stands in for the browser.
 */
#include "forms/LinkLabel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>
#include <gtest/gtest.h>

namespace
{

// Stands in for the desktop's browser: records the URLs it is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// Sends a press and then a release at local point (5,5), inside the 100x20 label; the release
// reports no buttons still held.
void click(QWidget *widget, Qt::MouseButton button)
{
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

TEST(LinkLabel, AClickOpensANonEmptyUrlThroughTheDesktop)
{
    UrlRecorder browser;
    // The handler stays registered until the end of the test, so every opened URL lands in the
    // recorder.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    LinkLabel label;
    label.setText(QStringLiteral("访问项目主页"));
    label.resize(100, 20);
    label.show();

    click(&label, Qt::LeftButton);
    EXPECT_TRUE(browser.opened.isEmpty()) << "no URL: nothing is opened";

    label.setUrl(QStringLiteral("https://example.org/pelk"));
    click(&label, Qt::RightButton);
    EXPECT_TRUE(browser.opened.isEmpty()) << "only the left button opens";
    click(&label, Qt::LeftButton);
    EXPECT_EQ(browser.opened, QList<QUrl>({QUrl(QStringLiteral("https://example.org/pelk"))}));
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(label.font().underline());
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

} // namespace

#include "test_linklabel.moc"
