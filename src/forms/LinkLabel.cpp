/*
 * A status-bar label drawn as a link: it is underlined and blue with a hand cursor, and a
 * left-button release over it hands its stored URL to openWebLink.
 */
#include "forms/LinkLabel.h"

#include "forms/WebLinks.h"

#include <QMouseEvent>
#include <QUrl>

LinkLabel::LinkLabel(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setMinimumWidth(72);
    setStyleSheet(QStringLiteral("color: #1a5fb4;"));
    setTextFormat(Qt::PlainText); // the branding's text reads literally
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Releasing outside the label cancels the click, as on a button. An empty URL does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        !m_url.isEmpty())
        openWebLink(QUrl::fromUserInput(m_url)); // nothing but a web address goes out
}
