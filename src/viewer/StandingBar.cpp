/*
 * Builds the bar's rows from a list of notices, each a label (plain text, or links to the older
 * standards it replaces) with an "打开新标准" button when a newer standard is known, and keeps two
 * compare buttons at the right. setNotices rebuilds every row and records the notices' texts, and
 * setComparisons shows or hides the compare buttons. Both end in updateShown, which keeps the bar
 * visible only while it has a row or a shown compare button. Clicks reach the owner through
 * openStandard and compareRequested.
 */
#include "viewer/StandingBar.h"

#include "platform/ShownText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace
{

// A notice names standards from the catalogue, of any length: a label as
// wide as a name of 200,000 characters widened the window off the screen.
constexpr qsizetype kMaxNoticeChars = 160;

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    // The text is passed through shortenedText with the 160-character limit, and plain text format
    // shows any markup in a catalogue name as literal characters.
    auto *label = new QLabel(shortenedText(text, kMaxNoticeChars), parent);
    label->setTextFormat(Qt::PlainText); // the names come from the catalogue
    return label;
}

// "替代 JGJ 983-2012": each older standard's number a link that opens it;
// the numbers are the catalogue's text, escaped.
QLabel *replacedLinks(const QList<StandardLink> &older, QWidget *parent)
{
    // Each older number gets an equal share of the 160 characters, but never less than 8. With 4
    // numbers each gets 40; with 30 numbers, 160 / 30 = 5 is raised to 8. The caller reaches this
    // only when older is non-empty, so the division never divides by zero.
    const qsizetype share = std::max<qsizetype>(8, kMaxNoticeChars / older.size());
    QStringList links;
    for (const StandardLink &link : older)
        links.append(QStringLiteral("<a href=\"pelk-book:%1\">%2</a>")
                         .arg(link.ID)
                         .arg(shortenedText(link.Num, share).toHtmlEscaped()));
    // Several replaced numbers are joined with "、" after a single "替代 " prefix.
    auto *label = new QLabel(QStringLiteral("替代 ") + links.join(QStringLiteral("、")), parent);
    label->setObjectName(QStringLiteral("replacedLinks"));
    label->setTextFormat(Qt::RichText);
    // Rich text is needed for the anchors, and these flags let a link be activated by mouse or
    // keyboard so that linkActivated fires.
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}

} // namespace

StandingBar::StandingBar(QWidget *parent)
    : QFrame(parent), m_layout(new QVBoxLayout),
      m_compareOlder(new QPushButton(QStringLiteral("与旧版对照"), this)),
      m_compareNewer(new QPushButton(QStringLiteral("与新版对照"), this))
{
    setObjectName(QStringLiteral("standingBar"));
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("#standingBar { background: #fff4ce; }"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(8, 4, 8, 4);
    m_layout->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_layout, 1);
    // Both buttons start hidden. Each click reports whether it came from the older-edition button,
    // so compareRequested(true) means compare with the older edition.
    for (QPushButton *compare : {m_compareOlder, m_compareNewer}) {
        compare->setObjectName(compare == m_compareOlder ? QStringLiteral("compareOlderButton")
                                                         : QStringLiteral("compareNewerButton"));
        compare->setVisible(false);
        outer->addWidget(compare, 0, Qt::AlignTop);
        connect(compare, &QPushButton::clicked, this,
                [this, compare] { emit compareRequested(compare == m_compareOlder); });
    }
    // The bar stays hidden until a notice or a compare button gives it something to show.
    setVisible(false);
}

void StandingBar::setComparisons(bool older, bool newer)
{
    m_compareOlder->setVisible(older);
    m_compareNewer->setVisible(newer);
    updateShown();
}

void StandingBar::updateShown()
{
    // isHidden is used here, not isVisible. While the bar itself is hidden, every child reports
    // isVisible false, so the bar could never turn itself on. isHidden reads only the button's own
    // hidden state.
    setVisible(!m_texts.isEmpty() || !m_compareOlder->isHidden() || !m_compareNewer->isHidden());
}

void StandingBar::setNotices(const QList<StandingNotice> &notices)
{
    // Every earlier row is taken out and deleted together with its layout item. Deleting a row's
    // widget also deletes its label and button, and their connections with them.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_texts.clear();
    for (const StandingNotice &notice : notices) {
        auto *row = new QWidget(this);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto *label = notice.older.isEmpty() ? plainLabel(notice.text, row)
                                             : replacedLinks(notice.older, row);
        label->setWordWrap(true);
        label->setToolTip(plainToolTip(notice.text));
        connect(label, &QLabel::linkActivated, this, [this](const QString &link) {
            bool read = false;
            // A link reads "pelk-book:<id>", so the part after the first ':' is parsed.
            // "pelk-book:42" emits openStandard(42), while a non-numeric or non-positive id emits
            // nothing.
            const qint32 id = link.section(QLatin1Char(':'), 1).toInt(&read);
            if (read && id > 0)
                emit openStandard(id);
        });
        rowLayout->addWidget(label, 1);
        if (notice.newerID > 0) {
            auto *open = new QPushButton(QStringLiteral("打开新标准"), row);
            open->setObjectName(QStringLiteral("openNewerButton"));
            connect(open, &QPushButton::clicked, this,
                    [this, id = notice.newerID] { emit openStandard(id); });
            rowLayout->addWidget(open);
        }
        m_layout->addWidget(row);
        // m_texts keeps the full notice text in the order of the rows, not the shortened text the
        // label shows.
        m_texts.append(notice.text);
    }
    // An empty list leaves the bar with no rows, so it hides unless a compare button is shown.
    updateShown();
}

QStringList StandingBar::texts() const
{
    return m_texts;
}
