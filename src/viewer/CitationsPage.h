// The information page's part about other standards: "引用标准", every
// standard the text cites, once each, as written, with the edition it
// resolves to and its standing (a link for each the catalogue holds), and
// "被引用", the standards of the catalogue whose text cites this one, each
// with the page of its first citation as a link to that page, listed as
// the scan beside the window finds them. One line a standard, selectable.
// The catalogue's texts are shown as text, never read as markup.
#pragma once

#include "catalogue/CitedStandards.h"
#include "platform/Background.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class QTextBrowser;
class QTextCursor;
class CitingScan;
class Database;
struct StandardCitation;

// One line of "引用标准": "JGJ 983-2012 《名称》 已被《名称》JGJ 983-2021 替代",
// "JGJ 983 → JGJ 983-2021 《名称》 现行", "GB 50009-2012 本库未收录".
QString citedStandardLine(const QString &written, const ResolvedCitation &resolved);

class CitationsPage : public QWidget
{
    Q_OBJECT
public:
    explicit CitationsPage(QWidget *parent);
    ~CitationsPage() override;

    // What the standards are resolved against and the catalogue the scan
    // reads (null: no scan); the standard shown.
    void setStandards(std::shared_ptr<const CitedStandards> standards, const Database *catalogue);
    void setBook(const BookRecord &book);
    // The text of every page: its citations are listed on a worker.
    void setPageTexts(const QStringList &texts);
    // Starts the scan for the standards that cite this one, once.
    void findCitingStandards();

    QString plainText() const;
    QTextCursor textCursor() const;
    bool isScanning() const;
    bool citedListed() const { return m_citedListed; }

signals:
    void standardRequested(qint32 id);
    void pageRequested(qint32 id, int pageIndex);

private:
    struct Cited {
        QString line;
        qint32 id = 0; // 0: not held
    };
    struct Citing {
        qint32 id = 0;
        int page = 0; // from 1
    };
    void listCited();
    void citingFound(qint32 id, int page);
    void write();
    void linkClicked(const QUrl &url);

    QTextBrowser *m_text = nullptr;
    CitingScan *m_scan = nullptr;
    std::shared_ptr<const CitedStandards> m_standards;
    const Database *m_catalogue = nullptr;
    std::optional<BookRecord> m_book;
    QStringList m_pageTexts;
    bool m_haveTexts = false;
    bool m_citedListed = false;
    QList<Cited> m_cited;
    QList<Citing> m_citing;
    QString m_scanState; // the progress line of "被引用"
    bool m_scanStarted = false;
    background::Mailbox m_mailbox{this};
};
