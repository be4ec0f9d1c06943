// The viewer tab's find panel: lists the pages of the document that hold a
// text, found by a finder of its own over the document's bytes, so that the
// visible view stays put. A double-click on an entry asks the tab to show
// that page with the text marked.
#pragma once

#include "pdf/PdfTextPage.h"
#include "viewer/ExpandPanel.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class QLabel;
class QListWidget;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class PdfFinder;

class FindPanel : public ExpandPanel
{
    Q_OBJECT
public:
    explicit FindPanel(QWidget *parent);
    ~FindPanel() override;

    // The finder of the tab's document (the one that reads every page for
    // the clause index, so that the pages are read once and the user's find
    // answers at once), or none while there is no document: drops what was
    // found and takes the page texts it has read so far.
    void setFinder(PdfFinder *finder);
    // Shows the panel again with an empty box and list, or focuses the box
    // when it is shown.
    void showEmpty();
    void focusFindBox();

    void findButtonClicked();
    void clearButtonClicked();
    // Filters one typed character of the find box: returns the character to
    // insert, or 0 to drop it (see the definition).
    QChar filterFindKey(QChar key);
    void resultDoubleClicked();
    void clearFindResults();
    // True while a find runs in the background.
    bool isFinding() const;
    // Steps to the next (+1) or previous (-1) hit in reading order, round
    // from the last to the first: Enter again in the box, F3, Shift+F3.
    void stepHit(int step);
    // Escape in the box: the first one takes the list and the marks off
    // and keeps the text for another try; the next one closes the panel.
    void escapePressed();
    const PdfFinder *finder() const;

signals:
    // The user chose a listed page: show it with the keyword marked.
    void hitChosen(int page, const QString &keyword);
    // The current hit (page from 1, range in its text) with every hit of the
    // keyword marked: shown first when a find ends, then by stepping.
    void hitShown(int page, const PdfTextRange &range, const QString &keyword);
    // The list was emptied by the user: the marks on the page go too.
    void marksCleared();
    void informationMessage(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Child controls; each has its member name without m_ as its object name
    // (tests find them by it).
    QMenu *m_findMenu = nullptr;
    QWidget *m_findTop = nullptr;
    QLabel *m_findPrompt = nullptr;
    QLabel *m_findResultLabel = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QPushButton *m_findButton = nullptr;
    QPushButton *m_clearFindButton = nullptr;
    QListWidget *m_findResults = nullptr;
    QProgressBar *m_findProgress = nullptr;
    QLabel *m_findMessage = nullptr; // "没有发现您要查找的内容！", beside the box

    void buildControls();
    bool filterFindEditEvent(QEvent *event);
    void startFind(const QString &text);
    void showFindHits(const QList<int> &hitPages);
    void findFinished(const QString &text, const QList<int> &hitPages);
    void showFindProgress(int pagesDone, int pageCount);
    void cancelFind();
    QString entryToolTip(int page, const QString &text) const;
    QString hitContext(int page, const QString &text) const;
    std::optional<PdfTextRange> hitRange(int index) const;

    // Every page's text as the finder read it (index from 0), for the
    // entries' tool tips and the ranges of the hits.
    QHash<int, QString> m_pageTexts;
    // The hits of the last find (pages from 1, one per hit, reading order),
    // its text, and the hit shown (-1: none yet).
    QList<int> m_hitPages;
    QString m_foundText;
    int m_currentHit = -1;
    // The find that runs in the background, and the last page it listed.
    QString m_runningFindText;
    QElapsedTimer m_findClock;
    int m_findLastListedPage = 0;
    QPointer<PdfFinder> m_finder; // the tab's
    quint64 m_findId = 0;         // of the find whose results are still wanted
};
