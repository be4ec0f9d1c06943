#include "forms/SplashWindow.h"

#include "catalogue/Catalogue.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <algorithm>

SplashWindow::SplashWindow(QWidget *owner)
    : SplashWindow(owner, Catalogue::instance().loadPicture())
{
}

SplashWindow::SplashWindow(QWidget *owner, const QImage &picture)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_picture(picture)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QGuiApplication::applicationDisplayName());
    // The window is exactly as large as the picture. Sizes are in device-
    // independent pixels, so the picture keeps its size on a scaled screen.
    setFixedSize(m_picture.isNull() ? fallbackSize() : m_picture.size());
    centreOnScreen();
}

QSize SplashWindow::fallbackSize()
{
    return {400, 240};
}

void SplashWindow::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void SplashWindow::showModal()
{
    setWindowModality(Qt::ApplicationModal);
    QPointer<SplashWindow> self(this);
    show();
    // Escape reaches a frameless window only once it is active.
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
    QEventLoop loop;
    while (self && isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    if (self)
        setWindowModality(Qt::NonModal);
}

void SplashWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_picture.isNull())
        paintTitleCard(painter);
    else
        painter.drawImage(QPoint(0, 0), m_picture);
    paintFoot(painter);
}

void SplashWindow::setVersions(const QString &appVersion, const QString &dataVersion)
{
    m_versions.clear();
    for (const QString &version : {appVersion, dataVersion})
        if (!version.trimmed().isEmpty())
            m_versions << version.trimmed();
    update();
}

void SplashWindow::setNotice(const QStringList &lines)
{
    m_notice = lines;
    update();
}

// A dark panel along the foot, so the text reads on any picture: the
// versions on one line, the notice wrapped below. It covers at least the
// picture's lowest quarter, where the start-up's "loading" caption is, and
// is opaque: even a faint caption showing through reads as a second text.
void SplashWindow::paintFoot(QPainter &painter)
{
    if (m_versions.isEmpty() && m_notice.isEmpty())
        return;
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setBold(false);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int textWidth = std::max(1, width() - 16);
    const QString versions =
        metrics.elidedText(m_versions.join(QStringLiteral("    ")), Qt::ElideRight, textWidth);
    const QString text = (QStringList{versions} + m_notice).join(QLatin1Char('\n')).trimmed();
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    const int textHeight =
        metrics.boundingRect(QRect(0, 0, textWidth, 100000), flags, text).height();
    const int footHeight = std::min(height(), std::max(textHeight + 12, height() / 4));
    const QRect foot(0, height() - footHeight, width(), footHeight);
    painter.fillRect(foot, QColor(20, 24, 32));
    painter.setPen(Qt::white);
    painter.drawText(foot.adjusted(8, 0, -8, 0), flags, text);
}

// No picture in the catalogue: a plain card with the application's title.
void SplashWindow::paintTitleCard(QPainter &painter)
{
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, QColor(0x2f, 0x6f, 0xb8));
    background.setColorAt(1, QColor(0x1b, 0x45, 0x7a));
    painter.fillRect(rect(), background);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(26);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                     QGuiApplication::applicationDisplayName());
}

void SplashWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_closesOnClick && rect().contains(event->position().toPoint()))
        close();
}

void SplashWindow::keyPressEvent(QKeyEvent *event)
{
    if (m_closesOnClick && event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}
