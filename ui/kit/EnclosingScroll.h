#pragma once

class QAbstractItemView;
class QModelIndex;
class QScrollArea;
class QWidget;

// Lists that are as tall as their rows never scroll themselves: the scroll
// area around them does. Brings the row into view there; false when no
// scroll area encloses the list.
bool scrollEnclosingAreaTo(QAbstractItemView &view, const QModelIndex &index);

// A frameless vertical scroll area around `content` that lets the page
// beneath show through.
QScrollArea *verticalScrollArea(QWidget *content);
