#pragma once

class QDialog;
class QKeyEvent;
class QWidget;

// Opens `sheet` (a child dialog of `over`) centred over `over`'s window, and
// keeps it there when the window moves; raised and active, so a window raised
// just before cannot cover it.
void presentSheet(QDialog &sheet, QWidget &over);

// Return and Enter press the focused button of a sheet without a default
// button (a push or tool button, not a checkbox), and only that: Qt's
// auto-default would make the first button the default of the whole sheet.
// For the sheet's keyPressEvent; true when it pressed one.
bool pressFocusedButton(QDialog &sheet, QKeyEvent *event);
