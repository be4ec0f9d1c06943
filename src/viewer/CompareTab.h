// The comparison of two editions of a standard, a tab of the workspace.
// It reads both documents' texts and makes their clause indexes beside the
// window, as a viewer tab does, compares them clause by clause on a worker
// (pdf/EditionCompare), and shows: the summary line ("新增 A 条，删除 R 条，
// 修改 C 条，未变 S 条"), the filter "只看变化" (on at first), "导出对照表…",
// and the clauses with both texts side by side. A click on either text asks
// for that edition at the clause. When an edition has no clause to compare,
// the summary line says so, and there is no table.
#pragma once

#include "catalogue/Records.h"
#include "viewer/CompareReport.h"
#include "viewer/JumpHistory.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextBrowser;
class QUrl;

// One edition: its record and its document file.
struct CompareEdition {
    BookRecord book;
    QString fileName;
};

class CompareTab : public QWidget
{
    Q_OBJECT
public:
    // Throws std::runtime_error (a message for the user) when a document
    // cannot be opened.
    CompareTab(const CompareEdition &older, const CompareEdition &newer, QWidget *parent = nullptr);
    ~CompareTab() override;

    qint32 olderID() const { return m_editions.older.ID; }
    qint32 newerID() const { return m_editions.newer.ID; }
    // True until the comparison is shown, or given up.
    bool isComparing() const { return !m_compared && !m_failed; }
    const ComparedEditions &editions() const { return m_editions; }
    QString summaryText() const;
    QCheckBox *changesOnlyBox() const { return m_changesOnly; }
    QTextBrowser *table() const { return m_table; }
    // True while rows are still being added to the table shown.
    bool isAddingRows() const;
    // Writes the comparison as one HTML file; false when it cannot.
    bool exportTo(const QString &fileName) const;

    // Where the table stands, for back and forward.
    ViewPlace place() const;
    // Shows the rows place() showed and scrolls the table to its top, once
    // the rows reach that far.
    void showPlace(const ViewPlace &place);

signals:
    // A side's text was clicked: that edition at the clause (page from 0,
    // points from its top).
    void clauseRequested(qint32 bookID, int pageIndex, double top);
    void errorMessage(const QString &text);

private:
    void compared(const EditionComparison &comparison, const QList<ComparedRow> &rows);
    void comparisonFailed(bool olderHasNone, bool newerHasNone);
    void showTable();
    void addRowsLater();
    void addRows();
    void exportTable();
    void linkClicked(const QUrl &url);
    void scrollToWantedTop();

    QLabel *m_summary = nullptr;
    QCheckBox *m_changesOnly = nullptr;
    QPushButton *m_export = nullptr;
    QTextBrowser *m_table = nullptr;
    ComparedEditions m_editions;
    bool m_compared = false;
    bool m_failed = false;
    QList<qsizetype> m_rowsToAdd;   // shown later, in turns
    quint64 m_tableShown = 0;       // which showing of the table they belong to
    std::optional<int> m_wantedTop; // a place to scroll to when the rows reach it
};
