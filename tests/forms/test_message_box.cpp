#include "forms/WindowBase.h"
#include "forms/MessageBox.h"
#include "support/MessageBoxRecorder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

TEST(MsgBox, InformationHasOneYesButtonAndErrorOkAndCancel)
{
    const struct {
        const char *name;
        void (MessageBox::*show)(const QString &);
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        int buttonCount;
    } cases[] = {
        {"ShowInfo", &MessageBox::ShowInfo, QMessageBox::Information, QMessageBox::Yes, 1},
        {"ShowError", &MessageBox::ShowError, QMessageBox::Critical,
         QMessageBox::Ok | QMessageBox::Cancel, 2},
    };
    for (const auto &c : cases) {
        for (const QString &text : {QStringLiteral("请先打开规范！"), QString(),
                                    QStringLiteral("一行\n两行\n三行").repeated(20)}) {
            MsgBoxRecorder recorder;
            (MessageBox::Instance().*c.show)(text);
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

TEST(MsgBox, BoxShownWhileAModalWindowIsOpenIsCaptionedToo)
{
    MsgBoxRecorder recorder;
    WindowBase dialog;
    QTimer::singleShot(0, &dialog, [&dialog] {
        MessageBox::Instance().ShowInfo(QStringLiteral("没有找到"));
        dialog.close();
    });
    dialog.ShowModal();
    ASSERT_EQ(recorder.boxes().size(), 1);
    EXPECT_EQ(recorder.boxes().first().caption, QStringLiteral("PELK"));
}

TEST(MsgBox, ABoxBeforeTheBindingEndsTheProcessNamingTheCondition)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EQ(MessageBox::Instance().host(), nullptr);
    EXPECT_DEATH(MessageBox::Instance().ShowInfo(QStringLiteral("x")), "!m_host.isNull\\(\\)");
    EXPECT_DEATH(MessageBox::Instance().ShowError(QStringLiteral("x")), "!m_host.isNull\\(\\)");
}

TEST(MsgBox, AWindowThatGoesTakesItsBindingWithIt)
{
    {
        QWidget window;
        MessageBox::Instance().setHost(new MessageBoxHost(&window));
        EXPECT_NE(MessageBox::Instance().host(), nullptr);
    }
    EXPECT_EQ(MessageBox::Instance().host(), nullptr);
}

TEST(FormBase, ShowModalReturnsWhenTheWindowCloses)
{
    WindowBase form;
    QTimer::singleShot(0, &form, [&form] {
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &form);
        form.ModalResult = 7;
        form.close();
    });
    EXPECT_EQ(form.ShowModal(), 7);
    EXPECT_FALSE(form.isVisible());
}

TEST(FormBase, ApplicationEventsSeeEachKeyOnceBeforeTheFocusedControl)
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
    form.shortcutFilter->onShortcut = [&](QKeyEvent *key, bool &) {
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
