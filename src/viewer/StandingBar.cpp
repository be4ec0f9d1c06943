#include "viewer/StandingBar.h"

#include "platform/ShownText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// A notice names standards from the catalogue, of any length: a label as
// wide as a name of 200,000 characters widened the window off the screen.
constexpr qsizetype kMaxNoticeChars = 160;

} // namespace

StandingBar::StandingBar(QWidget *parent) : QFrame(parent), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("standingBar"));
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("#standingBar { background: #fff4ce; }"));
    m_layout->setContentsMargins(8, 4, 8, 4);
    setVisible(false);
}

void StandingBar::setNotices(const QList<StandingNotice> &notices)
{
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_texts.clear();
    for (const StandingNotice &notice : notices) {
        auto *row = new QWidget(this);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(shortenedText(notice.text, kMaxNoticeChars), row);
        label->setTextFormat(Qt::PlainText); // the names come from the catalogue
        label->setWordWrap(true);
        label->setToolTip(plainToolTip(notice.text));
        rowLayout->addWidget(label, 1);
        if (notice.newerID > 0) {
            auto *open = new QPushButton(QStringLiteral("打开新标准"), row);
            open->setObjectName(QStringLiteral("openNewerButton"));
            connect(open, &QPushButton::clicked, this,
                    [this, id = notice.newerID] { emit openStandard(id); });
            rowLayout->addWidget(open);
        }
        m_layout->addWidget(row);
        m_texts.append(notice.text);
    }
    setVisible(!notices.isEmpty());
}

QStringList StandingBar::texts() const
{
    return m_texts;
}
