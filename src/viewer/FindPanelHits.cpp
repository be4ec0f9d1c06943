// The find panel's hits one by one: the current hit stepped through in
// reading order across the pages, and what the list shows of each page.
#include "viewer/FindPanel.h"

#include <QLineEdit>
#include <QListWidget>

namespace
{

constexpr int kContextChars = 12; // on each side of a hit in an entry and its tool tip

} // namespace

void FindPanel::stepHit(int step)
{
    if (m_hitPages.isEmpty())
        return;
    const int count = int(m_hitPages.size());
    m_currentHit = m_currentHit < 0 ? (step > 0 ? 0 : count - 1)
                                    : ((m_currentHit + step) % count + count) % count;
    const int page = m_hitPages.at(m_currentHit);
    for (int row = 0; row < m_findResults->count(); ++row)
        if (m_findResults->item(row)->data(Qt::UserRole).toInt() == page)
            m_findResults->setCurrentRow(row);
    const std::optional<PdfTextRange> range = hitRange(m_currentHit);
    emit hitShown(page, range.value_or(PdfTextRange{}), m_foundText);
}

// The n-th hit on its page is the n-th match in the page's text.
std::optional<PdfTextRange> FindPanel::hitRange(int index) const
{
    if (index < 0 || index >= m_hitPages.size())
        return std::nullopt;
    const int page = m_hitPages.at(index);
    const auto text = m_pageTexts.constFind(page - 1);
    if (text == m_pageTexts.constEnd())
        return std::nullopt;
    const int nth = int(m_hitPages.mid(0, index).count(page));
    const QList<PdfTextRange> matches = findInText(*text, m_foundText);
    if (nth >= matches.size())
        return std::nullopt;
    return matches.at(nth);
}

// The words around the first hit on the page, on one line, as plain text.
QString FindPanel::hitContext(int page, const QString &text) const
{
    const auto pageText = m_pageTexts.constFind(page - 1);
    if (pageText == m_pageTexts.constEnd())
        return {};
    const QList<PdfTextRange> matches = findInText(*pageText, text);
    if (matches.isEmpty())
        return {};
    const int from = std::max(0, matches.first().start - kContextChars);
    QString context = pageText->mid(from, matches.first().length + 2 * kContextChars).simplified();
    if (from > 0)
        context.prepend(QChar(0x2026));
    return context;
}

QString FindPanel::entryToolTip(int page, const QString &text) const
{
    const QString context = hitContext(page, text);
    if (context.isEmpty())
        return {};
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(context.toHtmlEscaped());
}
