// The workspace page that shows one opened standard: its document in a page
// viewer, the page, zoom, mode, copy and print commands, a find panel that
// lists the pages holding a text, and the standard's catalogue record on a
// second sub-page.
#pragma once

#include "catalogue/BookProvider.h"
#include "catalogue/StandardStatus.h"
#include "crypto/Des.h"
#include "crypto/DocumentFile.h"
#include "pageview/PageView.h"
#include "platform/Background.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QInputDialog;
class QLabel;
class QListWidget;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;
class PdfFinder;
class ClauseBox;
class StandingBar;
class ExpandPanel;

class BookTab : public QWidget
{
    Q_OBJECT
public:
    explicit BookTab(QWidget *owner);
    ~BookTab() override;

    // Adds itself as the last page (caption = windowTitle()) and activates it.
    void attachTo(QTabWidget *pageControl);
    // Reads and deciphers the file and shows it whole page, at page 1, once
    // the view has opened it on a worker. Throws std::runtime_error (message
    // for the user) when the file cannot be read. A file larger than
    // largeFileBytes is read and deciphered on a worker too, while the tab
    // shows progress. Page and keyword requests made while the document
    // opens are applied once it is shown.
    void openFile(const QString &fileName);
    // True from OpenFile until the document is shown (or found unreadable).
    bool isOpening() const;
    // Takes the record and writes the information page (once per tab).
    void setBookData(std::unique_ptr<BookRecord> data);
    // Marks every occurrence of the keyword in the shown document.
    void markKeyword(const QString &keyword);

    void print();
    void showFindPanel();
    void zoomIn();
    void zoomOut();
    void fitWindow();
    void fitWidth();
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void askForPage();
    void copyText();

    int pageNumber() const;
    void setPageNumber(int page); // the page setter: raises OnPageChanged
    int pageCount() const;
    PageView::WorkMode workMode() const;
    void setWorkMode(PageView::WorkMode mode); // does not raise OnWorkModeChanged
    PageView::ZoomMode zoomMode() const;
    QString selectedText() const;

    // The standard's catalogue record (null until set); the main window
    // compares IDs.
    const BookRecord *bookData() const { return m_bookData.get(); }
    QString fileName() const { return m_fileName; }
    std::function<void(QObject *sender)> OnPageChanged; // "assigned" = non-empty
    std::function<void(QObject *sender)> OnWorkModeChanged;
    // Raised when the user scrolls the view to another page (not a page change
    // made through the tab); lets the status bar follow what is on screen.
    std::function<void(QObject *sender)> OnPageShown;

    // The file cipher's key of the documents. Until it is set, the key is
    // read from the settings file beside the executable.
    static void setDocumentKey(const DesKey &key);
    // From this size on, OpenFile reads and deciphers on a worker thread.
    static qint64 largeFileBytes;

    // The find panel's handlers and its list (public for the main window's
    // find command and for tests).
    void findButtonClicked();
    void clearButtonClicked();
    // Filters one typed character of the find box: returns the character to
    // insert, or 0 to drop it (see the definition).
    QChar filterFindKey(QChar key);
    void resultDoubleClicked();
    void clearFindResults();
    // True while a find runs in the background.
    bool isFinding() const;
    // What the find panel finds with, over the tab's document: null until
    // the panel is first shown (for tests).
    const PdfFinder *finder() const { return m_finder.get(); }

    // Reading by clause: Ctrl+L puts the focus in the "转到条文" box; the
    // box's item (or the one holding the selection's start, or the one at
    // the top of the view) copied with its citation (Ctrl+Shift+C).
    void focusClauseBox();
    bool goToClause(const QString &typed, bool commentary = false);
    void copyClauseWithCitation();
    ClauseBox *clauseBox() const { return m_clauseBox; }
    // What the bar above the pages and the information page say of the
    // standard's standing (replaced, replacing, not yet in force).
    void setStandingNotices(const QList<StandingNotice> &notices);

    // The shortcut handler of the viewer's key event (a Qt::Key).
    void viewerKeyPressed(int key, Qt::KeyboardModifiers modifiers);

    // The page view; for the main window's tests and the benchmarks.
    PageView *pageView() const { return m_view; }

signals:
    // Messages for the user, shown by whoever made the tab (a message box
    // in the main window).
    void informationMessage(const QString &text);
    void errorMessage(const QString &text);
    // "打开新标准" on the standing bar: the newer standard's key.
    void openStandardRequested(qint32 id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Child controls, in their order of construction; each has its member
    // name without m_ as its object name (tests find them by it).
    QInputDialog *m_pageInput = nullptr;
    QTabWidget *m_pages = nullptr;
    QWidget *m_contentPage = nullptr;
    QWidget *m_infoPage = nullptr;
    PageView *m_view = nullptr;
    ExpandPanel *m_findPanel = nullptr;
    QMenu *m_findMenu = nullptr;
    QWidget *m_findTop = nullptr;
    QLabel *m_findPrompt = nullptr;
    QLabel *m_findResultLabel = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QPushButton *m_findButton = nullptr;
    QPushButton *m_clearFindButton = nullptr;
    QListWidget *m_findResults = nullptr;
    QProgressBar *m_findProgress = nullptr;
    QPlainTextEdit *m_infoText = nullptr;
    StandingBar *m_standingBar = nullptr;
    ClauseBox *m_clauseBox = nullptr;
    QList<StandingNotice> m_notices;
    std::unique_ptr<BookRecord> m_bookData;
    QString m_fileName;

    void switchToDragMode();
    void switchToSelectMode();
    void buildFindPanel();
    bool filterFindEditEvent(QEvent *event);
    void makeFinder();
    void startFind(const QString &text);
    void showFindHits(const QList<int> &hitPages);
    void findFinished(const QString &text, const QList<int> &hitPages);
    void showFindProgress(int pagesDone, int pageCount);
    void cancelFind();
    void showDocument(const QByteArray &document);
    void documentShown();
    void readInBackground(const QString &fileName);
    void documentRead(const LoadedDocument &loaded);
    void showOpenProgress(int percent);
    void scrollOneWheelStep(int delta);
    void writeInfoPage(const BookRecord &data);
    void showViewMenu(const QPoint &at);

    // The deciphered document (N + 1 bytes, the last one zero), shared with
    // the find panel's finder so that it needs no second read.
    QByteArray m_document;
    std::optional<background::CancelFlag> m_reading; // a large file read on a worker
    QProgressBar *m_openProgress = nullptr;
    bool m_opening = false;
    // Requests made while a large document is still being deciphered.
    std::optional<int> m_pendingPage;
    std::optional<QString> m_pendingKeyword;
    // The find that runs in the background, and the last page it listed.
    QString m_runningFindText;
    QElapsedTimer m_findClock;
    int m_findLastListedPage = 0;
    std::unique_ptr<PdfFinder> m_finder;
    quint64 m_findId = 0; // of the find whose results are still wanted

    background::Mailbox m_mailbox{this}; // the large file's reading
};
