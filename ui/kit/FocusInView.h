#pragma once

#include <Qt>

class QWidget;

// The focused control always shows: whenever the keyboard or the code moves
// the focus, every scroll area around the control (and the list whose
// header holds it) scrolls until the control and its ring show. Qt does so
// only for Tab from a control already inside the same scroll area, so the
// first Tab into a page, or a focus given by the code, could land out of
// sight. A click's focus is where the user looks and moves nothing; nor does
// a window given back its focus, which shows what it showed.
//
// It stays in view while the page changes around it: a control (or a list's
// current row) that showed before a change of layout moved it, resized or
// re-sorted it shows after. When the page scrolls it out of sight (Page
// Down, the wheel), the focus follows into the view: to the first control
// that shows there, else to the page itself, never left on a control that
// a key would press unseen.
namespace focusinview {

// `widget` has just been given the focus for `reason`: shows it unless a
// click or a window's activation gave it, and keeps it in view from then on
// while it holds the focus of its window. The application's focus follower
// (focusring::install) calls it for every focus.
void followFocus(QWidget *widget, Qt::FocusReason reason);

// Scrolls every list header and scroll area around `widget` until it
// shows, with room for the focus ring; an item view shows its current row.
void show(QWidget *widget);

} // namespace focusinview
