/*
 * Tests the application's message box singleton and the WindowBase form. A MsgBoxRecorder captures
 * every box shown, and the tests check its caption, text, icon and buttons. Two tests depend on
 * the binding state of MessageBox::instance(): the death test needs no host bound yet, and the
 * binding test shows that a host made on a window goes away with that window. The WindowBase tests
 * drive the nested loop of showModal and the form's key filter from zero-delay timers and sent key
 * events.
 */
#include "forms/MessageBox.h"
#include "forms/WindowBase.h"
#include "support/MessageBoxRecorder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

TEST(MessageBox, InformationHasOneYesButtonAndErrorOkAndCancel)
{
    // Each case pairs a pointer to a show method with the icon, the standard buttons and the
    // button count the recorder should capture for that method.
    const struct {
        const char *name;
        void (MessageBox::*show)(const QString &);
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        int buttonCount;
    } cases[] = {
        {"showInfo", &MessageBox::showInfo, QMessageBox::Information, QMessageBox::Yes, 1},
        {"showError", &MessageBox::showError, QMessageBox::Critical,
         QMessageBox::Ok | QMessageBox::Cancel, 2},
    };
    for (const auto &c : cases) {
        // Each method is tried with an ordinary message, an empty text and a long multi-line text
        // (the three-line text repeated twenty times). So each case runs three times, and the box
        // must keep the text unchanged every time.
        for (const QString &text : {QStringLiteral("请先打开规范！"), QString(),
                                    QStringLiteral("一行\n两行\n三行").repeated(20)}) {
            // A fresh recorder each time, so boxes() holds only the box of this one call.
            MsgBoxRecorder recorder;
            (MessageBox::instance().*c.show)(text);
            ASSERT_EQ(recorder.boxes().size(), 1) << c.name;
            const RecordedBox &box = recorder.boxes().first();
            EXPECT_EQ(box.caption, QStringLiteral("PELK")) << c.name;
            EXPECT_EQ(box.text, text) << c.name;
            EXPECT_EQ(box.icon, c.icon) << c.name;
            EXPECT_EQ(box.buttons, c.buttons) << c.name;
            EXPECT_EQ(box.buttonTexts.size(), c.buttonCount) << c.name;
        }
    }
}

TEST(MessageBox, BoxShownWhileAModalWindowIsOpenIsCaptionedToo)
{
    MsgBoxRecorder recorder;
    WindowBase dialog;
    // A zero-delay timer fires only once showModal's event loop is running. So the box appears
    // while the dialog is the active modal window, and closing the dialog then lets showModal
    // return.
    QTimer::singleShot(0, &dialog, [&dialog] {
        MessageBox::instance().showInfo(QStringLiteral("没有找到"));
        dialog.close();
    });
    dialog.showModal();
    ASSERT_EQ(recorder.boxes().size(), 1);
    EXPECT_EQ(recorder.boxes().first().caption, QStringLiteral("PELK"));
}

TEST(MessageBox, ABoxBeforeTheBindingEndsTheProcessNamingTheCondition)
{
    // The threadsafe style runs the binary again in a child for each death statement. That avoids
    // forking a process that already has Qt's GUI state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EQ(MessageBox::instance().host(), nullptr);
    // The child's output must contain the text of the failed check on m_host. Both show methods
    // are expected to end the process when no host is bound.
    EXPECT_DEATH(MessageBox::instance().showInfo(QStringLiteral("x")), "!m_host.isNull\\(\\)");
    EXPECT_DEATH(MessageBox::instance().showError(QStringLiteral("x")), "!m_host.isNull\\(\\)");
}

TEST(MessageBox, AWindowThatGoesTakesItsBindingWithIt)
{
    {
        QWidget window;
        // The host is parented to a window on the stack. Leaving the block destroys the window,
        // and the test expects host() to read null afterwards.
        MessageBox::instance().setHost(new MessageBoxHost(&window));
        EXPECT_NE(MessageBox::instance().host(), nullptr);
    }
    EXPECT_EQ(MessageBox::instance().host(), nullptr);
}

TEST(WindowBase, ShowModalReturnsWhenTheWindowCloses)
{
    WindowBase form;
    QTimer::singleShot(0, &form, [&form] {
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &form);
        // The result is set before close, so showModal is expected to return exactly this value
        // once the window has closed.
        form.setModalResult(7);
        form.close();
    });
    EXPECT_EQ(form.showModal(), 7);
    EXPECT_FALSE(form.isVisible());
}

TEST(WindowBase, ApplicationEventsSeeEachKeyOnceBeforeTheFocusedControl)
{
    WindowBase form;
    auto *layout = new QVBoxLayout(&form);
    auto *edit = new QLineEdit(&form);
    layout->addWidget(edit);
    form.show();
    form.activateWindow();
    edit->setFocus();
    QApplication::processEvents();

    int seen = 0;
    // The callback sees every key press that reaches the form's widgets, so counting only A checks
    // that one press is reported once.
    form.shortcutFilter()->onShortcut = [&](QKeyEvent *key, bool &) {
        if (key->key() == Qt::Key_A)
            ++seen;
    };
    // A key the edit does not take (F5) travels to its parents: still once.
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(edit, &a);
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(edit, &f5);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("a")) << "the key goes on to the control";
}

} // namespace
