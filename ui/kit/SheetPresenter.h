#pragma once

class QDialog;
class QKeyEvent;
class QWidget;

// Opens `sheet` (a child dialog of `over`) centred over `over`'s window, and
// keeps it there when the window moves; raised and active, so a window raised
// just before cannot cover it.
void presentSheet(QDialog &sheet, QWidget &over);

// Return and Enter press the focused button of a window (a push or tool
// button, not a checkbox), and only that: in a sheet without a default
// button, where Qt's auto-default would make the first button the default
// of the whole sheet, and in a main window, where Qt gives Return to no
// button at all. For the window's keyPressEvent; true when it pressed one.
bool pressFocusedButton(QWidget &window, QKeyEvent *event);
