#pragma once

class QAbstractItemView;
class QModelIndex;
class QScrollArea;
class QWidget;

// Sets up a list that is as tall as its rows and lies on what holds it: no
// frame, no scroll bars, no selection, no background of its own.
void setUpEmbeddedList(QAbstractItemView &view);

// Lists that are as tall as their rows never scroll themselves: the scroll
// area around them does. Brings the row into view there; false when no
// scroll area encloses the list.
bool scrollEnclosingAreaTo(QAbstractItemView &view, const QModelIndex &index);

// A frameless vertical scroll area around `content` that lets the page
// beneath show through.
QScrollArea *verticalScrollArea(QWidget *content);
