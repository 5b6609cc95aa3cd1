#pragma once

class QDialog;
class QWidget;

// Opens `sheet` (a child dialog of `over`) centred over `over`'s window, and
// keeps it there when the window moves; raised and active, so a window raised
// just before cannot cover it.
void presentSheet(QDialog &sheet, QWidget &over);
