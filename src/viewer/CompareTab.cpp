#include "viewer/CompareTab.h"

#include "platform/ShownText.h"
#include "viewer/DocumentLoader.h"
#include "viewer/EditionComparer.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace
{

// Links look like text: the colours and lines in a text are the changes.
const QString kTableStyle = QStringLiteral("a { color: black; text-decoration: none; }");

// The rows laid out in one turn of the event loop.
constexpr qsizetype kRowsAtOnce = 40;

// Where a clause's line starts, a little above it so that it is not the
// view's very edge.
constexpr double kAboveClause = 12;

} // namespace

CompareTab::CompareTab(const CompareEdition &older, const CompareEdition &newer, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("compareTab"));
    m_editions.older = older.book;
    m_editions.newer = newer.book;

    m_summary = new QLabel(QStringLiteral("正在比较…"), this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = m_summary->font();
    bold.setBold(true);
    if (bold.pointSizeF() > 0)
        bold.setPointSizeF(bold.pointSizeF() * 1.2);
    else
        bold.setPixelSize(bold.pixelSize() * 6 / 5);
    m_summary->setFont(bold);
    m_changesOnly = new QCheckBox(QStringLiteral("只看变化"), this);
    m_changesOnly->setObjectName(QStringLiteral("changesOnly"));
    m_changesOnly->setChecked(true);
    m_export = new QPushButton(QStringLiteral("导出对照表…"), this);
    m_export->setObjectName(QStringLiteral("exportButton"));
    m_export->setEnabled(false);
    m_table = new QTextBrowser(this);
    m_table->setObjectName(QStringLiteral("compareTable"));
    m_table->setOpenLinks(false);
    m_table->document()->setDefaultStyleSheet(kTableStyle);

    auto *tools = new QHBoxLayout;
    tools->addWidget(m_changesOnly);
    tools->addStretch(1);
    tools->addWidget(m_export);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addLayout(tools);
    layout->addWidget(m_table, 1);
    connect(m_changesOnly, &QCheckBox::toggled, this, &CompareTab::showTable);
    connect(m_export, &QPushButton::clicked, this, &CompareTab::exportTable);
    connect(m_table, &QTextBrowser::anchorClicked, this, &CompareTab::linkClicked);

    auto *comparer = new EditionComparer(this);
    connect(comparer, &EditionComparer::compared, this, &CompareTab::compared);
    connect(comparer, &EditionComparer::failed, this, &CompareTab::comparisonFailed);
    comparer->compare(DocumentLoader::sourceFor(older.fileName),
                      DocumentLoader::sourceFor(newer.fileName), EditionComparer::WithRows);
}

CompareTab::~CompareTab() = default;

QString CompareTab::summaryText() const
{
    return m_summary->text();
}

void CompareTab::compared(const EditionComparison &comparison, const QList<ComparedRow> &rows)
{
    m_editions.rows = rows;
    m_editions.summary = comparison.summary();
    m_compared = true;
    m_summary->setText(m_editions.summary);
    m_export->setEnabled(true);
    showTable();
}

// Comparing with an edition whose text has no clause would count every
// clause of the other as added or removed: a wrong answer, so none.
void CompareTab::comparisonFailed(bool olderHasNone, bool newerHasNone)
{
    m_failed = true;
    QStringList numbers;
    if (olderHasNone)
        numbers << m_editions.older.Num;
    if (newerHasNone)
        numbers << m_editions.newer.Num;
    m_summary->setText(QStringLiteral("无法比较：%1 中读不出条文。")
                           .arg(shortenedText(numbers.join(QStringLiteral("、")), 80)));
    m_changesOnly->setEnabled(false);
}

// The first rows at once, the others a few at a time in later turns of
// the event loop: laying out a whole edition's rows takes the GUI thread
// seconds.
void CompareTab::showTable()
{
    if (!m_compared)
        return;
    ++m_tableShown;
    m_rowsToAdd = shownRows(m_editions, m_changesOnly->isChecked());
    const QList<qsizetype> first = m_rowsToAdd.mid(0, kRowsAtOnce);
    m_rowsToAdd.remove(0, first.size());
    m_table->setHtml(comparisonTable(m_editions, first, true));
    scrollToWantedTop();
    addRowsLater();
}

void CompareTab::addRowsLater()
{
    if (m_rowsToAdd.isEmpty())
        return;
    QTimer::singleShot(0, this, [this, shown = m_tableShown] {
        if (shown == m_tableShown)
            addRows();
    });
}

void CompareTab::addRows()
{
    QTextTable *table = nullptr;
    for (QTextFrame *frame : m_table->document()->rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable *>(frame)))
            break;
    if (!table)
        return;
    const QList<qsizetype> rows = m_rowsToAdd.mid(0, kRowsAtOnce);
    m_rowsToAdd.remove(0, rows.size());
    // The cells' borders and padding are their own: a new row takes those
    // of the first row of clauses.
    for (const qsizetype row : rows) {
        table->appendRows(1);
        const QStringList cells = comparedCells(m_editions.rows.at(row), row, true);
        for (int column = 0; column < cells.size() && column < table->columns(); ++column) {
            QTextTableCell cell = table->cellAt(table->rows() - 1, column);
            cell.setFormat(table->cellAt(1, column).format());
            cell.firstCursorPosition().insertHtml(cells.at(column));
        }
    }
    scrollToWantedTop();
    addRowsLater();
}

ViewPlace CompareTab::place() const
{
    const int top = m_wantedTop.value_or(m_table->verticalScrollBar()->value());
    return {olderID(), 0, double(top), newerID(), !m_changesOnly->isChecked()};
}

void CompareTab::showPlace(const ViewPlace &place)
{
    m_wantedTop = int(place.top);
    m_changesOnly->setChecked(!place.allClauses); // a change shows the table again
    scrollToWantedTop();
}

// The rows come after the comparison, and in turns: a place further down
// waits for them, and is given up when the last of them is shown.
void CompareTab::scrollToWantedTop()
{
    if (!m_wantedTop)
        return;
    QScrollBar *bar = m_table->verticalScrollBar();
    if (*m_wantedTop <= bar->maximum() || (!isComparing() && !isAddingRows())) {
        bar->setValue(*m_wantedTop);
        m_wantedTop.reset();
    }
}

bool CompareTab::isAddingRows() const
{
    return !m_rowsToAdd.isEmpty();
}

bool CompareTab::exportTo(const QString &fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(comparisonDocument(m_editions, m_changesOnly->isChecked()).toUtf8());
    return file.commit();
}

void CompareTab::exportTable()
{
    // A number such as "GB/T 50001" would name a folder.
    QString suggested =
        QStringLiteral("%1 与 %2 对照.html").arg(m_editions.older.Num, m_editions.newer.Num);
    suggested.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")),
                      QStringLiteral("_"));
    // In the user's documents, not in the installation the reader runs from.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString fileName = QFileDialog::getSaveFileName(this, QStringLiteral("导出对照表"),
                                                          QDir(folder).filePath(suggested),
                                                          QStringLiteral("网页 (*.html)"));
    if (!fileName.isEmpty() && !exportTo(fileName))
        emit errorMessage(QStringLiteral("无法写入 %1").arg(fileName));
}

void CompareTab::linkClicked(const QUrl &url)
{
    const QStringList parts = url.toString().split(QLatin1Char(':'));
    if (parts.size() != 2)
        return;
    const qsizetype row = parts.at(1).toLongLong();
    if (row < 0 || row >= m_editions.rows.size())
        return;
    const ComparedClause &clause = m_editions.rows.at(row).clause;
    const bool older = parts.at(0) == QLatin1String("older");
    const std::optional<ClauseItem> &item = older ? clause.older : clause.newer;
    if (item)
        emit clauseRequested(older ? olderID() : newerID(), item->page,
                             std::max(0.0, double(item->top) - kAboveClause));
}
