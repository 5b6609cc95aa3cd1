/*
 * Walks accessible trees depth first, records each interface's child count by its id, and asks
 * every one for children outside its list. The sweep fills the table that the later round of
 * asking reads, so it has to run first. Each answer that returns a child is kept as a fault, and
 * faults add up over all passes.
 */
#include "gallery/AccessibleSweep.h"

#include <QAccessibleInterface>
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <set>

void AccessibleSweep::sweepShownWindows()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        QAccessibleInterface *root = window->isVisible() ? QAccessible::queryAccessibleInterface(window) : nullptr;
        if (root != nullptr) {
            walk(root);
        }
    }
}

void AccessibleSweep::askAgain()
{
    const QHash<QAccessible::Id, int> met = m_counts;
    for (auto it = met.cbegin(); it != met.cend(); ++it) {
        // Gone with its widget: a reader holding it is told so by Qt.
        if (QAccessibleInterface *iface = QAccessible::accessibleInterface(it.key());
            iface != nullptr && iface->isValid()) {
            ask(iface, it.value());
        }
    }
}

void AccessibleSweep::walk(QAccessibleInterface *iface)
{
    const QAccessible::Id id = QAccessible::uniqueId(iface);
    // An id met before ends the walk there, children included, so a loop in the tree cannot
    // recurse forever.
    if (m_counts.contains(id)) {
        return;
    }
    const int count = iface->childCount();
    m_counts.insert(id, count);
    ask(iface, count);
    for (int index = 0; index < count; ++index) {
        if (QAccessibleInterface *child = iface->child(index)) {
            walk(child);
        }
    }
}

void AccessibleSweep::ask(QAccessibleInterface *iface, int countBefore)
{
    const int count = iface->childCount();
    const int past = std::max(countBefore, count);
    // With 5 children when met and 3 now, this asks for -1, 3, 4, 5 and 6; with 3 both times the
    // set folds to -1, 3 and 4.
    const std::set<int> outside{-1, count, count + 1, past, past + 1};
    for (const int index : outside) {
        if (iface->child(index) != nullptr) {
            m_faults.append(QStringLiteral("role %1 \"%2\" of %3 children: child(%4)")
                                .arg(int(iface->role()))
                                .arg(iface->text(QAccessible::Name))
                                .arg(count)
                                .arg(index));
        }
    }
}
