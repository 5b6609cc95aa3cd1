#pragma once

#include <QAccessible>
#include <QHash>
#include <QStringList>

// Asks every accessible interface of the windows for the children just
// outside its list (child(-1), child(childCount()) and the one after), as
// an assistive client does with a count it read before the window changed.
// Each must answer with no child; one that crashes ends the run.
class AccessibleSweep final {
public:
    // Walks the accessible tree of every window that shows and asks each
    // interface in it.
    void sweepShownWindows();
    // Asks every interface met so far that still stands, with the count it
    // has now and the one it had when met.
    void askAgain();

    // "role <role> "<name>" of <count> children: child(<index>)" for each
    // interface that answered with a child.
    const QStringList &faults() const { return m_faults; }
    int interfacesMet() const { return int(m_counts.size()); }

private:
    void walk(QAccessibleInterface *iface);
    void ask(QAccessibleInterface *iface, int countBefore);

    // The child count of each interface when it was met.
    QHash<QAccessible::Id, int> m_counts;
    QStringList m_faults;
};
