/*
 * Shows a BookmarkStore's bookmarks as a tree. Each run of bookmarks with the same standard number
 * has one heading row, each bookmark has one row under it, and each bookmark row may have child
 * rows for its note and for its clause's place in the newer edition. Every row except the headings
 * carries the bookmark's id in kIdRole, and actions find the bookmark by that id in m_marks, so
 * reload rebuilds the tree and m_marks together. Keys reach the tree and the note editor through
 * eventFilter. Removed bookmarks are kept in m_removed for undo.
 */
#include "forms/BookmarkPanel.h"

#include "marks/BookmarkStore.h"
#include "platform/ShownText.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace
{

// The data roles of a row: the bookmark's id, and whether it is the note.
constexpr int kIdRole = Qt::UserRole;
// The note flag and the newer-edition flag mark the two kinds of child row; clauseRow, openCurrent
// and itemDoubleClicked tell them from bookmark rows by these flags.
constexpr int kNoteRole = Qt::UserRole + 1;
// The row that says where the clause stands in the newer edition.
constexpr int kNewerRole = Qt::UserRole + 2;
// Counted in QString UTF-16 units, so each Chinese character counts as one.
constexpr int kFirstWordsLength = 20;

// The clause's text after its number, on one line, cut short.
QString firstWords(const Bookmark &mark)
{
    // simplified turns line breaks and runs of spaces into single spaces before the number is
    // stripped. For example, 30 characters left after the number become the first 20 followed by
    // an ellipsis.
    QString text = mark.clauseText.simplified();
    if (text.startsWith(mark.clause.number))
        text = text.mid(mark.clause.number.size()).trimmed();
    if (text.size() > kFirstWordsLength)
        text = text.left(kFirstWordsLength) + QStringLiteral("…");
    return shownText(text);
}

bool matches(const Bookmark &mark, const QString &filter)
{
    if (filter.isEmpty())
        return true;
    // Each of the note, the clause text and the citation is tested as a case-insensitive
    // substring, and a match in any one keeps the row.
    for (const QString &text : {mark.note, mark.clauseText, bookmarkCitation(mark)})
        if (text.contains(filter, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

BookmarkPanel::BookmarkPanel(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("bookmarkPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("filter"));
    m_filter->setPlaceholderText(QStringLiteral("筛选批注和条文"));
    m_filter->setClearButtonEnabled(true);
    layout->addWidget(m_filter);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setTextElideMode(Qt::ElideRight);
    layout->addWidget(m_tree);

    connect(m_filter, &QLineEdit::textChanged, this, &BookmarkPanel::applyFilter);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { itemDoubleClicked(item); });
    connect(m_tree, &QWidget::customContextMenuRequested, this, &BookmarkPanel::showMenu);
    // Lets eventFilter take Return, Delete, F2 and Ctrl+Z before the tree's own key handling.
    m_tree->installEventFilter(this);
}

BookmarkPanel::~BookmarkPanel() = default;

void BookmarkPanel::setStore(BookmarkStore *store)
{
    // Drops every connection from the old store to this panel, so the old store's changes no
    // longer reach reload.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    // Removed bookmarks belong to the old store, so undo must not restore them into the new one.
    m_removed.clear();
    if (store)
        connect(store, &BookmarkStore::changed, this, &BookmarkPanel::reload);
    reload();
}

// Rebuilds the rows from the file, keeping the current row and the scroll.
void BookmarkPanel::reload()
{
    // The current bookmark, whether its note row was current and the scroll position are read
    // before clear destroys the items and before m_marks is replaced, since bookmarkOf searches
    // m_marks.
    const std::optional<Bookmark> current = bookmarkOf(m_tree->currentItem());
    const bool onNote = m_tree->currentItem() && m_tree->currentItem()->data(0, kNoteRole).toBool();
    const int scrolled = m_tree->verticalScrollBar()->value();
    m_marks = m_store ? m_store->all() : QList<Bookmark>{};
    m_tree->clear();
    QTreeWidgetItem *standard = nullptr;
    QString standardNumber;
    for (const Bookmark &mark : std::as_const(m_marks)) {
        // A new heading starts whenever the standard number differs from the previous bookmark's,
        // so bookmarks of one standard that are not next to each other in all() fall under
        // separate headings.
        if (!standard || mark.standardNumber != standardNumber) {
            standardNumber = mark.standardNumber;
            standard = new QTreeWidgetItem(m_tree, {shownText(bookmarkStandardName(mark))});
            standard->setToolTip(0, plainToolTip(bookmarkStandardName(mark)));
        }
        auto *row = new QTreeWidgetItem(
            standard, {bookmarkClauseName(mark) + QLatin1Char(' ') + firstWords(mark)});
        row->setData(0, kIdRole, mark.id);
        row->setToolTip(0, plainToolTip(mark.clauseText.left(600)));
        if (!mark.note.isEmpty()) {
            // The user's own text, its lines kept.
            auto *note = new QTreeWidgetItem(row, {mark.note});
            note->setData(0, kIdRole, mark.id);
            note->setData(0, kNoteRole, true);
            note->setForeground(0, palette().brush(QPalette::PlaceholderText));
            note->setToolTip(0, plainToolTipLines(mark.note));
        }
        if (const auto newer = m_newer.constFind(mark.id); newer != m_newer.cend()) {
            auto *place = new QTreeWidgetItem(row, {newer->text});
            place->setData(0, kIdRole, mark.id);
            place->setData(0, kNewerRole, true);
            place->setForeground(0, palette().brush(QPalette::Link));
            place->setToolTip(
                0, plainToolTip(QStringLiteral("双击打开新版：") + bookmarkCitation(newer->newer)));
        }
        // The note row, when there is one, is child 0 because it is added before the newer-edition
        // row.
        if (current && current->id == mark.id)
            m_tree->setCurrentItem(onNote && row->childCount() ? row->child(0) : row);
    }
    m_tree->expandAll();
    // clear made every row anew and shown, so the current filter is applied again.
    applyFilter();
    // The scroll position is set back last, once expanding and filtering have given the tree its
    // final height.
    m_tree->verticalScrollBar()->setValue(scrolled);
}

// Only headings and bookmark rows are hidden; note and newer-edition rows follow their parent. A
// heading is hidden when none of its bookmark rows match, and an empty filter shows every row.
void BookmarkPanel::applyFilter()
{
    const QString filter = m_filter->text().trimmed();
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *standard = m_tree->topLevelItem(i);
        bool any = false;
        for (int j = 0; j < standard->childCount(); ++j) {
            QTreeWidgetItem *row = standard->child(j);
            const std::optional<Bookmark> mark = bookmarkOf(row);
            const bool shown = mark && matches(*mark, filter);
            row->setHidden(!shown);
            any = any || shown;
        }
        standard->setHidden(!any);
    }
}

// A linear search over m_marks. It gives nothing for a null item or a heading, which has no id,
// and for an id that m_marks does not hold.
std::optional<Bookmark> BookmarkPanel::bookmarkOf(const QTreeWidgetItem *item) const
{
    if (!item || !item->data(0, kIdRole).isValid())
        return std::nullopt;
    const qint64 id = item->data(0, kIdRole).toLongLong();
    for (const Bookmark &mark : m_marks)
        if (mark.id == id)
            return mark;
    return std::nullopt;
}

void BookmarkPanel::setNewerEditions(const QHash<qint64, NewerEditionRow> &rows)
{
    // Each reload clears and rebuilds the whole tree, so equal rows are not applied again.
    if (rows == m_newer)
        return;
    m_newer = rows;
    reload();
}

// A note or newer-edition row gives its parent bookmark row, and a bookmark row gives itself. A
// heading or a null item gives null.
QTreeWidgetItem *BookmarkPanel::clauseRow(QTreeWidgetItem *item) const
{
    if (item && (item->data(0, kNoteRole).toBool() || item->data(0, kNewerRole).toBool()))
        return item->parent();
    return item && item->data(0, kIdRole).isValid() ? item : nullptr;
}

void BookmarkPanel::openCurrent()
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    const std::optional<Bookmark> mark = bookmarkOf(item);
    // A newer-edition row opens the newer edition's bookmark. Any other row with an id, the note
    // row included, opens the bookmark itself.
    if (mark && item->data(0, kNewerRole).toBool() && m_newer.contains(mark->id))
        emit openRequested(m_newer.value(mark->id).newer);
    else if (mark)
        emit openRequested(*mark);
}

void BookmarkPanel::removeCurrent()
{
    const std::optional<Bookmark> mark = bookmarkOf(m_tree->currentItem());
    if (!mark || !m_store)
        return;
    // The row below takes the removed one's place.
    QTreeWidgetItem *row = clauseRow(m_tree->currentItem());
    // The neighbour's id is read before the removal and its row is looked up by id afterwards, so
    // it is found even if the tree is rebuilt in between. When the row below is a heading,
    // bookmarkOf gives nothing and no row is selected.
    QTreeWidgetItem *next = m_tree->itemBelow(row);
    while (next && next->data(0, kNoteRole).toBool())
        next = m_tree->itemBelow(next);
    const std::optional<Bookmark> nextMark = bookmarkOf(next);
    // On failure m_removed is left untouched and the user gets the store file's name in the
    // message.
    const std::optional<Bookmark> removed = m_store->remove(mark->id);
    if (!removed) {
        emit errorMessage(
            QStringLiteral("无法删除书签：书签文件 %1 不能写入。").arg(m_store->file()));
        return;
    }
    // Prepended, so Ctrl+Z undoes the latest removal first.
    m_removed.prepend(*removed);
    for (QTreeWidgetItemIterator it(m_tree); nextMark && *it; ++it)
        if ((*it)->data(0, kIdRole).toLongLong() == nextMark->id) {
            m_tree->setCurrentItem(*it);
            break;
        }
}

void BookmarkPanel::undoRemove()
{
    if (m_removed.isEmpty() || !m_store)
        return;
    // The bookmark is taken off the list only after restore succeeds, so a failed undo can be
    // tried again.
    const Bookmark mark = m_removed.first();
    if (!m_store->restore(mark)) {
        emit errorMessage(
            QStringLiteral("无法恢复书签：书签文件 %1 不能写入。").arg(m_store->file()));
        return;
    }
    m_removed.removeFirst();
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, kIdRole).toLongLong() == mark.id) {
            m_tree->setCurrentItem(*it);
            break;
        }
}

// The note is edited in place, over the bookmark's rows.
void BookmarkPanel::editCurrentNote()
{
    QTreeWidgetItem *row = clauseRow(m_tree->currentItem());
    const std::optional<Bookmark> mark = bookmarkOf(row);
    if (!mark || !m_store)
        return;
    // Any open editor is closed without saving first, so at most one editor exists and m_editedId
    // refers to it.
    closeEditor(false);
    m_tree->scrollToItem(row);
    m_editedId = mark->id;
    // A child of the viewport, laid over the tree in viewport coordinates taken from
    // visualItemRect.
    m_editor = new QPlainTextEdit(m_tree->viewport());
    m_editor->setObjectName(QStringLiteral("noteEditor"));
    m_editor->setPlaceholderText(QStringLiteral("批注（Enter 保存，Shift+Enter 换行，Esc 取消）"));
    m_editor->setPlainText(mark->note);
    m_editor->setTabChangesFocus(true);
    const QRect rect = m_tree->visualItemRect(row);
    // Five text lines plus 8 pixels: with a line spacing of 17 pixels that is 93 pixels.
    const int height = m_editor->fontMetrics().lineSpacing() * 5 + 8;
    // Placed just under the bookmark row and reaching from its left edge to the viewport's right
    // edge, so it covers the rows below.
    m_editor->setGeometry(rect.left(), rect.bottom() + 1, m_tree->viewport()->width() - rect.left(),
                          height);
    // The filter handles Escape, Enter and focus loss for the editor.
    m_editor->installEventFilter(this);
    m_editor->show();
    m_editor->setFocus();
    m_editor->moveCursor(QTextCursor::End);
}

// Saves the note (or not) and closes the editor.
void BookmarkPanel::closeEditor(bool save)
{
    if (!m_editor)
        return;
    QPlainTextEdit *editor = m_editor;
    // m_editor is cleared before hide and setFocus, so a focus-out that queues another closeEditor
    // finds no editor and returns.
    m_editor = nullptr;
    editor->removeEventFilter(this);
    editor->hide();
    // deleteLater lets the text still be read below, because the editor is deleted only once
    // control returns to the event loop.
    editor->deleteLater();
    m_tree->setFocus();
    if (save && m_store && !m_store->setNote(m_editedId, editor->toPlainText()))
        emit errorMessage(
            QStringLiteral("无法保存批注：书签文件 %1 不能写入。").arg(m_store->file()));
}

void BookmarkPanel::itemDoubleClicked(QTreeWidgetItem *item)
{
    // A note row starts editing and any other row with an id opens a bookmark; a heading does
    // nothing.
    if (item && item->data(0, kNoteRole).toBool())
        editCurrentNote();
    else if (item && item->data(0, kIdRole).isValid())
        openCurrent();
}

bool BookmarkPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto &key = static_cast<const QKeyEvent &>(*event);
        if (watched == m_tree && handleTreeKey(key))
            return true;
        if (watched == m_editor && handleEditorKey(key))
            return true;
    }
    if (watched == m_editor && event->type() == QEvent::FocusOut) {
        // Clicking elsewhere keeps what was typed, as leaving a cell does.
        const auto *focus = static_cast<QFocusEvent *>(event);
        // The close is queued so the editor is not torn down inside its own focus event. A popup,
        // such as the editor's context menu, does not end the edit.
        if (focus->reason() != Qt::PopupFocusReason)
            QMetaObject::invokeMethod(
                this, [this] { closeEditor(true); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

bool BookmarkPanel::handleTreeKey(const QKeyEvent &key)
{
    // Only Ctrl, Shift and Alt are compared, so the keypad flag that Enter on the keypad carries
    // does not stop it matching.
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (modifiers == Qt::NoModifier) {
        switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            openCurrent();
            return true;
        case Qt::Key_Delete:
            removeCurrent();
            return true;
        case Qt::Key_F2:
            editCurrentNote();
            return true;
        default:
            break;
        }
    }
    if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_Z) {
        undoRemove();
        return true;
    }
    return false;
}

bool BookmarkPanel::handleEditorKey(const QKeyEvent &key)
{
    if (key.key() == Qt::Key_Escape) {
        closeEditor(false);
        return true;
    }
    if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
        !(key.modifiers() & Qt::ShiftModifier)) {
        closeEditor(true);
        return true;
    }
    // Shift+Enter inserts the newline itself and returns true, so the editor's own Return handling
    // never runs.
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        m_editor->insertPlainText(QStringLiteral("\n"));
        return true;
    }
    return false;
}

void BookmarkPanel::showMenu(const QPoint &at)
{
    QTreeWidgetItem *item = m_tree->itemAt(at);
    // Right-clicking a row makes it current first, because every action below works on the current
    // row.
    if (item)
        m_tree->setCurrentItem(item);
    const bool onMark = bookmarkOf(item).has_value();
    QMenu menu(this);
    menu.addAction(QStringLiteral("打开"), this, &BookmarkPanel::openCurrent)->setEnabled(onMark);
    QAction *edit =
        menu.addAction(QStringLiteral("编辑批注…"), this, &BookmarkPanel::editCurrentNote);
    // The shortcut only labels the action; the same key is handled by handleTreeKey.
    edit->setShortcut(QKeySequence(Qt::Key_F2));
    edit->setEnabled(onMark);
    QAction *remove =
        menu.addAction(QStringLiteral("删除书签"), this, &BookmarkPanel::removeCurrent);
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    remove->setEnabled(onMark);
    QAction *undo = menu.addAction(QStringLiteral("撤销删除"), this, &BookmarkPanel::undoRemove);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undo->setEnabled(!m_removed.isEmpty());
    menu.addSeparator();
    // Emits exportRequested, which is a signal; the panel does not export anything itself.
    menu.addAction(QStringLiteral("导出书签…"), this, &BookmarkPanel::exportRequested)
        ->setEnabled(!m_marks.isEmpty());
    menu.exec(m_tree->viewport()->mapToGlobal(at));
}
