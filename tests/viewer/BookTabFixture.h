// A viewer tab in a page control of its own window, on enciphered documents
// the tests make, with every message box recorded instead of shown.
#pragma once

#include "forms/MessageBox.h"
#include "pageview/PageView.h"
#include "pdf/MakeTestPdf.h"
#include "pdf/PdfDocument.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"
#include "viewer/BookTab.h"
#include "viewer/DocumentLoader.h"
#include "viewer/ExpandPanel.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Answers the modal dialogs that open while it lives, one answer each: the
// answer function gets the dialog and closes it. Dialogs beyond the answers
// given are rejected.
class ModalAnswers
{
public:
    using Answer = std::function<void(QWidget *dialog)>;
    explicit ModalAnswers(QList<Answer> answers) : pending(std::move(answers))
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog || dialog == answered)
                return;
            answered = dialog;
            ++count;
            if (pending.isEmpty()) {
                QMetaObject::invokeMethod(dialog, "reject");
            } else {
                pending.takeFirst()(dialog);
            }
            answered = nullptr;
        });
        timer.start();
    }
    int dialogsSeen() const { return count; }

private:
    QList<Answer> pending;
    QTimer timer;
    QWidget *answered = nullptr;
    int count = 0;
};

// Paragraphs of a test document: page n (from 1) tells its number, and the
// pages listed in `wordPages` hold the word once per listing.
inline QList<QStringList> numberedPages(int count, const QString &word = {},
                                        const QList<int> &wordPages = {})
{
    QList<QStringList> pages;
    for (int page = 1; page <= count; ++page) {
        QStringList paragraphs{
            QStringLiteral("第%1页 钢筋的锚固长度应符合本规范的规定。").arg(page)};
        for (const int wordPage : wordPages) {
            if (wordPage == page)
                paragraphs << QStringLiteral("本条所述%1应满足设计要求。").arg(word);
        }
        pages << paragraphs;
    }
    return pages;
}

class BookTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        DocumentLoader::setDocumentKey(testDocumentKey());
        window = std::make_unique<QTabWidget>();
        window->resize(900, 700);
        tab = new BookTab(window.get());
        QObject::connect(tab, &BookTab::informationMessage,
                         [](const QString &text) { MessageBox::instance().showInfo(text); });
        QObject::connect(tab, &BookTab::errorMessage,
                         [](const QString &text) { MessageBox::instance().showError(text); });
        tab->setWindowTitle(QStringLiteral("测试规范"));
        pageChangeConnection =
            QObject::connect(tab, &BookTab::pageChanged, [this](BookTab *sender) {
                ++pageChanges;
                lastSender = sender;
            });
        tab->attachTo(window.get());
    }

    // Writes the document enciphered as the library stores it; returns its path.
    QString storeDocument(const QByteArray &plain, const QString &name = QStringLiteral("book"))
    {
        const QString path = dir.filePath(name);
        writeFile(path, encipher(plain));
        return path;
    }

    void openPages(const QList<QStringList> &pages)
    {
        openedPdf = makeTestPdf(pages);
        tab->openFile(storeDocument(openedPdf));
        waitForOpen();
        pageChanges = 0;
    }

    // The tab shows its document once the view has opened it on a worker.
    void waitForOpen()
    {
        ASSERT_TRUE(waitFor([this] { return !tab->isOpening(); }));
    }

    // Selects the first `word` on `page` (from 1) of the document openPages
    // opened, once the view knows the page texts (a search reads them).
    void selectWord(int page, const QString &word)
    {
        PageView *view = tab->pageView();
        bool counted = false;
        const QMetaObject::Connection connection =
            QObject::connect(view, &PageView::searchCounted, [&counted] { counted = true; });
        view->search(word);
        waitFor([&counted] { return counted; }, 5000);
        QObject::disconnect(connection);
        const QString text = PdfDocument::fromData(openedPdf).pageText(page - 1);
        view->selectText(page - 1, {int(text.indexOf(word)), int(word.size())});
    }

    void showWindow()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(waitFor([this] { return window->isActiveWindow(); }));
    }

    // The tab's controls, found by their object names.
    template <class Widget> Widget *child(const char *name) const
    {
        return tab->findChild<Widget *>(QString::fromLatin1(name));
    }
    QTabWidget *pages() const { return child<QTabWidget>("pages"); }
    QWidget *contentPage() const { return child<QWidget>("contentPage"); }
    QWidget *infoPage() const { return child<QWidget>("infoPage"); }
    ExpandPanel *findPanel() const { return child<ExpandPanel>("findPanel"); }
    QMenu *findMenu() const { return child<QMenu>("findMenu"); }
    QWidget *findTop() const { return child<QWidget>("findTop"); }
    QLabel *findPrompt() const { return child<QLabel>("findPrompt"); }
    QLabel *findResultLabel() const { return child<QLabel>("findResultLabel"); }
    QLineEdit *findEdit() const { return child<QLineEdit>("findEdit"); }
    QPushButton *findButton() const { return child<QPushButton>("findButton"); }
    QPushButton *clearFindButton() const { return child<QPushButton>("clearFindButton"); }
    QListWidget *findResults() const { return child<QListWidget>("findResults"); }
    QPlainTextEdit *infoText() const { return child<QPlainTextEdit>("infoText"); }

    QTemporaryDir dir;
    MsgBoxRecorder boxes;
    std::unique_ptr<QTabWidget> window;
    BookTab *tab = nullptr; // owned by the window's page control
    int pageChanges = 0;
    QObject *lastSender = nullptr;
    QMetaObject::Connection pageChangeConnection;
    QByteArray openedPdf; // by openPages
};
