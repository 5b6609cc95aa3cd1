/*
 * Presents a painted list to assistive technology as a list with one child per model row. The
 * list's interface creates row interfaces when they are asked for and keeps their ids by row
 * number, replacing one when that number has come to mean another row. A row interface holds no
 * copy of the row's data: it reads the model and the view afresh on each call, and hands actions
 * back to the view's perform(). It can outlast its row or its list, so its methods test for that
 * before they use either.
 */
#include "ui/kit/PaintedListAccessible.h"

#include "ui/kit/KitAccessibility.h"
#include "ui/kit/PaintedListView.h"

using namespace Qt::StringLiterals;

namespace {

// Expand and Collapse are two names for the one disclose action; actionNames() offers whichever
// fits the row's present state.
QString expandAction() { return u"Expand"_s; }
QString collapseAction() { return u"Collapse"_s; }

} // namespace

PaintedListAccessible::PaintedListAccessible(PaintedListView *list) : QAccessibleWidget(list, QAccessible::List) {}

PaintedListAccessible::~PaintedListAccessible()
{
    // A row interface has no QObject behind it, so Qt does not drop it along with a widget. It
    // stays registered until its id is deleted here or in row().
    for (const QAccessible::Id id : std::as_const(m_rows)) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

QString PaintedListAccessible::revealAction() { return u"Reveal"_s; }

PaintedListView *PaintedListAccessible::list() const { return static_cast<PaintedListView *>(widget()); }

int PaintedListAccessible::childCount() const
{
    const QAbstractItemModel *model = list()->model();
    return model != nullptr ? model->rowCount(list()->rootIndex()) : 0;
}

QAccessibleInterface *PaintedListAccessible::child(int index) const
{
    // row() uses the model without a null check, so it must be reached only with an index below
    // childCount(), which is 0 when there is no model.
    return kitaccessibility::childInRange(index, childCount(), [this](int at) { return row(at); });
}

QAccessibleInterface *PaintedListAccessible::row(int index) const
{
    const QModelIndex at = list()->model()->index(index, list()->modelColumn(), list()->rootIndex());
    // The number alone does not identify a row. If a row is inserted at 0, the interface stored
    // under 2 has a persistent index that now says 3, so it no longer equals the index at 2 and is
    // replaced. After a model reset the persistent index is invalid and fails the same test.
    if (const auto found = m_rows.constFind(index); found != m_rows.cend()) {
        auto *known = static_cast<PaintedRowAccessible *>(QAccessible::accessibleInterface(*found));
        if (known != nullptr && known->index() == at) {
            return known;
        }
        // The rows moved under it: that row is another one now.
        QAccessible::deleteAccessibleInterface(*found);
        m_rows.remove(index);
    }
    auto *made = new PaintedRowAccessible(list(), at);
    // Registering hands the interface to Qt's cache; the id kept here is what finds it again and
    // later deletes it.
    m_rows.insert(index, QAccessible::registerAccessibleInterface(made));
    return made;
}

int PaintedListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *row = dynamic_cast<const PaintedRowAccessible *>(child);
    // The row number comes from the persistent index, not from the key in m_rows, so it is right
    // even after rows have moved.
    return row != nullptr && row->isValid() && row->list() == list() ? row->index().row() : -1;
}

QAccessibleInterface *PaintedListAccessible::childAt(int x, int y) const
{
    // The point arrives in screen coordinates, while indexAt() expects the viewport's.
    const QPoint position = list()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = list()->indexAt(position);
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface *PaintedListAccessible::focusChild() const
{
    const QModelIndex current = list()->currentIndex();
    return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
}

PaintedRowAccessible::PaintedRowAccessible(PaintedListView *list, const QModelIndex &index)
    : m_list(list), m_index(index)
{
}

// The guarded pointer turns null when the list is destroyed, and the persistent index turns
// invalid when its row is removed or the model is reset.
bool PaintedRowAccessible::isValid() const { return m_list != nullptr && m_index.isValid(); }

QWindow *PaintedRowAccessible::window() const
{
    return m_list != nullptr && m_list->window() != nullptr ? m_list->window()->windowHandle() : nullptr;
}

QAccessibleInterface *PaintedRowAccessible::parent() const
{
    return m_list != nullptr ? QAccessible::queryAccessibleInterface(m_list) : nullptr;
}

QString PaintedRowAccessible::text(QAccessible::Text t) const
{
    if (!isValid()) {
        return {};
    }
    switch (t) {
    case QAccessible::Name: {
        const QString text = m_index.data(Qt::AccessibleTextRole).toString();
        return text.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : text;
    }
    case QAccessible::Description: {
        const QString description = m_index.data(Qt::AccessibleDescriptionRole).toString();
        const QString notice = m_list->rowNotice(m_index);
        // The notice is read before the description; trimming removes the joining space when the
        // description is empty.
        return notice.isEmpty() ? description : QString(notice + u' ' + description).trimmed();
    }
    default:
        return {};
    }
}

QRect PaintedRowAccessible::rect() const
{
    if (!isValid()) {
        return {};
    }
    const QRect item = m_list->visualRect(m_index);
    return QRect(m_list->viewport()->mapToGlobal(item.topLeft()), item.size());
}

QAccessible::Role PaintedRowAccessible::role() const
{
    // An invalid row still answers ListItem, so isItem() being true does not mean the row exists;
    // callers that go on to use the row test isValid() too.
    return isValid() ? m_list->rowRole(m_index) : QAccessible::ListItem;
}

bool PaintedRowAccessible::isItem() const { return role() == QAccessible::ListItem; }

QAccessible::State PaintedRowAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const QRect item = m_list->visualRect(m_index);
    // A row partly in view counts as visible: in a viewport 300 high, a row from 290 to 330
    // intersects it, while one that starts at 300 does not.
    state.invisible = !item.intersects(m_list->viewport()->rect());
    state.offscreen = state.invisible;
    if (!isItem()) {
        state.readOnly = true;
        return state;
    }
    const Qt::ItemFlags flags = m_index.flags();
    state.focusable = true;
    state.focused = m_list->hasFocus() && m_list->currentIndex() == m_index;
    // Active marks the current row even while the list lacks the focus; focused needs both.
    state.active = m_list->currentIndex() == m_index;
    state.disabled = !flags.testFlag(Qt::ItemIsEnabled);
    if (flags.testFlag(Qt::ItemIsUserCheckable)) {
        state.checkable = true;
        state.checked = m_index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    state.selected = m_list->isRowSelected(m_index);
    // A row shown as selected counts as selectable even under NoSelection, the mode the view's
    // constructor sets.
    state.selectable = state.selected
        || (m_list->selectionMode() != QAbstractItemView::NoSelection && flags.testFlag(Qt::ItemIsSelectable));
    const QList<RowAction> actions = m_list->rowActions(m_index);
    if (actions.contains(RowAction::disclose)) {
        state.expandable = true;
        state.expanded = m_list->isDisclosed(m_index);
        state.collapsed = !state.expanded;
    }
    return state;
}

void *PaintedRowAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast matters because the result is a void pointer: the action interface is the second
    // base class, so its address differs from that of the object itself.
    return type == QAccessible::ActionInterface && isItem() ? static_cast<QAccessibleActionInterface *>(this)
                                                            : nullptr;
}

QStringList PaintedRowAccessible::actionNames() const
{
    if (!isValid() || !isItem()) {
        return {};
    }
    QStringList names;
    for (const RowAction action : m_list->rowActions(m_index)) {
        switch (action) {
        case RowAction::toggle:
            names.append(toggleAction());
            break;
        case RowAction::activate:
            names.append(pressAction());
            break;
        case RowAction::reveal:
            names.append(PaintedListAccessible::revealAction());
            break;
        case RowAction::disclose:
            names.append(m_list->isDisclosed(m_index) ? collapseAction() : expandAction());
            break;
        case RowAction::none:
            break;
        }
    }
    return names;
}

QString PaintedRowAccessible::localizedActionName(const QString &name) const
{
    if (name == PaintedListAccessible::revealAction() && isValid()) {
        return PaintedListView::revealLabel(m_list->revealPath(m_index));
    }
    return QAccessibleActionInterface::localizedActionName(name);
}

QString PaintedRowAccessible::localizedActionDescription(const QString &name) const
{
    if (name == PaintedListAccessible::revealAction() && isValid()) {
        return PaintedListView::revealLabel(m_list->revealPath(m_index));
    }
    if (name == expandAction()) {
        return u"Shows the rows of this group"_s;
    }
    if (name == collapseAction()) {
        return u"Hides the rows of this group"_s;
    }
    return QAccessibleActionInterface::localizedActionDescription(name);
}

RowAction PaintedRowAccessible::actionNamed(const QString &name) const
{
    if (name == toggleAction()) {
        return RowAction::toggle;
    }
    if (name == pressAction()) {
        return RowAction::activate;
    }
    if (name == PaintedListAccessible::revealAction()) {
        return RowAction::reveal;
    }
    if (name == expandAction() || name == collapseAction()) {
        return RowAction::disclose;
    }
    return RowAction::none;
}

void PaintedRowAccessible::doAction(const QString &name)
{
    // The name must be one offered now. Expand and Collapse both map to disclose, so without this
    // test a late Expand on an open row would be passed on as a request to disclose it again.
    if (!isValid() || !actionNames().contains(name)) {
        return;
    }
    // Performing the action may reset the model and invalidate m_index, so nothing reads the row
    // afterwards.
    m_list->perform(actionNamed(name), m_index);
}

QStringList PaintedRowAccessible::keyBindingsForAction(const QString &name) const
{
    // These keys have to agree with PaintedListView::keyPressEvent(), which does the actual
    // handling.
    switch (actionNamed(name)) {
    case RowAction::toggle:
        return {u"Space"_s};
    case RowAction::reveal:
        return {u"Return"_s, u"Menu"_s};
    case RowAction::disclose:
        // Right opens a closed row and Left closes an open one. The list is tested here because
        // this method does not check isValid() first.
        return {m_list != nullptr && m_list->isDisclosed(m_index) ? u"Left"_s : u"Right"_s};
    case RowAction::activate:
        return {u"Return"_s};
    case RowAction::none:
        break;
    }
    return {};
}
