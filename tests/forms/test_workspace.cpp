// The workspace's tabs as in the readers people know (tool tip, title,
// middle click, reordering) and the About window, over the sample library.
#include "forms/MainCommandsFixture.h"
#include "forms/SplashWindow.h"
#include "forms/ZoomBox.h"
#include "platform/ShownText.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabBar>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

class Workspace : public MainCommands
{
protected:
    BookTab *openNumbered(qint32 id, const QString &number, const QString &name, const char *file)
    {
        auto book = bookData(id, name);
        book->Num = number;
        form->openBook(nullptr, std::move(book), sampleDocument(file), 1);
        waitForDocuments();
        return form->activeBookTab();
    }
    void clickTab(int index, Qt::MouseButton button)
    {
        QTabBar *bar = pageMain()->tabBar();
        const QPoint at = bar->tabRect(index).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &release);
        QApplication::processEvents();
    }
};

TEST_F(Workspace, TheStandardShownNamesTheWindowAndItsTabTellsNumberAndName)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("PELK 工程建设标准库"));
    openNumbered(1, QStringLiteral("GB 59001-2021"), QStringLiteral("混凝土结构通用规范"),
                 "GB59001-2021.pdf");
    openNumbered(2, QStringLiteral("GB 59002-2020"), QStringLiteral("<b>钢结构</b>"),
                 "GB59002-2020.pdf");
    EXPECT_EQ(form->windowTitle(), QStringLiteral("<b>钢结构</b> — PELK 工程建设标准库"));
    // Plain text: a name that looks like markup reads literally.
    EXPECT_EQ(pageMain()->tabToolTip(1),
              plainToolTip(QStringLiteral("GB 59001-2021 混凝土结构通用规范")));
    EXPECT_EQ(pageMain()->tabToolTip(2),
              plainToolTip(QStringLiteral("GB 59002-2020 <b>钢结构</b>")));

    pageMain()->setCurrentIndex(1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("混凝土结构通用规范 — PELK 工程建设标准库"));
    // A hint shown in the title gives way to the standard's name again.
    form->showHintInTitle(action("tbtnZoomIn"));
    form->restoreTitle();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("混凝土结构通用规范 — PELK 工程建设标准库"));
    pageMain()->setCurrentIndex(0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("PELK 工程建设标准库"));
    action("toolCloseAll")->trigger();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("PELK 工程建设标准库"));
}

TEST_F(Workspace, AMiddleClickClosesATabButNeverTheStartPage)
{
    openStandard(1);
    openStandard(2, "GB59002-2020.pdf");
    clickTab(1, Qt::MiddleButton);
    EXPECT_EQ(pageMain()->count(), 2);
    EXPECT_EQ(pageMain()->tabText(1), QStringLiteral("2"));
    clickTab(0, Qt::MiddleButton);
    EXPECT_EQ(pageMain()->count(), 2);
}

TEST_F(Workspace, TabsMoveButTheStartPageStaysFirst)
{
    openStandard(1);
    openStandard(2, "GB59002-2020.pdf");
    QTabBar *bar = pageMain()->tabBar();
    EXPECT_TRUE(bar->isMovable());
    bar->moveTab(2, 1);
    EXPECT_EQ(pageMain()->tabText(1), QStringLiteral("2"));
    bar->moveTab(0, 2); // as a drag of the start page would
    clickTab(1, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(pageMain()->tabText(0), QStringLiteral("起始页"));
}

TEST_F(Workspace, AboutShowsTheVersionsAndClosesOnEscapeOrAnyClick)
{
    BrandingTexts branding;
    branding.title = QStringLiteral("PELK 工程建设标准库");
    branding.appVersion = QStringLiteral("主程序版本：2026.12");
    branding.dataVersion = QStringLiteral("数据版本：2026.11");
    form->setBranding(branding);

    const struct {
        const char *how;
        std::function<void(QWidget *)> close;
    } closings[] = {
        {"Escape",
         [](QWidget *about) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(about, &escape);
         }},
        {"right click",
         [](QWidget *about) {
             const QPointF at(5, 5);
             QMouseEvent release(QEvent::MouseButtonRelease, at, about->mapToGlobal(at),
                                 Qt::RightButton, Qt::NoButton, Qt::NoModifier);
             QApplication::sendEvent(about, &release);
         }},
    };
    for (const auto &closing : closings) {
        QStringList versions;
        QString notice;
        bool closed = false;
        EXPECT_TRUE(onModal([this] { action("mnuAbout")->trigger(); },
                            [&](QWidget *modal) {
                                if (auto *about = dynamic_cast<SplashWindow *>(modal)) {
                                    versions = about->versions();
                                    notice = about->notice().join(QLatin1Char('\n'));
                                }
                                closing.close(modal);
                                closed = !modal->isVisible();
                                if (!closed)
                                    modal->close();
                            }))
            << closing.how;
        EXPECT_TRUE(closed) << closing.how;
        // The program's own version, as `pelk --version` prints it, not the
        // one the installation names.
        EXPECT_EQ(versions, (QStringList{"pelk " PELK_VERSION, "数据版本：2026.11"}));
        EXPECT_TRUE(notice.contains(QStringLiteral("AGPL-3.0-or-later"))) << qPrintable(notice);
        EXPECT_TRUE(notice.contains(QStringLiteral("源代码：https://"))) << qPrintable(notice);
    }
}

TEST(ZoomBoxText, TakesPercentsWithinTheShownScales)
{
    const struct {
        const char *typed;
        std::optional<double> scale;
    } cases[] = {
        {"150", 1.5}, {"150%", 1.5}, {" 75 % ", 0.75}, {"10%", 0.1}, {"500", 5.0},
        {"9", {}},    {"501%", {}},  {"abc", {}},      {"", {}},     {"%", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZoomBox::parsePercent(QString::fromUtf8(c.typed)), c.scale) << c.typed;
}

TEST_F(Workspace, TheZoomBoxShowsTheScaleAndTakesATypedOne)
{
    auto *box = part<ZoomBox>("zoomBox");
    EXPECT_FALSE(box->isEnabled()); // the start page
    BookTab *tab = openStandard();
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(box->isEnabled());
    tab->pageView()->setZoomScale(1.25);
    EXPECT_EQ(box->currentText(), QStringLiteral("125%"));

    box->lineEdit()->setText(QStringLiteral("200"));
    emit box->lineEdit()->editingFinished();
    EXPECT_DOUBLE_EQ(tab->pageView()->zoomScale(), 2.0);
    EXPECT_EQ(box->currentText(), QStringLiteral("200%"));
    EXPECT_FALSE(action("toolFitWidth")->isChecked());

    box->lineEdit()->setText(QStringLiteral("很大"));
    emit box->lineEdit()->editingFinished();
    EXPECT_DOUBLE_EQ(tab->pageView()->zoomScale(), 2.0);
    EXPECT_EQ(box->currentText(), QStringLiteral("200%"));

    action("toolFitWidth")->trigger();
    EXPECT_EQ(box->currentText(),
              QString::number(std::lround(tab->pageView()->zoomScale() * 100)) + QLatin1Char('%'));
}

// The status bar's counter follows the page at the top of the view, also
// when the view was moved past the tab (a find hit sets the view's page).
TEST_F(Workspace, TheCounterShowsThePageAtTheTopWhateverMovedIt)
{
    BookTab *tab = openStandard();
    ASSERT_NE(tab, nullptr);
    ASSERT_GE(tab->pageCount(), 10);
    auto *counter = part<QLabel>("statusPageInfo");
    const auto shows = [&] {
        return counter->text() ==
               QStringLiteral("第%1页/共%2页").arg(tab->pageNumber()).arg(tab->pageCount());
    };
    QScrollBar *bar = tab->pageView()->verticalScrollBar();
    const struct {
        const char *move;
        std::function<void()> run;
    } moves[] = {
        {"a find hit", [&] { tab->pageView()->setPageNumber(8); }},
        {"scrolling within the page", [&] { bar->setValue(bar->value() + 30); }},
        {"scrolling on", [&] { bar->setValue(bar->value() + 3 * bar->pageStep()); }},
        {"zoom in", [&] { action("mnuZoomIn")->trigger(); }},
        {"the wheel's zoom", [&] { tab->pageView()->setZoomScale(0.5); }},
        {"a result hit",
         [&] { form->openBook(nullptr, bookData(1, QStringLiteral("1")), sampleDocument(), 4); }},
        {"fit width", [&] { action("mnuFitWidth")->trigger(); }},
        {"resizing",
         [&] {
             form->resize(900, 600);
             QApplication::processEvents();
         }},
        {"next page", [&] { action("mnuNext")->trigger(); }},
    };
    for (const auto &move : moves) {
        move.run();
        QApplication::processEvents();
        EXPECT_TRUE(shows()) << move.move << ": " << counter->text().toStdString() << " at "
                             << tab->pageNumber();
    }
}
