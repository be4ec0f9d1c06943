// The "转到条文" box of a standard's tab: takes the number of a clause,
// section, chapter, appendix, table or figure ("4.1.3", "第4.1.3条",
// "附录B", "表4.1.3"), and shows the page where that item begins with its
// number at the top of the view and marked; Enter goes to the item itself,
// Shift+Enter to its commentary. A number the standard does not have gives
// "未找到条文 4.1.9" beside the box, and the view stays where it is.
#pragma once

#include "pdf/ClauseIndex.h"

#include <QString>
#include <QWidget>
#include <optional>

class PageView;
class QLabel;
class QLineEdit;

class ClauseBox : public QWidget
{
    Q_OBJECT
public:
    ClauseBox(PageView *view, QWidget *parent);

    // The standard's index, once made off the GUI thread; a request typed
    // before is answered now.
    void setIndex(const ClauseIndex &index);
    bool hasIndex() const { return m_index.has_value(); }
    const ClauseIndex *index() const { return m_index ? &*m_index : nullptr; }

    // Ctrl+L: the box takes the focus, its text selected.
    void focusBox();
    // Goes to the typed item; false (and the message) when there is none.
    bool goTo(const QString &typed, bool commentary = false);
    // Shows the item's page with its number at the top of the view and
    // marked, a jump (jumpStarting comes first): the one way the tab goes
    // to an item (the box, the outline, a link).
    void showItem(const ClauseItem &item);
    // The item shown last through showItem (the outline selects its entry).
    std::optional<ClauseItem> reachedItem() const { return m_reached; }

    QLineEdit *edit() const { return m_edit; }
    QString message() const;

signals:
    // The view is about to leave its place for an item.
    void jumpStarting();
    // The view shows the item's page (from 1).
    void itemShown(int page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void goToFromBox(const QString &typed, bool commentary);
    void say(const QString &text);

    PageView *m_view;
    QLineEdit *m_edit;
    QLabel *m_message;
    std::optional<ClauseIndex> m_index;
    std::optional<ClauseItem> m_reached;
    std::optional<std::pair<QString, bool>> m_pending; // typed before the index was made
    bool m_noteOfItem = false;                         // the message is about the item shown last
    bool m_showingItem = false;                        // the view moves to an item
};

// How a citation names the items from `first` to `last`: "第4.1.3条",
// "第4.1.2条～第4.1.3条", and for the commentary "第4.1.1条条文说明".
QString citedItems(const ClauseItem &first, const ClauseItem &last);

// The items with their citation, as "复制条文及出处" copies them: their
// text, then on a line of its own 《Name》Num 第4.1.3条 and what the
// standard's standing adds ("（已被 JGJ 983-2021 替代）").
QString clauseWithCitation(const ClauseIndex &index, const ClauseItem &first,
                           const ClauseItem &last, const QString &name, const QString &number,
                           const QString &standing = {});
