// The viewer tab's information page: the standard's catalogue record.
#include "viewer/BookTab.h"

#include "platform/ShownText.h"
#include "viewer/CitationsPage.h"

#include <QBoxLayout>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextCursor>

namespace
{

// The information page: each label is followed directly by its field.
struct InfoLine {
    const char *label;
    QString BookRecord::*field;
};
const InfoLine kInfoLines[] = {
    {"【规  范  类  别】：", &BookRecord::TypeName},
    {"【规  范  名  称】：", &BookRecord::Name},
    {"【规  范  编  号】：", &BookRecord::Num},
    {"【备    案    号】：", &BookRecord::BakNum},
    {"【替 代 规 范 号】：", &BookRecord::AltNum},
    {"【批  准  部  门】：", &BookRecord::ApproveDept},
    {"【主  编  部  门】：", &BookRecord::ChiefDept},
    {"【批  准  日  期】：", &BookRecord::ApproveDate},
    {"【施  行  日  期】：", &BookRecord::StartDate},
    {"【主  编  单  位】：", &BookRecord::ChiefUnit},
    {"【参  编  单  位】：", &BookRecord::PartUnit},
    {"【主 要 起 草 人】：", &BookRecord::Drafters},
};

// QPlainTextEdit and QTextBrowser report line ends inside a selection as
// paragraph separators.
QString plainSelection(const QTextCursor &cursor)
{
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

// What is selected in the record, else in the standards cited and citing.
QString BookTab::infoPageSelection() const
{
    const QString text = plainSelection(m_infoText->textCursor());
    return text.isEmpty() ? plainSelection(m_citations->textCursor()) : text;
}

void BookTab::setBookData(std::unique_ptr<BookRecord> data)
{
    m_bookData = std::move(data);
    if (m_bookData) {
        m_citations->setBook(*m_bookData);
        showComparisons();
    }
    if (!m_bookData || !m_infoText->document()->isEmpty())
        return;
    writeInfoPage(*m_bookData);
}

void BookTab::writeInfoPage(const BookRecord &data)
{
    QStringList lines;
    for (const InfoLine &line : kInfoLines) {
        if (!lines.isEmpty())
            lines << QString();
        // A field's line breaks and direction controls would fake lines
        // and turn names round: each field reads as it is stored.
        lines << QString::fromUtf8(line.label) + shownText(data.*line.field);
    }
    // A replacement or a date still to come: one more line each.
    for (const StandingNotice &notice : std::as_const(m_notices))
        lines << QString() << QStringLiteral("【标  准  状  态】：") + notice.text;
    m_infoText->setPlainText(lines.join(QLatin1Char('\n')));
}

// Below the record: the standards it cites and those citing it, the
// latter scanned for once the page is first shown.
void BookTab::makeCitationsPage(QBoxLayout *infoLayout)
{
    m_citations = new CitationsPage(m_infoPage);
    infoLayout->addWidget(m_citations, 1);
    connect(m_citations, &CitationsPage::standardRequested, this, &BookTab::citedStandardRequested);
    connect(m_citations, &CitationsPage::pageRequested, this, &BookTab::standardPageRequested);
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        if (m_pages->currentWidget() == m_infoPage)
            m_citations->findCitingStandards();
    });
}
