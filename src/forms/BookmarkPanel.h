// The 书签 tab of the left panel: the user's bookmarks of the installation,
// under their standards (《名称》NUMBER), in clause order, each with its
// first words and its note below. A double click or Enter opens the clause;
// Delete removes a bookmark and Ctrl+Z brings it back; F2, a double click on
// the note or 编辑批注… edits the note (Enter saves, Shift+Enter starts a
// new line, Escape cancels); the box above filters by note and clause text.
#pragma once

#include "marks/Bookmark.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class BookmarkStore;

// Where a bookmarked clause of a replaced edition stands in the newer
// edition: the text of its row ("新版第4.2.4条，未变") and the place that
// row opens.
struct NewerEditionRow {
    QString text;
    Bookmark newer; // the newer edition and its clause; no id, no note

    friend bool operator==(const NewerEditionRow &, const NewerEditionRow &) = default;
};

class BookmarkPanel : public QWidget
{
    Q_OBJECT
public:
    explicit BookmarkPanel(QWidget *owner = nullptr);
    ~BookmarkPanel() override;

    // The marks file shown (null: none); the panel follows its changes.
    void setStore(BookmarkStore *store);

    // What the tree shows; for tests and the window.
    QTreeWidget *tree() const { return m_tree; }
    QLineEdit *filterBox() const { return m_filter; }
    // The bookmark of a row (its clause row or its note row), if any.
    std::optional<Bookmark> bookmarkOf(const QTreeWidgetItem *item) const;

    // The rows under the bookmarks of replaced editions, by bookmark id.
    void setNewerEditions(const QHash<qint64, NewerEditionRow> &rows);

    // The commands of the tab, on the current row.
    void openCurrent();
    void editCurrentNote();
    void removeCurrent();
    void undoRemove();
    // The note editor while it is open, else null.
    QPlainTextEdit *noteEditor() const { return m_editor; }

signals:
    void openRequested(const Bookmark &mark);
    void exportRequested();
    // A change could not be written.
    void errorMessage(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();
    void applyFilter();
    void showMenu(const QPoint &at);
    void itemDoubleClicked(QTreeWidgetItem *item);
    bool handleTreeKey(const QKeyEvent &key);
    bool handleEditorKey(const QKeyEvent &key);
    void closeEditor(bool save);
    QTreeWidgetItem *clauseRow(QTreeWidgetItem *item) const;

    QLineEdit *m_filter = nullptr;
    QTreeWidget *m_tree = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    qint64 m_editedId = 0;
    QPointer<BookmarkStore> m_store;
    QList<Bookmark> m_marks;
    QList<Bookmark> m_removed; // what Ctrl+Z brings back, last first
    QHash<qint64, NewerEditionRow> m_newer;
};
