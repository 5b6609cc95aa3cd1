#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>

class PaintedListView;
enum class RowAction;

// What an assistive technology sees of a painted list (put in place by
// kitaccessibility::install()): a list whose
// children are its rows. A row's name and description are the model's
// accessible text and description roles (its display text when it has no
// accessible text); its role is the list's rowRole(). A list item's states
// say whether it has the focus, is ticked, is selected (or can be, in a
// list that selects), or shows the rows it discloses; its actions are the
// list's row actions (rowActions()), done through perform() as a key or a
// click does them. A heading or a separator is only read: no focus, no
// actions.
// The Reveal action is named "Reveal" and labelled with the list's
// revealLabel() of the row's path.
class PaintedListAccessible final : public QAccessibleWidget {
public:
    explicit PaintedListAccessible(PaintedListView *list);
    ~PaintedListAccessible() override;

    // The name of the Reveal action.
    static QString revealAction();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    PaintedListView *list() const;
    // The interface of the row at `index`, one of the list's.
    QAccessibleInterface *row(int index) const;

    // One interface per row, while it stands for the same row.
    mutable QHash<int, QAccessible::Id> m_rows;
};

// One row of a painted list.
class PaintedRowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PaintedRowAccessible(PaintedListView *list, const QModelIndex &index);

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    QString localizedActionName(const QString &name) const override;
    QString localizedActionDescription(const QString &name) const override;
    void doAction(const QString &name) override;
    QStringList keyBindingsForAction(const QString &name) const override;

    const QPersistentModelIndex &index() const { return m_index; }
    PaintedListView *list() const { return m_list; }

private:
    RowAction actionNamed(const QString &name) const;
    // A list item, as opposed to a heading or a separator among the rows.
    bool isItem() const;

    QPointer<PaintedListView> m_list;
    QPersistentModelIndex m_index;
};
