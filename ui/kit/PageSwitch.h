#pragma once

class QStackedLayout;
class QStackedWidget;
class QWidget;

// Shows `page` of `stack`. Qt hides the old page first, and a focus hidden
// with it moves on along the focus chain, out of the screen (to the sidebar),
// before the stack looks for a widget on the new page: a screen reader
// announces that far-away widget, and a page without a Tab stop is handed the
// focus and ringed whole. When the focus is on the old page it goes straight
// to the first Tab stop of the new page, else to the nearest one around the
// stack; when the screen has none to give (its controls are busy), or the
// new page is a busy one (FocusScope::markBusyPage), the focus waits in its
// FocusScope. A focus that the scope holds, lost in this turn
// from a control hidden or disabled, goes to the new page's first Tab stop.
void switchPage(QStackedLayout *stack, QWidget *page);
void switchPage(QStackedWidget *stack, QWidget *page);
