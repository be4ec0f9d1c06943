// bench_compare_table [CLAUSES]
//
// What the comparison tab costs the GUI thread once the comparison is in:
// the table of CLAUSES rows (1500 by default, about a 300-page edition;
// one in ten changed) written as rich text and laid out by a text browser,
// all rows and the changed ones only: what the tab would hold up the GUI
// thread for if it showed them in one go (it shows a few rows a turn).
// Run with QT_QPA_PLATFORM=offscreen.
#include "viewer/CompareReport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextBrowser>
#include <cstdio>

namespace
{

ComparedEditions syntheticEditions(int clauses)
{
    ComparedEditions editions;
    editions.older.Num = QStringLiteral("GB 50001-2010");
    editions.newer.Num = QStringLiteral("GB 50001-2024");
    const QString words = QStringLiteral(
        "混凝土结构构件的承载力应按本规范的规定进行计算，并应满足正常使用极限状态的要求");
    for (int i = 0; i < clauses; ++i) {
        ComparedRow row;
        ClauseItem item;
        item.id = {ClauseKind::Clause,
                   QStringLiteral("%1.%2.%3").arg(i / 100 + 1).arg(i / 10 % 10).arg(i % 10 + 1)};
        row.clause.older = item;
        row.clause.newer = item;
        row.olderText = words + QString::number(i);
        row.newerText = row.olderText;
        if (i % 10 == 0) {
            row.clause.change = ClauseChange::Changed;
            row.newerText.insert(10, QStringLiteral("及其连接"));
            row.differences = characterDifferences(row.olderText, row.newerText);
        }
        editions.rows.append(row);
    }
    return editions;
}

double shownMs(QTextBrowser &browser, const ComparedEditions &editions, bool onlyChanges)
{
    QElapsedTimer timer;
    timer.start();
    browser.setHtml(comparisonTable(editions, onlyChanges, true));
    browser.document()->documentLayout()->documentSize(); // laid out whole
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int clauses = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1500;
    const ComparedEditions editions = syntheticEditions(clauses);
    QTextBrowser browser;
    browser.resize(1300, 800);
    browser.show();
    shownMs(browser, editions, true); // warm-up
    std::printf("%d clauses: all rows %.0f ms, changed only %.0f ms\n", clauses,
                shownMs(browser, editions, false), shownMs(browser, editions, true));
    return 0;
}
