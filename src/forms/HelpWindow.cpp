#include "forms/HelpWindow.h"

#include "forms/HelpContents.h"
#include "forms/PageLimits.h"
#include "forms/WebLinks.h"
#include "platform/ShownText.h"
#include "ui_HelpWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QTextDocument>
#include <QTreeWidgetItemIterator>

namespace
{

const QString kScheme = QStringLiteral("chm");

// The item's page inside the help file.
constexpr int kTopicUrlRole = Qt::UserRole;

QString pagePath(const QUrl &url)
{
    return url.path();
}

QString missingPage(const QUrl &url)
{
    return QStringLiteral("<p>帮助文件中没有这一页：%1</p>").arg(url.path().toHtmlEscaped());
}

} // namespace

HelpBrowser::HelpBrowser(QWidget *parent) : QTextBrowser(parent)
{
    // Links are followed here: pages of the help file inside, web links in
    // the desktop's browser.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::followLink);
}

QUrl HelpBrowser::pageUrl(const QString &local)
{
    QString path = local.trimmed();
    // "ms-its:pelk.chm::/page.htm" and "mk:@MSITStore:pelk.chm::/page.htm"
    const qsizetype inside = path.indexOf(QLatin1String("::"));
    if (inside >= 0)
        path = path.mid(inside + 2);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    return QUrl(kScheme + QLatin1Char(':') + path);
}

void HelpBrowser::followLink(const QUrl &link)
{
    const QUrl url = link.isRelative() ? source().resolved(link) : link;
    if (url.scheme() == kScheme)
        setSource(url);
    else if (url.scheme() == QLatin1String("ms-its") || url.scheme() == QLatin1String("mk"))
        setSource(pageUrl(url.toString()));
    else
        openWebLink(url); // anything but a web link is refused
}

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    const QUrl url = name.isRelative() ? source().resolved(name) : name;
    // Images written into the page itself come from the page's own bounded
    // text, and are checked as any other image.
    if (type == QTextDocument::HtmlResource)
        m_imageBudget.startPage();
    if (const std::optional<QByteArray> data = dataUrlBytes(name))
        return pageResource(type, data, &m_imageBudget);
    // Nothing outside the help file is read: an empty value of the kind
    // asked for, since a null one has the document read the file itself.
    std::optional<QByteArray> bytes;
    if (m_archive && url.scheme() == kScheme)
        bytes = m_archive->fileBytes(pagePath(url));
    if (bytes && bytes->size() > kMaxPageResourceBytes)
        bytes.reset();
    switch (type) {
    case QTextDocument::HtmlResource:
        return bytes ? limitedHtml(decodeHelpPage(*bytes)) : missingPage(url);
    case QTextDocument::StyleSheetResource:
        return bytes ? decodeHelpText(*bytes) : QString();
    default:
        return pageResource(type, bytes, &m_imageBudget);
    }
}

bool HelpBrowser::viewportEvent(QEvent *event)
{
    return showPlainToolTip(this, event) || QTextBrowser::viewportEvent(event);
}

HelpWindow::HelpWindow(const QString &fileName, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::HelpWindow>()),
      m_archive(ChmArchive::open(fileName))
{
    m_ui->setupUi(this);
    // "帮助 — <program>": the desktop adds the program's name after a title
    // that does not end with it, so a title naming the program itself
    // would show it twice.
    setWindowTitle(QStringLiteral("帮助 — ") +
                   shortenedText(QGuiApplication::applicationDisplayName(), 256));
    m_ui->browserPage->setArchive(m_archive.get());
    fillContents();

    // The first page must be there, else the file is as good as damaged.
    QString first = m_archive->defaultTopic();
    if (first.isEmpty() && m_ui->treeContents->topLevelItemCount() > 0)
        first = m_ui->treeContents->topLevelItem(0)->data(0, kTopicUrlRole).toUrl().path();
    if (first.isEmpty())
        first = QStringLiteral("index.htm");
    m_home = HelpBrowser::pageUrl(first);
    if (!m_archive->fileBytes(pagePath(m_home)))
        throw ChmError("the help file's first page cannot be read");

    connect(m_ui->treeContents, &QTreeWidget::itemActivated, this, &HelpWindow::showTopic);
    connect(m_ui->treeContents, &QTreeWidget::itemClicked, this, &HelpWindow::showTopic);
    connect(m_ui->browserPage, &QTextBrowser::sourceChanged, this, &HelpWindow::selectTopicOf);
    connect(m_ui->browserPage, &QTextBrowser::backwardAvailable, m_ui->btnBack,
            &QWidget::setEnabled);
    connect(m_ui->browserPage, &QTextBrowser::forwardAvailable, m_ui->btnForward,
            &QWidget::setEnabled);
    connect(m_ui->btnBack, &QToolButton::clicked, m_ui->browserPage, &QTextBrowser::backward);
    connect(m_ui->btnForward, &QToolButton::clicked, m_ui->browserPage, &QTextBrowser::forward);
    connect(m_ui->btnHome, &QToolButton::clicked, this,
            [this] { m_ui->browserPage->setSource(m_home); });
    m_ui->btnBack->setEnabled(false);
    m_ui->btnForward->setEnabled(false);
    m_ui->splitter->setStretchFactor(1, 1);
    m_ui->splitter->setSizes({240, 720});
    m_ui->browserPage->setSource(m_home);

    if (parent && parent->screen())
        move(parent->screen()->availableGeometry().center() - rect().center());
}

HelpWindow::~HelpWindow() = default;

HelpBrowser *HelpWindow::browser() const
{
    return m_ui->browserPage;
}

// The sitemap's topics as a tree; the contents pane stays empty when the
// file has no sitemap.
void HelpWindow::fillContents()
{
    QString contents = m_archive->contentsFile();
    std::optional<QByteArray> sitemap;
    if (!contents.isEmpty())
        sitemap = m_archive->fileBytes(contents);
    if (!sitemap)
        return;
    // Built apart from the view and added at once: a view told of each of
    // a hundred thousand topics as it comes takes minutes.
    QList<QTreeWidgetItem *> topLevel;
    QList<QTreeWidgetItem *> parents; // the last item of each depth
    for (const HelpTopic &topic : parseHelpContents(decodeHelpPage(*sitemap))) {
        const int depth = qMin(topic.depth, int(parents.size()));
        auto *item = new QTreeWidgetItem;
        if (depth == 0)
            topLevel.append(item);
        else
            parents.at(depth - 1)->addChild(item);
        item->setText(0, shownText(topic.name));
        if (!topic.local.isEmpty())
            item->setData(0, kTopicUrlRole, HelpBrowser::pageUrl(topic.local));
        parents.resize(depth);
        parents.append(item);
    }
    m_ui->treeContents->addTopLevelItems(topLevel);
    m_ui->treeContents->expandAll();
}

void HelpWindow::showTopic(QTreeWidgetItem *item)
{
    const QUrl url = item ? item->data(0, kTopicUrlRole).toUrl() : QUrl();
    if (url.isValid() && !url.isEmpty())
        m_ui->browserPage->setSource(url);
}

// Keeps the contents pane on the page shown, also after a followed link.
void HelpWindow::selectTopicOf(const QUrl &url)
{
    const QString path = url.path();
    for (QTreeWidgetItemIterator it(m_ui->treeContents); *it; ++it) {
        if ((*it)->data(0, kTopicUrlRole).toUrl().path().compare(path, Qt::CaseInsensitive) == 0) {
            const QSignalBlocker blocker(m_ui->treeContents);
            m_ui->treeContents->setCurrentItem(*it);
            return;
        }
    }
}

// Escape closes the help, as it closes the reader's other windows; the
// contents and the page leave the key to the window.
void HelpWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
