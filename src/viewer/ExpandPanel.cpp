#include "viewer/ExpandPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

ExpandPanel::ExpandPanel(const QString &caption, QWidget *parent)
    : QFrame(parent), captionLabel(new QLabel(caption)), closeButton(new QToolButton),
      body(new QVBoxLayout)
{
    setFrameShape(QFrame::StyledPanel);

    auto *captionBar = new QFrame;
    captionBar->setObjectName(QStringLiteral("captionBar"));
    captionBar->setAutoFillBackground(true);
    captionBar->setBackgroundRole(QPalette::Button);
    auto *captionLayout = new QHBoxLayout(captionBar);
    captionLayout->setContentsMargins(6, 2, 2, 2);
    captionLayout->addWidget(captionLabel, 1);
    closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton->setAutoRaise(true);
    closeButton->setToolTip(QStringLiteral("关闭"));
    captionLayout->addWidget(closeButton);
    connect(closeButton, &QToolButton::clicked, this, &QWidget::hide);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(captionBar);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    layout->addLayout(body, 1);
}

QString ExpandPanel::Caption() const
{
    return captionLabel->text();
}
