#include "ui/shell/SidebarListView.h"

#include "ui/kit/FocusRing.h"
#include "ui/shell/SidebarModel.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace {

SidebarModel::RowKind kindOf(const QModelIndex &index)
{
    return SidebarModel::RowKind(index.data(SidebarModel::KindRole).toInt());
}

// One row: a heading, a destination, or the unnamed gap before the last
// section (a separator).
class SidebarRowInterface final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SidebarRowInterface(SidebarListView *view, int row) : m_view(view), m_row(row) {}

    bool isValid() const override { return m_view && index().isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid() || kind != QAccessible::Name) {
            return {};
        }
        const QVariant accessible = index().data(Qt::AccessibleTextRole);
        return accessible.isValid() ? accessible.toString() : index().data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        const QRect visual = m_view->visualRect(index());
        return QRect(m_view->viewport()->mapToGlobal(visual.topLeft()), visual.size());
    }

    QAccessible::Role role() const override
    {
        switch (isValid() ? kindOf(index()) : SidebarModel::RowKind::gap) {
        case SidebarModel::RowKind::destination:
            return QAccessible::ListItem;
        case SidebarModel::RowKind::header:
            return QAccessible::Heading;
        case SidebarModel::RowKind::gap:
            break;
        }
        return QAccessible::Separator;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QRect shown = m_view->viewport()->rect();
        if (!shown.intersects(m_view->visualRect(index()))) {
            state.invisible = true;
        }
        if (index().flags().testFlag(Qt::ItemIsSelectable)) {
            state.selectable = true;
            state.focusable = true;
            state.selected = m_view->selectionModel()->isSelected(index());
            state.focused = m_view->hasFocus() && m_view->currentIndex() == index();
        } else {
            state.readOnly = true;
        }
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface && role() == QAccessible::ListItem) {
            return static_cast<QAccessibleActionInterface *>(this);
        }
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid() && role() == QAccessible::ListItem) {
            m_view->setCurrentIndex(index());
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QModelIndex index() const { return m_view ? m_view->model()->index(m_row, 0) : QModelIndex(); }

    QPointer<SidebarListView> m_view;
    int m_row;
};

class SidebarListInterface final : public QAccessibleWidget {
public:
    explicit SidebarListInterface(SidebarListView *view) : QAccessibleWidget(view, QAccessible::List) {}

    ~SidebarListInterface() override
    {
        for (const QAccessible::Id id : std::as_const(m_rows)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return view()->model() != nullptr ? view()->model()->rowCount() : 0; }

    QAccessibleInterface *child(int row) const override
    {
        if (row < 0 || row >= childCount()) {
            return nullptr;
        }
        if (const auto found = m_rows.constFind(row); found != m_rows.cend()) {
            return QAccessible::accessibleInterface(*found);
        }
        auto *interface = new SidebarRowInterface(view(), row);
        m_rows.insert(row, QAccessible::registerAccessibleInterface(interface));
        return interface;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child) {
                return it.key();
            }
        }
        return -1;
    }

    QAccessibleInterface *focusChild() const override
    {
        return view()->hasFocus() ? child(view()->currentIndex().row()) : nullptr;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint point = view()->viewport()->mapFromGlobal(QPoint(x, y));
        return child(view()->indexAt(point).row());
    }

private:
    SidebarListView *view() const { return static_cast<SidebarListView *>(widget()); }

    // Rows stay put: the sidebar's model never changes its rows.
    mutable QHash<int, QAccessible::Id> m_rows;
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String(SidebarListView::staticMetaObject.className())) {
        return new SidebarListInterface(static_cast<SidebarListView *>(object));
    }
    return nullptr;
}

} // namespace

SidebarListView::SidebarListView(QWidget *parent) : QListView(parent)
{
    QAccessible::installFactory(&factory);
    // The accent fill and outline of the chosen row show the focus.
    setProperty(focusring::ownIndicatorProperty, true);
}
