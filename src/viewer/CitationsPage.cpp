/*
 * Builds the information page's lists of cited and citing standards in one read-only text browser,
 * which write() rebuilds whole after every change. "引用标准" is listed once the standards, the book
 * and the page texts have all been given, in any order: each setter calls listCited, which returns
 * until all three are present, then reads the texts on a worker and posts the list back. "被引用"
 * fills as CitingScan reports standards through citingFound, and m_scanState carries its progress
 * line. Links use two private schemes that linkClicked turns back into signals.
 */
#include "viewer/CitationsPage.h"

#include "pdf/StandardCitations.h"
#include "platform/ShownText.h"
#include "viewer/CitingScan.h"

#include <QDate>
#include <QSet>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace
{

// Links are "pelk-cited:<id>" for a held standard and "pelk-citing:<id>:<page>" for a page of a
// citing standard; linkClicked splits them on ':', so no part may hold a colon.
const QString kBookScheme = QStringLiteral("pelk-cited");
const QString kPageScheme = QStringLiteral("pelk-citing");

} // namespace

QString citedStandardLine(const QString &written, const ResolvedCitation &resolved)
{
    // With no edition resolved, the line is the number as written plus a note that the library
    // lacks it.
    if (!resolved.edition)
        return written + QStringLiteral(" 本库未收录");
    QString line = written;
    // The resolved number follows an arrow only when the two differ once made comparable, as "JGJ
    // 983" resolving to "JGJ 983-2021".
    if (comparableNumber(resolved.edition->Num) != comparableNumber(written))
        line += QStringLiteral(" → ") + resolved.edition->Num;
    return line + QStringLiteral(" 《") + resolved.edition->Name + QStringLiteral("》 ") +
           resolved.standingText;
}

CitationsPage::CitationsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("citationsPage"));
    m_text = new QTextBrowser(this);
    m_text->setObjectName(QStringLiteral("citationsText"));
    // Links are not followed by the browser; anchorClicked hands each to linkClicked.
    m_text->setOpenLinks(false);
    m_text->setOpenExternalLinks(false);
    m_text->setTextInteractionFlags(Qt::TextBrowserInteraction);
    connect(m_text, &QTextBrowser::anchorClicked, this, &CitationsPage::linkClicked);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    m_scan = new CitingScan(this);
    connect(m_scan, &CitingScan::found, this, &CitationsPage::citingFound);
    connect(m_scan, &CitingScan::progress, this, [this](int done, int parts) {
        // Integer percentage of parts done: 5 of 16 parts gives 31%.
        m_scanState = QStringLiteral("正在查找… %1%").arg(done * 100 / parts);
        write();
    });
    connect(m_scan, &CitingScan::finished, this, [this] {
        // The count is of distinct citing standards, since citingFound keeps one entry per ID.
        m_scanState = m_citing.isEmpty() ? QStringLiteral("本库中没有引用本标准的标准")
                                         : QStringLiteral("共 %1 项").arg(m_citing.size());
        write();
    });
    connect(m_scan, &CitingScan::failed, this, [this](const QString &message) {
        m_scanState = QStringLiteral("无法查找：") + message;
        write();
    });
    // The first write shows the "正在读取…" placeholder before anything is known.
    write();
}

CitationsPage::~CitationsPage() = default;

void CitationsPage::setStandards(std::shared_ptr<const CitedStandards> standards,
                                 const Database *catalogue)
{
    m_standards = std::move(standards);
    m_catalogue = catalogue;
    listCited();
}

void CitationsPage::setBook(const BookRecord &book)
{
    m_book = book;
    listCited();
}

void CitationsPage::setPageTexts(const QStringList &texts)
{
    m_pageTexts = texts;
    m_haveTexts = true;
    listCited();
}

bool CitationsPage::isScanning() const
{
    return m_scan->isRunning();
}

// Each standard once, in the order of its first citation, resolved on a
// worker with the catalogue's standards as they are today.
void CitationsPage::listCited()
{
    // Runs only once all three inputs are present; a later setter call lists again and the new
    // result replaces m_cited.
    if (!m_standards || !m_book || !m_haveTexts)
        return;
    // The worker gets copies of the texts, the book's number and the shared standards; `this` is
    // touched only in the callback posted back through the mailbox.
    background::run(
        [texts = m_pageTexts, own = m_book->Num, standards = m_standards,
         sender = m_mailbox.sender(), this](const background::CancelFlag &cancelled) {
            const QDate today = QDate::currentDate();
            QList<Cited> cited;
            QSet<QString> seen;
            for (const QString &text : texts) {
                if (cancelled.isCancelled())
                    return;
                for (const StandardCitation &citation : findStandardCitations(text, own)) {
                    // Citations are deduplicated by comparable number, so one standard written two
                    // ways is listed once, as its first citation wrote it.
                    const QString key = comparableNumber(citation.number);
                    if (seen.contains(key))
                        continue;
                    seen.insert(key);
                    // Resolved against today's date, so the standing shown is the one in force
                    // now.
                    const ResolvedCitation resolved = standards->resolve(citation.number, today);
                    // An ID of 0 marks a standard the catalogue does not hold; write() gives it no
                    // link.
                    cited.append({citedStandardLine(citation.number, resolved),
                                  resolved.edition ? resolved.edition->ID : 0});
                }
            }
            sender.post([this, cited] {
                m_cited = cited;
                m_citedListed = true;
                write();
            });
        },
        "cited standards");
}

void CitationsPage::findCitingStandards()
{
    // Missing inputs return without marking the scan started, so a later call can still start it;
    // once started it never starts again.
    if (m_scanStarted || !m_standards || !m_catalogue || !m_book)
        return;
    m_scanStarted = true;
    const std::optional<CitingTarget> target =
        m_standards->citingTarget(m_book->Num, QDate::currentDate());
    // The scan runs only when this number resolves today to this very book; otherwise the page
    // says nothing cites it, without scanning.
    if (!target || target->id != m_book->ID) {
        m_scanState = QStringLiteral("本库中没有引用本标准的标准");
        write();
        return;
    }
    // ID to number for every standard, so the scan can leave each standard's citations of itself
    // out.
    QHash<qint32, QString> numbers;
    for (const BookRecord &book : m_standards->books())
        numbers.insert(book.ID, book.Num);
    m_scanState = QStringLiteral("正在查找…");
    m_scan->start(*m_catalogue, *target, numbers);
    write();
}

void CitationsPage::citingFound(qint32 id, int page)
{
    // One entry per standard, keeping its earliest page; nothing is written here, as arrived emits
    // progress right after the found reports and that redraws the page.
    for (Citing &citing : m_citing)
        if (citing.id == id) {
            citing.page = std::min(citing.page, page);
            return;
        }
    m_citing.append({id, page});
}

void CitationsPage::write()
{
    QStringList html{QStringLiteral("<h3>引用标准</h3>")};
    // The placeholder stays until the first listing is posted back.
    if (!m_citedListed)
        html << QStringLiteral("<p>正在读取…</p>");
    else if (m_cited.isEmpty())
        html << QStringLiteral("<p>本标准未引用其他标准</p>");
    for (const Cited &cited : std::as_const(m_cited))
        html << (cited.id > 0 ? QStringLiteral("<p><a href=\"%1:%2\">%3</a></p>")
                                    .arg(kBookScheme)
                                    .arg(cited.id)
                                    .arg(shownHtml(cited.line))
                              : QStringLiteral("<p>%1</p>").arg(shownHtml(cited.line)));
    html << QStringLiteral("<h3>被引用</h3>");
    if (!m_scanState.isEmpty())
        html << QStringLiteral("<p><i>%1</i></p>").arg(shownHtml(m_scanState));
    for (const Citing &citing : std::as_const(m_citing)) {
        // A citing standard's name comes from the standards; without a record the line is just the
        // page.
        const std::optional<BookRecord> book =
            m_standards ? m_standards->book(citing.id) : std::nullopt;
        const QString page = QStringLiteral("第%1页").arg(citing.page);
        const QString line =
            book ? book->Num + QStringLiteral(" 《") + book->Name + QStringLiteral("》 ") + page
                 : page;
        html << QStringLiteral("<p><a href=\"%1:%2:%3\">%4</a></p>")
                    .arg(kPageScheme)
                    .arg(citing.id)
                    .arg(citing.page)
                    .arg(shownHtml(line));
    }
    // The whole document is replaced each time; nothing is appended.
    m_text->setHtml(html.join(QString()));
}

QString CitationsPage::plainText() const
{
    return m_text->toPlainText();
}

QTextCursor CitationsPage::textCursor() const
{
    return m_text->textCursor();
}

void CitationsPage::linkClicked(const QUrl &url)
{
    // URLs of neither shape are ignored; the page in the link counts from 1 and is sent as a
    // 0-based index.
    const QStringList parts = url.toString().split(QLatin1Char(':'));
    if (parts.size() == 2 && parts.at(0) == kBookScheme)
        emit standardRequested(parts.at(1).toInt());
    else if (parts.size() == 3 && parts.at(0) == kPageScheme)
        emit pageRequested(parts.at(1).toInt(), parts.at(2).toInt() - 1);
}
