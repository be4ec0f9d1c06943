// The splash window of start-up and the About window: a borderless window
// exactly as large as the catalogue's picture, centred, on top of the others.
#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>

class SplashWindow : public QWidget
{
public:
    // Reads the picture from the catalogue (at start-up its first use).
    explicit SplashWindow(QWidget *owner = nullptr);
    // For a window made from a picture already read (null: none stored).
    SplashWindow(QWidget *owner, const QImage &picture);

    // About window: a click anywhere or Escape closes it. False after
    // construction.
    bool closesOnClick() const { return m_closesOnClick; }
    void setClosesOnClick(bool closes) { m_closesOnClick = closes; }

    // The About window names the program's and the data's versions along
    // its foot (plain text).
    void setVersions(const QString &appVersion, const QString &dataVersion);
    QStringList versions() const { return m_versions; }
    // Lines under the versions (plain text, wrapped): the licence and where
    // the source is. With versions or notice, the foot hides the picture's
    // own foot line (the start-up's "loading" caption) whole.
    void setNotice(const QStringList &lines);
    QStringList notice() const { return m_notice; }

    // Shows the window modal and returns when it has closed.
    void showModal();

    // The size of a window for a catalogue without a usable picture.
    static QSize fallbackSize();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void paintTitleCard(QPainter &painter);
    void paintFoot(QPainter &painter);
    void centreOnScreen();

    QImage m_picture;
    QStringList m_versions;
    QStringList m_notice;
    bool m_closesOnClick = false;
};
