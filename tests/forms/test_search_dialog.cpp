// The search dialog on the sample library: its texts and layout, the group
// exclusion, the key filters, the searches it builds and runs beside the
// window, its notices and its keys.
#include "catalogue/Catalogue.h"
#include "forms/QueryHistory.h"
#include "forms/SearchDialog.h"
#include "platform/Background.h"
#include "platform/UserSettings.h"
#include "support/MessageBoxRecorder.h"
#include "support/SampleLibrary.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"
#include "tree/ImageList.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeCatalogue.h"
#include "tree/TreeTab.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{

// Sends a press and a release straight to the widget, bypassing focus and the keyboard. The key
// defaults to Qt::Key_unknown, so for plain characters only the event text carries what was typed.
void typeChar(QWidget *target, QChar typed, Qt::Key key = Qt::Key_unknown,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(typed));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(typed));
    QApplication::sendEvent(target, &release);
}

// Sends only a press, which is enough for the Return, Escape and arrow keys the tests use.
void pressKey(QWidget *target, Qt::Key key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

QStringList topLevelCaptions(const QTreeWidget *tree)
{
    QStringList captions;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        captions << tree->topLevelItem(i)->text(0);
    return captions;
}

// Notes how the dialog closed, since a closed dialog frees itself. A dialog
// deleted while shown hides in QWidget's destructor, when it is no longer a
// SearchDialog: qobject_cast tells that apart, a stored pointer would not.
class CloseWatcher : public QObject
{
public:
    // Installed on the dialog itself, so it sees the dialog's Hide event before the dialog frees
    // itself.
    explicit CloseWatcher(SearchDialog *dialog) { dialog->installEventFilter(this); }
    bool closed = false;
    int modalResult = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Hide)
            return false;
        // The modal result is read at the hide, while the dialog object still exists.
        if (auto *dialog = qobject_cast<SearchDialog *>(watched)) {
            closed = true;
            modalResult = dialog->modalResult();
        }
        // It never consumes the event, so the dialog still receives its hide.
        return false;
    }
};

} // namespace

// The sample catalogue as the one the trees and the search read, a left page
// control with its tree tabs and the result tab, and a fresh dialog.
class SearchDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The catalogue must outlive every tree and search that reads it. TearDown therefore waits
        // for background work before clearing the tree catalogue.
        catalogue = std::make_unique<Catalogue>(sampleDir, testCataloguePassword());
        setTreeCatalogue(catalogue.get());
        // buildTreeTabs fills pageLeft with the tree tabs and returns the result tab that the
        // dialog fills.
        resultTab = buildTreeTabs(&pageLeft, &images, {});
        dialog = new SearchDialog(nullptr, &pageLeft, resultTab);
        dialog->show();
        // The watcher is made after show, so only later hides are recorded.
        watcher = std::make_unique<CloseWatcher>(dialog);
    }
    void TearDown() override
    {
        // The watcher goes first: a dialog deleted while shown hides in
        // QWidget's destructor, when it is no longer a SearchDialog.
        watcher.reset();
        // QPointer's data() is null once the dialog has freed itself, so this delete is then a
        // no-op.
        delete dialog.data();
        EXPECT_TRUE(background::waitForAll(std::chrono::milliseconds(20000)));
        setTreeCatalogue(nullptr);
    }

    // Runs a search by the button and waits until it has ended; returns the
    // search the dialog started (read at once: a dialog that closes frees
    // itself).
    std::variant<FullTextSearch, CatalogueSearch> search()
    {
        part<QPushButton>("btn_search")->click();
        // lastSearch is read right after the click, while the dialog surely still exists.
        const auto started = dialog->lastSearch();
        // The wait ends when the search is over or when the dialog has already freed itself.
        EXPECT_TRUE(waitFor([this] { return !dialog || !dialog->isSearching(); }));
        return started;
    }
    QString resultRoot() const
    {
        const QStringList roots = topLevelCaptions(resultTab->treeView());
        return roots.isEmpty() ? QString() : roots.first();
    }
    // Rows count from 0: row 0 is cbx_info with txt_info, and row 5 is fieldCombo5 with
    // fieldValue5.
    QLineEdit *valueBox(int row) const { return dialog->fieldRows()[size_t(row)].value; }
    // A control of the dialog by its object name in SearchDialog.ui.
    template <typename T> T *part(const char *name) const
    {
        // A missing control fails the test with its name, but null is still returned to the
        // caller.
        T *found = dialog->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    MsgBoxRecorder boxes;
    std::unique_ptr<Catalogue> catalogue;
    ImageList images = makeTreeImageList();
    QTabWidget pageLeft;
    TreeTab *resultTab = nullptr;
    QPointer<SearchDialog> dialog;
    std::unique_ptr<CloseWatcher> watcher;
};

TEST_F(SearchDialogTest, ShowsItsTextsAndLayout)
{
    struct Text {
        const char *name;
        QString shown;
        const char *expected;
    };
    // Unlike part, this looks labels up without checking, so a missing label would crash rather
    // than fail.
    auto label = [this](const char *name) { return dialog->findChild<QLabel *>(name)->text(); };
    const Text texts[] = {
        {"caption", dialog->windowTitle(), "信息检索"},
        {"grp_fulltext", part<QGroupBox>("grp_fulltext")->title(), "正文全文检索"},
        {"grp_info", part<QGroupBox>("grp_info")->title(), "规范信息检索"},
        {"all-words label", label("lbl_and"), "包含全部的词："},
        {"any-word label", label("lbl_or"), "包含任何一个词："},
        {"hint", label("lbl_hint"), "提示：多个关键词请用空格分开"},
        {"btn_search", part<QPushButton>("btn_search")->text(), "检索(&S)"},
        {"btn_cancel", part<QPushButton>("btn_cancel")->text(), "取消(&C)"},
    };
    for (const Text &text : texts)
        EXPECT_EQ(text.shown, QString::fromUtf8(text.expected)) << text.name;
    for (const char *name :
         {"lbl_info", "lbl_info1", "lbl_info2", "lbl_info3", "lbl_info4", "lbl_info5"})
        EXPECT_EQ(label(name), QStringLiteral("中包含")) << name;

    // The hint is red.
    QLabel *hint = dialog->findChild<QLabel *>("lbl_hint");
    // Polishing first, so the palette that is read reflects the widget's final styling.
    hint->ensurePolished();
    EXPECT_EQ(hint->palette().color(QPalette::WindowText), QColor(Qt::red));

    // Every row offers the same twelve fields, and row n starts on field n. The six rows therefore
    // start on the first six fields.
    const QStringList fields = {"规范名称",   "规范类别", "规范编号", "备案号",
                                "替代规范号", "批准部门", "主编部门", "批准日期",
                                "施行日期",   "主编单位", "参编单位", "主要起草人"};
    for (size_t row = 0; row < dialog->fieldRows().size(); ++row) {
        QComboBox *field = dialog->fieldRows()[row].field;
        QStringList items;
        for (int i = 0; i < field->count(); ++i)
            items << field->itemText(i);
        EXPECT_EQ(items, fields) << "row " << row + 1;
        EXPECT_EQ(field->currentIndex(), int(row)) << "row " << row + 1;
        EXPECT_FALSE(field->isEditable());
    }
    EXPECT_EQ(dialog->fieldRows()[0].field->objectName(), QStringLiteral("cbx_info"));
    EXPECT_EQ(dialog->fieldRows()[0].value, part<QLineEdit>("txt_info"));
    EXPECT_EQ(dialog->fieldRows()[5].field->objectName(), QStringLiteral("fieldCombo5"));
    EXPECT_EQ(dialog->fieldRows()[5].value->objectName(), QStringLiteral("fieldValue5"));

    // The dialog has a fixed size: its minimum equals its maximum.
    EXPECT_EQ(dialog->size(), QSize(507, 429));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_EQ(part<QGroupBox>("grp_fulltext")->geometry(), QRect(8, 8, 489, 121));
    EXPECT_EQ(part<QGroupBox>("grp_info")->geometry(), QRect(8, 152, 489, 225));
    EXPECT_TRUE(part<QGroupBox>("grp_fulltext")->isChecked());
    EXPECT_FALSE(part<QGroupBox>("grp_info")->isChecked());
    EXPECT_FALSE(part<QLineEdit>("txt_info")->isEnabled());

    // Every box offers its edit menu on a right click (its paste keeps the
    // box's rule).
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
        EXPECT_EQ(edit->contextMenuPolicy(), Qt::CustomContextMenu)
            << edit->objectName().toStdString();
}

TEST_F(SearchDialogTest, TabsThroughTheGroupsRowByRowThenTheButtons)
{
    // Checking grp_info, then unchecking and rechecking grp_fulltext, leaves only grp_info's boxes
    // disabled. Disabled widgets still sit in the focus chain.
    part<QGroupBox>("grp_info")->setChecked(true);
    part<QGroupBox>("grp_fulltext")->setChecked(false);
    part<QGroupBox>("grp_fulltext")->setChecked(true); // all enabled but grp_info's children
    const QStringList expected = {
        "grp_fulltext", "txt_and",     "txt_or",      "grp_info",    "cbx_info",    "txt_info",
        "fieldCombo1",  "fieldValue1", "fieldCombo2", "fieldValue2", "fieldCombo3", "fieldValue3",
        "fieldCombo4",  "fieldValue4", "fieldCombo5", "fieldValue5", "btn_search",  "btn_cancel"};
    QStringList chain;
    QWidget *widget = part<QGroupBox>("grp_fulltext");
    // Walks the whole focus chain once round from grp_fulltext and keeps only the listed names.
    // Other widgets in the chain do not matter, but the order of these does.
    do {
        if (expected.contains(widget->objectName()))
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != part<QGroupBox>("grp_fulltext"));
    EXPECT_EQ(chain, expected);
}

TEST_F(SearchDialogTest, CheckingOneGroupUnchecksTheOtherAndBothMayEndUnchecked)
{
    part<QGroupBox>("grp_info")->setChecked(true);
    EXPECT_FALSE(part<QGroupBox>("grp_fulltext")->isChecked());
    EXPECT_FALSE(part<QLineEdit>("txt_and")->isEnabled());
    EXPECT_TRUE(part<QLineEdit>("txt_info")->isEnabled());

    // Unchecking grp_info does not check grp_fulltext, so both groups can be off.
    part<QGroupBox>("grp_info")->setChecked(false);
    EXPECT_FALSE(part<QGroupBox>("grp_fulltext")->isChecked());
    EXPECT_FALSE(part<QGroupBox>("grp_info")->isChecked());

    part<QLineEdit>("txt_and")->setText(QStringLiteral("混凝土"));
    // With no group checked, the search shows an information box, and the dialog stays open.
    search();
    EXPECT_EQ(boxes.texts(), QStringList{"请选择检索方式！"});
    EXPECT_EQ(boxes.boxes().first().icon, QMessageBox::Information);
    EXPECT_TRUE(dialog->isVisible());

    part<QGroupBox>("grp_fulltext")->setChecked(true);
    EXPECT_FALSE(part<QGroupBox>("grp_info")->isChecked());
    EXPECT_TRUE(part<QLineEdit>("txt_and")->isEnabled());
}

TEST_F(SearchDialogTest, KeyFiltersLetOnlyTheirCharactersThrough)
{
    part<QGroupBox>("grp_info")->setChecked(false); // both groups enabled below
    struct Case {
        QChar typed;
        bool intoWords;  // accepted by txt_and and txt_or
        bool intoValues; // accepted by the six value boxes
    };
    // Word boxes take every printable character, and value boxes also refuse the quote and the
    // percent sign. Neither takes a control character such as the bell.
    const Case cases[] = {
        {QChar(u'a'), true, true},
        {QChar(u'Z'), true, true},
        {QChar(u'7'), true, true},
        {QChar(u'-'), true, true},
        {QChar(u'~'), true, true},
        {QChar(u'\''), true, false},
        {QChar(u'%'), true, false},
        {QChar(u' '), true, true},
        {QChar(u'中'), true, true},
        {QChar(0xFF17) /* full-width 7 */, true, true},
        {QChar(0x3000) /* ideographic space */, true, true},
        {QChar(0x00E9) /* é */, true, true},
        {QChar(0x07) /* bell */, false, false},
    };
    QList<QLineEdit *> wordBoxes = {part<QLineEdit>("txt_and"), part<QLineEdit>("txt_or")};
    QList<QLineEdit *> valueBoxes;
    for (const FieldRowControls &row : dialog->fieldRows())
        valueBoxes << row.value;

    for (const Case &c : cases) {
        for (QLineEdit *box : wordBoxes + valueBoxes) {
            const bool wordBox = wordBoxes.contains(box);
            // Only the group of the box under test is checked, so the box is enabled when the
            // character arrives.
            part<QGroupBox>("grp_fulltext")->setChecked(wordBox);
            part<QGroupBox>("grp_info")->setChecked(!wordBox);
            box->clear();
            typeChar(box, c.typed);
            const bool accepted = wordBox ? c.intoWords : c.intoValues;
            EXPECT_EQ(box->text(), accepted ? QString(c.typed) : QString())
                << box->objectName().toStdString() << " U+" << std::hex << int(c.typed.unicode());
        }
    }

    // The editing keys work in every box, and pasted text passes the box's
    // rule as typed text does: Ctrl+V, Shift+Insert, and the edit menu's paste.
    QApplication::clipboard()->setText(QStringLiteral("粘贴ab'%"));
    // txt_and stands for the word boxes and row 1 for the value boxes.
    for (QLineEdit *box : {part<QLineEdit>("txt_and"), valueBox(1)}) {
        const bool wordBox = box == part<QLineEdit>("txt_and");
        // Words take every printable character; values not ' and %.
        const QString pasted = wordBox ? QStringLiteral("粘贴ab'%") : QStringLiteral("粘贴ab");
        part<QGroupBox>("grp_fulltext")->setChecked(wordBox);
        part<QGroupBox>("grp_info")->setChecked(!wordBox);
        box->setText(QStringLiteral("钢"));
        // The event carries the control character that Ctrl+V produces, as a keyboard would send
        // it.
        typeChar(box, QChar(0x16), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->text(), QStringLiteral("钢") + pasted) << box->objectName().toStdString();
        typeChar(box, QChar(), Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(box->text(), QStringLiteral("钢") + pasted + pasted);
        typeChar(box, QChar(0x1a), Qt::Key_Z, Qt::ControlModifier); // undo, both pastes at once
        EXPECT_EQ(box->text(), QStringLiteral("钢"));
        typeChar(box, QChar(0x01), Qt::Key_A, Qt::ControlModifier); // select all
        EXPECT_EQ(box->selectedText(), box->text());
        // After select all, one Backspace clears the box.
        typeChar(box, QChar(u'\b'), Qt::Key_Backspace);
        EXPECT_EQ(box->text(), QString()) << box->objectName().toStdString();
    }
}

TEST_F(SearchDialogTest, BoxesOfOnlySpacesAskForAConditionWithTheFocusInTheirGroup)
{
    // A mix of ASCII and ideographic spaces, all of which count as blank.
    part<QLineEdit>("txt_and")->setText(QStringLiteral("  　 　"));
    part<QLineEdit>("txt_or")->setText(QStringLiteral("　"));
    part<QLineEdit>("txt_or")->setFocus();
    search();
    EXPECT_EQ(boxes.texts(), QStringList{"请输入查询条件！"});
    // The focus moves to the group's first box, even though txt_or had it.
    EXPECT_EQ(dialog->focusWidget(), part<QLineEdit>("txt_and"));
    // A result of 0 means the dialog has not been closed.
    EXPECT_EQ(dialog->modalResult(), 0);
    EXPECT_EQ(part<QLineEdit>("txt_and")->text(), QStringLiteral("  　 　")); // the input stays

    boxes.clear();
    part<QGroupBox>("grp_info")->setChecked(true);
    // In the info group, a blank row 3 also sends the focus to the group's first box, txt_info.
    valueBox(3)->setText(QStringLiteral("   "));
    valueBox(3)->setFocus();
    search();
    EXPECT_EQ(boxes.texts(), QStringList{"请输入查询条件！"});
    EXPECT_EQ(dialog->focusWidget(), part<QLineEdit>("txt_info"));
    // No search ran, so the result tab stays empty.
    EXPECT_EQ(resultTab->treeView()->topLevelItemCount(), 0);
}

TEST_F(SearchDialogTest, FullTextSearchFillsTheResultTabAndCloses)
{
    // Several spaces and ideographic spaces separate words; a word typed
    // twice is searched twice.
    part<QLineEdit>("txt_and")->setText(QStringLiteral(" 混凝土　　强度  混凝土 "));
    // std::get throws if the dialog started a catalogue search instead.
    const auto searched = std::get<FullTextSearch>(search());
    EXPECT_EQ(searched.condition.values, (QStringList{"混凝土", "强度", "混凝土"}));
    // The keywords are each word followed by one space, so three words end with a trailing space.
    EXPECT_EQ(searched.keywords, QStringLiteral("混凝土 强度 混凝土 "));
    EXPECT_TRUE(boxes.texts().isEmpty());

    EXPECT_TRUE(watcher->closed);
    EXPECT_EQ(watcher->modalResult, SearchDialog::Searched);
    EXPECT_EQ(pageLeft.currentWidget(), resultTab);
    // The same tree as pelk-tool prints for that search.
    const ToolResult tool = runTool({"search", sampleDir, "--all", "混凝土 强度 混凝土"});
    const QString expectedRoot = QString::fromUtf8(tool.out.split('\n').first());
    EXPECT_EQ(resultRoot(), expectedRoot);
    QTreeWidgetItem *root = resultTab->treeView()->topLevelItem(0);
    ASSERT_GT(root->childCount(), 0);
    EXPECT_GT(root->child(0)->childCount(), 0);
    EXPECT_TRUE(root->isExpanded());
    // The dialog frees itself once closed.
    waitFor([this] { return dialog.isNull(); }, 2000);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(SearchDialogTest, OnlyTheAnyWordBoxGivesOneGroupOfAlternatives)
{
    part<QLineEdit>("txt_or")->setText(QStringLiteral("焊缝　保温"));
    const auto searched = std::get<FullTextSearch>(search());
    // Two words in the any-word box give one bracketed group of two holds_word alternatives. Each
    // word is a bound value, not text spliced into the SQL.
    EXPECT_EQ(searched.condition.sql,
              QStringLiteral(" and (holds_word(a.Content, ?) or holds_word(a.Content, ?))"));
    EXPECT_EQ(searched.condition.values, (QStringList{"焊缝", "保温"}));
    EXPECT_EQ(searched.keywords, QStringLiteral("焊缝 保温 "));
    EXPECT_TRUE(resultRoot().startsWith(QStringLiteral("[焊缝 OR 保温]检索结果：共找到")));
}

TEST_F(SearchDialogTest, CatalogueSearchOfRowsOneAndThreeListsTheStandards)
{
    part<QGroupBox>("grp_info")->setChecked(true);
    part<QLineEdit>("txt_info")->setText(QStringLiteral("混凝土"));
    valueBox(2)->setText(QStringLiteral(" GB "));
    const auto searched = std::get<CatalogueSearch>(search());
    // Row 0 matches the name and row 2 the number. The number column is compared with ASCII and
    // ideographic spaces removed, and both use like with a backslash escape. The value is trimmed,
    // as the caption shows GB without its spaces.
    EXPECT_EQ(searched.condition.sql,
              QStringLiteral(" and a.name like ? escape '\\' and replace(replace(a.num, ' ', ''), "
                             "'\u3000', '') like ? escape '\\'"));
    // The caption joins the conditions with AND.
    EXPECT_EQ(searched.caption, QStringLiteral("混凝土 AND GB"));
    EXPECT_EQ(resultRoot(), QStringLiteral("[混凝土 AND GB]检索结果：共找到2本规范"));
    QTreeWidgetItem *root = resultTab->treeView()->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    // The entry: the standard's number, then its name.
    EXPECT_TRUE(root->child(0)->text(0).startsWith(QStringLiteral("GB ")));
    EXPECT_TRUE(root->child(0)->text(0).endsWith(QStringLiteral(" 混凝土结构构件设计规范")));
    EXPECT_EQ(root->child(0)->childCount(), 0);
    // A catalogue hit has no children and points at the first page of the standard.
    EXPECT_EQ(nodeData(root->child(0))->PgBegin, 1);
}

TEST_F(SearchDialogTest, PastedQuotesAndPercentSignsAreMatchedLiterally)
{
    // What the key filters keep out can still arrive by paste.
    part<QGroupBox>("grp_info")->setChecked(true);
    // The text reaches the query only as a bound like value, so it matches no standard rather than
    // every one.
    part<QLineEdit>("txt_info")->setText(QStringLiteral("%' or '1'='1"));
    search();
    EXPECT_EQ(resultRoot(), QStringLiteral("[%' or '1'='1]检索结果：共找到0本规范"));
    EXPECT_EQ(resultTab->treeView()->topLevelItem(0)->childCount(), 0);
}

TEST_F(SearchDialogTest, EnterSearchesFromAnyBoxAndEscapeCancels)
{
    part<QGroupBox>("grp_info")->setChecked(true);
    valueBox(5)->setText(QStringLiteral("住房"));
    valueBox(5)->setFocus();
    // Return from the last value box runs the search, as the button does.
    pressKey(valueBox(5), Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_TRUE(waitFor([this] { return !dialog || !dialog->isSearching(); }));
    EXPECT_EQ(watcher->modalResult, SearchDialog::Searched);
    EXPECT_TRUE(resultRoot().startsWith(QStringLiteral("[住房]检索结果")));
}

TEST_F(SearchDialogTest, EscapeClosesWithoutSearching)
{
    part<QLineEdit>("txt_and")->setText(QStringLiteral("混凝土"));
    part<QLineEdit>("txt_and")->setFocus();
    // Escape closes the dialog at once, and no search starts.
    pressKey(part<QLineEdit>("txt_and"), Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_EQ(watcher->modalResult, SearchDialog::Cancelled);
    EXPECT_EQ(resultTab->treeView()->topLevelItemCount(), 0);
}

TEST_F(SearchDialogTest, ShowsABusyCursorWhileTheSearchRunsAndLocksItsInputs)
{
    part<QLineEdit>("txt_and")->setText(QStringLiteral("的"));
    part<QPushButton>("btn_search")->click();
    ASSERT_TRUE(dialog->isSearching());
    // A wait cursor is set for as long as the search runs.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_FALSE(part<QPushButton>("btn_search")->isEnabled());
    // The inputs are locked, but Cancel stays enabled.
    EXPECT_FALSE(part<QGroupBox>("grp_fulltext")->isEnabled());
    EXPECT_TRUE(part<QPushButton>("btn_cancel")->isEnabled());
    ASSERT_TRUE(waitFor([this] { return !dialog || !dialog->isSearching(); }));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SearchDialogTest, CancellingARunningSearchLeavesTheResultTabAlone)
{
    part<QLineEdit>("txt_and")->setText(QStringLiteral("的"));
    part<QPushButton>("btn_search")->click();
    // Cancel during a search closes the dialog at once with Cancelled and restores the cursor.
    part<QPushButton>("btn_cancel")->click();
    EXPECT_EQ(watcher->modalResult, SearchDialog::Cancelled);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The background job is left to finish, and its result must not land in the result tab.
    EXPECT_TRUE(background::waitForAll(std::chrono::milliseconds(20000)));
    QCoreApplication::processEvents();
    EXPECT_EQ(resultTab->treeView()->topLevelItemCount(), 0);
}

TEST_F(SearchDialogTest, ACatalogueErrorKeepsTheDialogOpenWithTheMessage)
{
    QTemporaryDir broken;
    QDir().mkpath(broken.filePath(QStringLiteral("data")));
    // 4096 bytes of x are not a readable catalogue, so the search fails.
    writeFile(broken.filePath(QStringLiteral("data/data.dat")), QByteArray(4096, 'x'));
    Catalogue brokenCatalogue(broken.path(), testCataloguePassword());
    setTreeCatalogue(&brokenCatalogue);
    watcher.reset();
    delete dialog.data(); // its runner reads the catalogue it was made with
    dialog = new SearchDialog(nullptr, &pageLeft, resultTab);
    dialog->show();
    watcher = std::make_unique<CloseWatcher>(dialog);

    part<QLineEdit>("txt_and")->setText(QStringLiteral("混凝土"));
    search();
    // One Critical box, and the dialog stays open with its search button enabled again.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().icon, QMessageBox::Critical);
    EXPECT_FALSE(dialog->isSearching());
    ASSERT_FALSE(dialog.isNull());
    EXPECT_FALSE(watcher->closed);
    EXPECT_TRUE(part<QPushButton>("btn_search")->isEnabled());
    // The dialog is freed and its work waited for before the shared catalogue is restored, since
    // brokenCatalogue is destroyed at the end of the test.
    delete dialog.data();
    EXPECT_TRUE(background::waitForAll(std::chrono::milliseconds(20000)));
    setTreeCatalogue(catalogue.get());
}

// ------------------------------------------------------ the previous queries

TEST(QueryHistoryList, KeepsQueriesMostRecentFirstEachOnceAndBounded)
{
    const struct {
        const char *name;
        QStringList before;
        QString query;
        int limit;
        QStringList after;
    } cases[] = {
        {"first query", {}, QStringLiteral("混凝土"), 3, {"混凝土"}},
        {"newest first", {"b", "a"}, QStringLiteral("c"), 3, {"c", "b", "a"}},
        {"a repeated query moves up", {"c", "b", "a"}, QStringLiteral("a"), 3, {"a", "c", "b"}},
        {"blanks at the ends do not make another",
         {"a", "GB 50010"},
         QStringLiteral("  GB 50010　"),
         3,
         {"GB 50010", "a"}},
        {"the oldest is forgotten", {"c", "b", "a"}, QStringLiteral("d"), 3, {"d", "c", "b"}},
        {"a blank query changes nothing", {"b", "a"}, QStringLiteral(" 　 "), 3, {"b", "a"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The expected lists show withQuery trimming the query, putting it first, dropping an
        // earlier copy and cutting to the limit. A blank query returns the list unchanged.
        EXPECT_EQ(withQuery(c.before, c.query, c.limit), c.after);
    }
}

// What was searched comes back in the next dialog's drop-downs, most recent
// first; the Down key opens it and Enter puts the chosen query in the box.
TEST_F(SearchDialogTest, PreviousQueriesComeBackInTheNextDialogsDropDown)
{
    // All three histories are cleared, so searches from earlier tests do not appear.
    for (const char *key :
         {"searchHistory/allWords", "searchHistory/anyWord", "searchHistory/fieldValues"})
        setUserSetting(QLatin1String(key), QStringList());
    // Each search closes and frees the dialog, so a new one is made whenever the pointer is null.
    // The first call uses the fixture's dialog.
    auto searchIn = [this](const char *box, const QString &query, bool catalogue) {
        if (!dialog) {
            dialog = new SearchDialog(nullptr, &pageLeft, resultTab);
            dialog->show();
        }
        part<QGroupBox>(catalogue ? "grp_info" : "grp_fulltext")->setChecked(true);
        part<QLineEdit>(box)->setText(query);
        search();
        ASSERT_TRUE(waitFor([this] { return dialog.isNull(); }));
    };
    // These dialogs need no watcher, and the old one must not outlive the fixture's dialog.
    watcher.reset();
    searchIn("txt_and", QStringLiteral("混凝土"), false);
    searchIn("txt_and", QStringLiteral("钢筋 焊接"), false);
    // Repeating the first query moves it back to the top instead of adding a second entry.
    searchIn("txt_and", QStringLiteral("混凝土"), false);
    searchIn("fieldValue2", QStringLiteral("GB 59001"), true);

    dialog = new SearchDialog(nullptr, &pageLeft, resultTab);
    dialog->show();
    QLineEdit *words = part<QLineEdit>("txt_and");
    auto *completer = words->findChild<QCompleter *>();
    ASSERT_NE(completer, nullptr);
    words->setFocus();
    // Down opens the popup, listing the whole all-words history.
    pressKey(words, Qt::Key_Down, QString());
    ASSERT_TRUE(waitFor([&] { return completer->popup()->isVisible(); }));
    QStringList offered;
    for (int row = 0; row < completer->popup()->model()->rowCount(); ++row)
        offered << completer->popup()->model()->index(row, 0).data().toString();
    EXPECT_EQ(offered, (QStringList{"混凝土", "钢筋 焊接"}));
    // The second Down reaches the second entry, which Return then puts in the box.
    pressKey(completer->popup(), Qt::Key_Down, QString());
    pressKey(completer->popup(), Qt::Key_Down, QString());
    pressKey(completer->popup(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(words->text(), QStringLiteral("钢筋 焊接"));
    EXPECT_FALSE(completer->popup()->isVisible());

    // The value boxes share their history; the any-word box has none yet,
    // and shows no arrow.
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(valueBox(row)->findChild<QCompleter *>()->model()->rowCount(), 1) << row;
    EXPECT_EQ(part<QLineEdit>("txt_or")->findChild<QCompleter *>()->model()->rowCount(), 0);
    // Each box's first action is its drop-down arrow, which is shown only when the box has
    // history.
    EXPECT_FALSE(part<QLineEdit>("txt_or")->actions().first()->isVisible());
    EXPECT_TRUE(words->actions().first()->isVisible());
}

// A number field ignores blanks and the case of Latin letters, on both sides.
TEST_F(SearchDialogTest, ANumberFieldIgnoresBlanksAndCase)
{
    part<QGroupBox>("grp_info")->setChecked(true);
    // The three forms differ in case and spacing, yet each must find the same single standard.
    for (const QString &typed :
         {QStringLiteral("gb59001"), QStringLiteral("Gb 5 9001-2021"), QStringLiteral("GB59001")}) {
        SCOPED_TRACE(typed.toStdString());
        // Each search frees the dialog, so later rounds build a new one and check grp_info again.
        if (!dialog) {
            watcher.reset();
            dialog = new SearchDialog(nullptr, &pageLeft, resultTab);
            dialog->show();
            part<QGroupBox>("grp_info")->setChecked(true);
        }
        valueBox(2)->setText(typed); // row 3 asks the number
        search();
        QTreeWidgetItem *root = resultTab->treeView()->topLevelItem(0);
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->childCount(), 1) << resultRoot().toStdString();
        EXPECT_TRUE(root->child(0)->text(0).startsWith(QStringLiteral("GB 59001-2021 ")));
        ASSERT_TRUE(waitFor([this] { return dialog.isNull(); }));
    }
}
