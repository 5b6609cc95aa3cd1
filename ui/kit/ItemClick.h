#pragma once

#include <QPersistentModelIndex>

class QMouseEvent;

// A click on one part of an item, for lists that take the mouse themselves
// (no current item, no row selection): a left press and a left release on the
// same part of the same item. Other buttons are left to the parent.
class ItemClick final {
public:
    // Remembers where a left press landed; `part` is the list's own name for it.
    void press(QMouseEvent *event, const QModelIndex &index, int part);
    // True when a left release ends a click on the part that was pressed.
    bool release(QMouseEvent *event, const QModelIndex &index, int part);

    // The item and part under a left press that has not been released yet.
    const QPersistentModelIndex &pressedIndex() const { return m_index; }
    int pressedPart() const { return m_part; }

private:
    QPersistentModelIndex m_index;
    int m_part = 0;
};
