// A panel with a caption bar and a close button, docked beside a view: the
// close button hides it; whoever owns it shows it again.
#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QToolButton;
class QVBoxLayout;

class ExpandPanel : public QFrame
{
    Q_OBJECT
public:
    ExpandPanel(const QString &caption, QWidget *parent);

    QString caption() const;
    // The panel's body, below the caption bar: add the controls here.
    QVBoxLayout *body() const { return m_body; }
    QToolButton *closeButton() const { return m_closeButton; }

private:
    QLabel *m_captionLabel;
    QToolButton *m_closeButton;
    QVBoxLayout *m_body;
};
