#pragma once

class QAbstractItemView;
class QModelIndex;

// Lists that are as tall as their rows never scroll themselves: the scroll
// area around them does. Brings the row into view there; false when no
// scroll area encloses the list.
bool scrollEnclosingAreaTo(QAbstractItemView &view, const QModelIndex &index);
