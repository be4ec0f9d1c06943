// The main window of MainWindowFixture.h made active and titled, for its
// commands: helpers that answer modal windows and press keys, and a control
// of the search dialog by its object name in SearchDialog.ui.
#pragma once

#include "catalogue/Branding.h"
#include "forms/HelpWindow.h"
#include "forms/MainWindowFixture.h"
#include "forms/SearchDialog.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

inline QWidget *visibleModalWindow()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowModality() != Qt::NonModal)
            return window;
    }
    return nullptr;
}

// Runs `act` on the first modal window that shows up while `command` runs
// (the command's own modal loop keeps the events flowing). `act` must close
// the window. Returns whether a modal window showed up.
inline bool onModal(const std::function<void()> &command, const std::function<void(QWidget *)> &act)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = visibleModalWindow();
        if (!modal || seen)
            return;
        seen = true;
        poll.stop();
        act(modal);
    });
    poll.start();
    command();
    // Keyboard commands run once their key has been delivered.
    QElapsedTimer settle;
    settle.start();
    while (!seen && settle.elapsed() < 150)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    poll.stop();
    return seen;
}

inline void pressKey(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers,
                     const QString &text = {})
{
    QPointer<QWidget> receiver = target;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    if (receiver)
        QApplication::sendEvent(target, &release);
}

template <typename T> T *dialogPart(SearchDialog *dialog, const char *name)
{
    return dialog->findChild<T *>(QLatin1String(name));
}

class MainCommands : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        BrandingTexts branding;
        branding.title = QStringLiteral("PELK 工程建设标准库");
        form->setBranding(branding);
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
    }

    BookTab *openStandard(qint32 id = 1, const char *file = "GB59001-2021.pdf")
    {
        form->openBook(nullptr, bookData(id, QString::number(id)), sampleDocument(file), 1);
        waitForDocuments();
        return form->activeBookTab();
    }
    void installHelp(const QByteArray &bytes)
    {
        writeFile(install.filePath(QStringLiteral("pelk.chm")), bytes);
    }
    HelpWindow *helpWindow() const { return form->findChild<HelpWindow *>(); }
    // The control that has the keyboard focus: the tree of the left tab.
    QWidget *focusOnTree()
    {
        pageLeft()->currentWidget()->findChild<QTreeWidget *>()->setFocus();
        QApplication::processEvents();
        return QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
    }
};
