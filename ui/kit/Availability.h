#pragma once

class QWidget;

// Makes `control` unavailable while the program works (Refresh while a
// refresh runs), or available again. Qt moves the focus off a control it
// disables, to whatever comes next: a reader announces that control out of
// nowhere, and the next key presses it. A control that holds the focus (of
// its window, active or not) keeps it here: it shows and is announced as
// unavailable, ignores presses and keys, and Tab goes on from it as usual;
// its window, activated meanwhile, gives it the focus at once.
// Any other control is simply disabled.
void setAvailable(QWidget *control, bool available);

// Whether `control` is unavailable and kept the focus it held then.
bool keepsFocusUnavailable(const QWidget *control);
