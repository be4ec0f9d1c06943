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
    // Opens a book with a given number and name from a sample file, waits until its document has
    // loaded, and returns the tab the window now has active.
    BookTab *openNumbered(qint32 id, const QString &number, const QString &name, const char *file)
    {
        auto book = bookData(id, name);
        book->Num = number;
        form->openBook(nullptr, std::move(book), sampleDocument(file), 1);
        waitForDocuments();
        return form->activeBookTab();
    }
    // Sends a press and then a release at the centre of tab index, then runs pending events so
    // that any close or move the click triggers has happened before the test checks.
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
    // With only the start page open, the title is the product name alone.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("PELK 工程建设标准库"));
    openNumbered(1, QStringLiteral("GB 59001-2021"), QStringLiteral("混凝土结构通用规范"),
                 "GB59001-2021.pdf");
    openNumbered(2, QStringLiteral("GB 59002-2020"), QStringLiteral("<b>钢结构</b>"),
                 "GB59002-2020.pdf");
    // The title is built from the current tab's plain name, so markup in a name is shown as typed.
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
    // Returning to the start page, or closing everything, brings the title back to the product
    // name alone.
    pageMain()->setCurrentIndex(0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("PELK 工程建设标准库"));
    action("toolCloseAll")->trigger();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("PELK 工程建设标准库"));
}

TEST_F(Workspace, AMiddleClickClosesATabButNeverTheStartPage)
{
    openStandard(1);
    openStandard(2, "GB59002-2020.pdf");
    // The middle click closes the first standard, so the tab captioned "2" moves into index 1.
    clickTab(1, Qt::MiddleButton);
    EXPECT_EQ(pageMain()->count(), 2);
    EXPECT_EQ(pageMain()->tabText(1), QStringLiteral("2"));
    // A middle click on the start page leaves both tabs open.
    clickTab(0, Qt::MiddleButton);
    EXPECT_EQ(pageMain()->count(), 2);
}

TEST_F(Workspace, TabsMoveButTheStartPageStaysFirst)
{
    openStandard(1);
    openStandard(2, "GB59002-2020.pdf");
    QTabBar *bar = pageMain()->tabBar();
    EXPECT_TRUE(bar->isMovable());
    // Ordinary tabs can be reordered, as the caption at index 1 shows.
    bar->moveTab(2, 1);
    EXPECT_EQ(pageMain()->tabText(1), QStringLiteral("2"));
    // Moving the start page away from index 0 does not last: after the next click it is back at
    // index 0.
    bar->moveTab(0, 2); // as a drag of the start page would
    clickTab(1, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(pageMain()->tabText(0), QStringLiteral("起始页"));
}

TEST_F(Workspace, AboutShowsTheVersionsAndClosesOnEscapeOrAnyClick)
{
    // The branding's appVersion differs from the program's version, so the test can tell which one
    // About shows.
    BrandingTexts branding;
    branding.title = QStringLiteral("PELK 工程建设标准库");
    branding.appVersion = QStringLiteral("主程序版本：2026.12");
    branding.dataVersion = QStringLiteral("数据版本：2026.11");
    form->setBranding(branding);

    // Each entry closes the About window in its own way: an Escape key press, or the release of a
    // right click.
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
        // onModal runs the trigger and hands the dialog it opens to the callback, which reads the
        // dialog's texts, tries the closing, and then closes it itself if it is still open, so the
        // run can finish.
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
        // The notice must name the licence and give a source link.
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
    // The box is disabled while the start page is current and becomes enabled once a standard is
    // open.
    EXPECT_FALSE(box->isEnabled()); // the start page
    BookTab *tab = openStandard();
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(box->isEnabled());
    tab->pageView()->setZoomScale(1.25);
    EXPECT_EQ(box->currentText(), QStringLiteral("125%"));

    box->lineEdit()->setText(QStringLiteral("200"));
    // Emitting editingFinished applies the typed text, as pressing Enter would: 200 sets the scale
    // to 2.0 and turns Fit Width off.
    emit box->lineEdit()->editingFinished();
    EXPECT_DOUBLE_EQ(tab->pageView()->zoomScale(), 2.0);
    EXPECT_EQ(box->currentText(), QStringLiteral("200%"));
    EXPECT_FALSE(action("toolFitWidth")->isChecked());

    box->lineEdit()->setText(QStringLiteral("很大"));
    // Text that cannot be parsed leaves the scale alone and puts the current percent back in the
    // box.
    emit box->lineEdit()->editingFinished();
    EXPECT_DOUBLE_EQ(tab->pageView()->zoomScale(), 2.0);
    EXPECT_EQ(box->currentText(), QStringLiteral("200%"));

    action("toolFitWidth")->trigger();
    // After fitting to width, the box shows the new scale rounded to a whole percent.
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
    // The counter is correct when it reads the tab's current page and page count in the counter's
    // format.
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

// Two editions of one name tell their years apart, in their tabs and in the
// title; when one closes, the other is its name alone again. Editions of
// one year (GB and GB/T) tell their whole numbers.
TEST_F(Workspace, EditionsOfOneNameShowTheirYears)
{
    const QString name = QStringLiteral("混凝土结构设计规范");
    // Two editions share a name, and a third standard has a different name.
    openNumbered(1, QStringLiteral("GB 50010-2010"), name, "GB59001-2021.pdf");
    openNumbered(2, QStringLiteral("GB 50010-2002"), name, "GB59002-2020.pdf");
    openNumbered(3, QStringLiteral("GB 50011-2010"), QStringLiteral("建筑抗震设计规范"),
                 "GB59003-2019.pdf");
    const auto captions = [this] {
        QStringList texts;
        for (int i = 1; i < pageMain()->count(); ++i)
            texts << pageMain()->tabText(i);
        return texts;
    };
    // Same-name editions show their years; the other name stands alone.
    EXPECT_EQ(captions(),
              QStringList({name + QStringLiteral(" 2010"), name + QStringLiteral(" 2002"),
                           QStringLiteral("建筑抗震设计规范")}));
    pageMain()->setCurrentIndex(2);
    EXPECT_EQ(form->windowTitle(), name + QStringLiteral(" 2002 — PELK 工程建设标准库"));

    // A GB/T edition of the same year makes a year ambiguous, so both 2010 editions show their
    // whole numbers while the 2002 edition keeps its year.
    openNumbered(4, QStringLiteral("GB/T 50010-2010"), name, "GB59005-2022.pdf");
    EXPECT_EQ(captions(),
              QStringList({name + QStringLiteral(" GB 50010-2010"), name + QStringLiteral(" 2002"),
                           QStringLiteral("建筑抗震设计规范"),
                           name + QStringLiteral(" GB/T 50010-2010")}));

    pageMain()->setCurrentIndex(1);
    // The higher index is deleted first, so index 2 still refers to the intended tab.
    delete pageMain()->widget(4);
    delete pageMain()->widget(2);
    QApplication::processEvents();
    // With only one edition of the name left, its caption and the title drop the year.
    EXPECT_EQ(captions(), QStringList({name, QStringLiteral("建筑抗震设计规范")}));
    EXPECT_EQ(form->windowTitle(), name + QStringLiteral(" — PELK 工程建设标准库"));
}

// A standard out of force is marked on its tab (an icon, grey text) and its
// tool tip says why; one in force is not marked, and its tool tip names a
// replacement still to come.
TEST_F(Workspace, AStandardOutOfForceIsMarkedOnItsTab)
{
    const struct {
        qint32 id;
        const char *number;
        const char *file;
        bool marked;
        // The tool tip is the number and name, followed by the reason when there is one; a marked
        // tab has an icon and grey text, while an unmarked one has no icon and no colour set.
        const char *why; // null: nothing to say
    } cases[] = {
        {13, "JGJ 983-2012", "JGJ983-2012.pdf", true,
         "已被《建筑施工现场临时用电安全技术规程》JGJ 983-2021 替代"},
        {12, "DB99/T 1012-2026", "DB99T1012-2026.pdf", true, "将于 2028年7月1日 施行，尚未生效"},
        {9, "JGJ 983-2021", "JGJ983-2021.pdf", false, nullptr},
        {14, "DB99/T 1012-2016", "DB99T1012-2016.pdf", false,
         "将于 2028年7月1日 被《外墙外保温工程技术标准》DB99/T 1012-2026 替代"},
    };
    for (const auto &c : cases) {
        BookTab *tab =
            openNumbered(c.id, QString::fromUtf8(c.number), QStringLiteral("规范"), c.file);
        ASSERT_NE(tab, nullptr) << c.number;
        const int index = pageMain()->indexOf(tab);
        const QString tip = plainToolTip(QString::fromUtf8(c.number) + QStringLiteral(" 规范"));
        EXPECT_EQ(pageMain()->tabToolTip(index),
                  c.why ? tip + plainToolTip(QString::fromUtf8(c.why)) : tip)
            << c.number;
        EXPECT_EQ(pageMain()->tabIcon(index).isNull(), !c.marked) << c.number;
        EXPECT_EQ(pageMain()->tabBar()->tabTextColor(index),
                  c.marked ? QColor(0x80, 0x80, 0x80) : QColor())
            << c.number;
    }
}

// A fit re-fits when the panel beside the page narrows the view (目录, the
// left panel), and the zoom box follows, also while it holds the focus.
TEST_F(Workspace, TheZoomBoxFollowsAFitThatRefits)
{
    auto *box = part<ZoomBox>("zoomBox");
    BookTab *tab = openStandard();
    ASSERT_NE(tab, nullptr);
    // Fitting to width first makes each later change to the view's width re-fit the page.
    action("mnuFitWidth")->trigger();
    const auto shown = [&] {
        return QString::number(std::lround(tab->pageView()->zoomScale() * 100)) + QLatin1Char('%');
    };
    const struct {
        const char *change;
        std::function<void()> run;
    } changes[] = {
        {"the outline toggled", [&] { tab->toggleOutline(); }},
        {"the left panel hidden", [&] { action("mnuLeftPanel")->trigger(); }},
        {"the zoom box focused, the outline toggled back",
         [&] {
             box->lineEdit()->setFocus();
             tab->toggleOutline();
         }},
        {"the window narrower", [&] { form->resize(900, 800); }},
    };
    for (const auto &change : changes) {
        const double before = tab->pageView()->zoomScale();
        change.run();
        ASSERT_TRUE(waitFor([&] { return tab->pageView()->zoomScale() != before; }))
            << change.change;
        QApplication::processEvents();
        EXPECT_EQ(box->currentText(), shown()) << change.change;
    }
}

// A find hit at the top of its page brings that page to the top of the
// view, and the counter names it, not the page above.
TEST_F(Workspace, TheCounterNamesTheHitsPage)
{
    BookTab *tab = openStandard();
    ASSERT_NE(tab, nullptr);
    action("mnuFitWidth")->trigger();
    auto *counter = part<QLabel>("statusPageInfo");
    for (const int page : {6, 12, 3}) {
        PageView *view = tab->pageView();
        // Pages are counted from one here but passed from zero, so page 6 is index 5.
        view->showHit(page - 1, PdfTextRange{0, 2});
        // The hit is scrolled to when its page's text is read, as the
        // selection's text is.
        view->selectText(page - 1, PdfTextRange{0, 2});
        // The selected text arriving marks the point at which the hit has been scrolled into
        // place.
        ASSERT_TRUE(waitFor([view] { return !view->selectedText().isEmpty(); })) << page;
        QApplication::processEvents();
        // Both the tab and the counter name the hit's page, not the page above it.
        EXPECT_EQ(tab->pageNumber(), page);
        EXPECT_EQ(counter->text(), QStringLiteral("第%1页/共%2页").arg(page).arg(tab->pageCount()));
    }
}
