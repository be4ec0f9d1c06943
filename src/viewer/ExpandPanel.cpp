/*
 * Builds a framed panel: a caption bar holding the label and a close button, over an empty body
 * layout that owners fill. Closing only hides the panel.
 */
#include "viewer/ExpandPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

ExpandPanel::ExpandPanel(const QString &caption, QWidget *parent)
    : QFrame(parent), m_captionLabel(new QLabel(caption)), m_closeButton(new QToolButton),
      m_body(new QVBoxLayout)
{
    setFrameShape(QFrame::StyledPanel);

    auto *captionBar = new QFrame;
    captionBar->setObjectName(QStringLiteral("captionBar"));
    captionBar->setAutoFillBackground(true);
    captionBar->setBackgroundRole(QPalette::Button);
    auto *captionLayout = new QHBoxLayout(captionBar);
    // The right margin is smaller, so the auto-raised close button sits near the edge.
    captionLayout->setContentsMargins(6, 2, 2, 2);
    captionLayout->addWidget(m_captionLabel, 1);
    m_closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setToolTip(QStringLiteral("关闭"));
    captionLayout->addWidget(m_closeButton);
    // Closing only hides the panel; its widgets and state stay for the next show.
    connect(m_closeButton, &QToolButton::clicked, this, &QWidget::hide);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(captionBar);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    // A stretch of 1 gives the body all the height the caption bar leaves.
    layout->addLayout(m_body, 1);
}

QString ExpandPanel::caption() const
{
    return m_captionLabel->text();
}
