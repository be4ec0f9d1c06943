// The viewer tab's outline panel (目录) beside the page, and the marks of
// the mandatory clauses in the pages' margins.
#include "viewer/BookTab.h"

#include "pdf/ClauseIndex.h"
#include "platform/UserSettings.h"
#include "viewer/ClauseBox.h"
#include "viewer/OutlinePanel.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace
{

constexpr int defaultOutlineWidth = 260;
constexpr int narrowestOutline = 120;
const QString outlineWidthKey = QStringLiteral("viewer/outlineWidth");
const QString outlineShownKey = QStringLiteral("viewer/outlineShown");

// The edge between the outline and the pages: dragged, it sets the
// outline's width, which is kept for the next tabs and runs.
class OutlineGrip : public QWidget
{
public:
    OutlineGrip(QWidget *panel, QWidget *parent) : QWidget(parent), m_panel(panel)
    {
        setObjectName(QStringLiteral("outlineGrip"));
        setCursor(Qt::SplitHCursor);
        setFixedWidth(5);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressX = event->globalPosition().x();
        m_pressWidth = m_panel->width();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        const int most = std::max(narrowestOutline, parentWidget()->width() / 2);
        const int width = m_pressWidth + int(event->globalPosition().x() - m_pressX);
        m_panel->setFixedWidth(std::clamp(width, narrowestOutline, most));
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        setUserSetting(outlineWidthKey, m_panel->width());
    }

private:
    QWidget *m_panel;
    double m_pressX = 0;
    int m_pressWidth = 0;
};

} // namespace

// The panel at the left of the page column, and the button that shows it at
// the left of the "转到条文" box.
void BookTab::makeOutline(QBoxLayout *contentLayout, QBoxLayout *viewColumn)
{
    m_outlineButton = new QToolButton(m_contentPage);
    m_outlineButton->setObjectName(QStringLiteral("outlineButton"));
    m_outlineButton->setText(QStringLiteral("目录"));
    m_outlineButton->setToolTip(QStringLiteral("显示或隐藏目录（F4）"));
    m_outlineButton->setCheckable(true);
    m_outlineButton->setAutoRaise(true);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(2, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_outlineButton);
    const int at = viewColumn->indexOf(m_clauseBox);
    viewColumn->removeWidget(m_clauseBox);
    row->addWidget(m_clauseBox, 1);
    viewColumn->insertLayout(at, row);

    m_outline = new OutlinePanel(m_contentPage);
    const int width = userSetting(outlineWidthKey, defaultOutlineWidth).toInt();
    m_outline->setFixedWidth(width >= narrowestOutline ? width : defaultOutlineWidth);
    m_outlineGrip = new OutlineGrip(m_outline, m_contentPage);
    contentLayout->insertWidget(0, m_outline);
    contentLayout->insertWidget(1, m_outlineGrip);

    connect(m_outlineButton, &QToolButton::toggled, this, [this](bool shown) {
        setOutlineShown(shown);
        setUserSetting(outlineShownKey, shown);
    });
    connect(m_outline, &OutlinePanel::itemChosen, m_clauseBox, &ClauseBox::showItem);
    connect(m_outline, &OutlinePanel::documentEntryChosen, this, &BookTab::jumpTo);
    connect(m_outline, &OutlinePanel::treeReady, this, &BookTab::followViewInOutline);
    // The outline follows the view once the page is drawn, not before: a
    // page turn does not wait for the tree's layout.
    m_outlineFollow = new QTimer(this);
    m_outlineFollow->setSingleShot(true);
    m_outlineFollow->setInterval(0);
    connect(m_outlineFollow, &QTimer::timeout, this, &BookTab::followViewInOutline);
    // After a jump to an item, its entry, whatever else the view's top shows.
    connect(m_clauseBox, &ClauseBox::itemShown, this, [this] {
        m_outlineFollow->stop();
        if (const auto reached = m_clauseBox->reachedItem(); reached && !m_outline->isHidden())
            m_outline->selectItem(*reached);
    });
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, m_outlineFollow,
            qOverload<>(&QTimer::start));
    connect(m_view, &PageView::pageChanged, m_outlineFollow, qOverload<>(&QTimer::start));
    setOutlineShown(userSetting(outlineShownKey, true).toBool());
}

void BookTab::toggleOutline()
{
    const bool shown = !isOutlineShown();
    setOutlineShown(shown);
    setUserSetting(outlineShownKey, shown);
}

void BookTab::setOutlineShown(bool shown)
{
    m_outline->setVisible(shown);
    m_outlineGrip->setVisible(shown);
    const QSignalBlocker quiet(m_outlineButton);
    m_outlineButton->setChecked(shown);
    if (shown)
        followViewInOutline();
}

bool BookTab::isOutlineShown() const
{
    return !m_outline->isHidden();
}

// The clause index is made: the box, the outline, the links and the margin
// marks take it.
void BookTab::clauseIndexMade(const ClauseIndex &index)
{
    m_clauseBox->setIndex(index);
    m_outline->setIndex(index);
    makeLinks(index);
    showMarginMarks();
    matchEditionClause();
}

void BookTab::followViewInOutline()
{
    if (m_outline->isHidden())
        return;
    const auto [page, top] = m_view->topPoint();
    if (page >= 0)
        m_outline->followView(page, top);
}
