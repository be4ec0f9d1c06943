// The workspace page that shows one opened standard: its document in a page
// viewer, the page, zoom, mode, copy and print commands, a find panel that
// lists the pages holding a text, and the standard's catalogue record on a
// second sub-page.
#pragma once

#include "catalogue/BookProvider.h"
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
class ExpandPanel;

class BookTab : public QWidget
{
    Q_OBJECT
public:
    explicit BookTab(QWidget *owner);
    ~BookTab() override;

    // Adds itself as the last page (caption = windowTitle()) and activates it.
    void AttachTo(QTabWidget *pageControl);
    // Reads and deciphers the file and shows it whole page, at page 1, once
    // the view has opened it on a worker. Throws std::runtime_error (message
    // for the user) when the file cannot be read. A file larger than
    // LargeFileBytes is read and deciphered on a worker too, while the tab
    // shows progress. Page and keyword requests made while the document
    // opens are applied once it is shown.
    void OpenFile(const QString &fileName);
    // True from OpenFile until the document is shown (or found unreadable).
    bool isOpening() const;
    // Takes the record and writes the information page (once per tab).
    void SetBookData(std::unique_ptr<BookRecord> data);
    // Marks every occurrence of the keyword in the shown document.
    void SearchKeyword(const QString &keyword);

    void Print();
    void ShowFindPanel();
    void ZoomIn();
    void ZoomOut();
    void FitWindow();
    void FitWidth();
    void FirstPage();
    void PrevPage();
    void NextPage();
    void LastPage();
    void ToPage();
    void CopyText();

    int PageNo() const;
    void SetPageNo(int page); // the page setter: raises OnPageChanged
    int PageCount() const;
    PageView::WorkMode WorkMode() const;
    void SetWorkMode(PageView::WorkMode mode); // does not raise OnWorkModeChanged
    PageView::ZoomMode ZoomMode() const;
    QString SelectedText() const;

    std::unique_ptr<BookRecord> FBookData; // public: OpenBook compares IDs
    QString FFileName;
    std::function<void(QObject *sender)> OnPageChanged; // "assigned" = non-empty
    std::function<void(QObject *sender)> OnWorkModeChanged;
    // Raised when the user scrolls the view to another page (not a page change
    // made through the tab); lets the status bar follow what is on screen.
    std::function<void(QObject *sender)> OnPageShown;

    // The file cipher's key of the documents. Until it is set, the key is
    // read from the settings file beside the executable.
    static void SetDocumentKey(const DesKey &key);
    // From this size on, OpenFile reads and deciphers on a worker thread.
    static qint64 LargeFileBytes;

    // The find panel's handlers and its list (public for the main window's
    // find command and for tests).
    void FindButtonClick();
    void ClearButtonClick();
    // Filters one typed character of the find box: returns the character to
    // insert, or 0 to drop it (see the definition).
    QChar FindEditKeyPress(QChar key);
    void ResultListDblClick();
    void ClearFindResults();
    // True while a find runs in the background.
    bool FindRunning() const;
    // What the find panel finds with, over the tab's document: null until
    // the panel is first shown (for tests).
    const PdfFinder *finder() const { return m_finder.get(); }

    // The shortcut handler of the viewer's key event (a Qt::Key).
    void ViewerKeyDown(int key, Qt::KeyboardModifiers modifiers);

    // Child controls, in their order of construction.
    QInputDialog *dlgInput = nullptr;
    QTabWidget *pageBook = nullptr;
    QWidget *sheetContent = nullptr;
    QWidget *sheetInfo = nullptr;
    PageView *pdfView = nullptr;
    ExpandPanel *panelFind = nullptr;
    QMenu *popupFind = nullptr;
    QWidget *panelFindTop = nullptr;
    QLabel *lblFindPrompt = nullptr;
    QLabel *lblFindResult = nullptr;
    QLineEdit *editFind = nullptr;
    QPushButton *btnFind = nullptr;
    QPushButton *btnClearFind = nullptr;
    QListWidget *listFindResult = nullptr;
    QProgressBar *progressFind = nullptr;
    QPlainTextEdit *memoInfo = nullptr;

signals:
    // Messages for the user, shown by whoever made the tab (a message box
    // in the main window).
    void informationMessage(const QString &text);
    void errorMessage(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void SwitchToDragMode();
    void SwitchToSelectMode();
    void BuildFindPanel();
    bool FilterFindEditEvent(QEvent *event);
    void MakeFinder();
    void StartFind(const QString &text);
    void ShowFindHits(const QList<int> &hitPages);
    void FindFinished(const QString &text, const QList<int> &hitPages);
    void ShowFindProgress(int pagesDone, int pageCount);
    void CancelFind();
    void ShowDocument(const QByteArray &document);
    void DocumentShown();
    void OpenInBackground(const QString &fileName);
    void DocumentRead(const LoadedDocument &loaded);
    void ShowOpenProgress(int percent);
    void ScrollOneWheelStep(int delta);
    void WriteInfoPage(const BookRecord &data);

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
