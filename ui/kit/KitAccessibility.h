#pragma once

class QAccessibleInterface;
class QComboBox;
class QDialog;
class QString;
class QWidget;

// What Qt's own accessible interfaces leave out for the kit's windows.
namespace kitaccessibility {

// Puts the kit's accessible interfaces in place of Qt's where they differ:
// the painted lists, the buttons, the named pickers, the modal sheets and
// every scroll area. Once is enough; the application does it before any
// window exists.
void install();

// What `make` gives for `index` when it is one of `count` children, or no
// child. An assistive client asks with a count it read a moment before and
// the window may have changed since (a closing window hides its scroll
// bar): every interface answers such an index with nothing.
template <typename Make>
QAccessibleInterface *childInRange(int index, int count, Make &&make)
{
    return index >= 0 && index < count ? make(index) : nullptr;
}

// Announces `sheet` (a sheet or an alert over a window) as a modal dialog,
// which Qt's interface never reports, with its window title as its name.
void markAsModal(QDialog *sheet);

// Names a picker. On Linux, Qt reads a combo box's name as its current
// choice and leaves the rest to a label beside it; a picker without one
// would go unnamed. With a name, the choice stays its value.
void nameComboBox(QComboBox *box, const QString &name);

// Takes the focus from `widget` without a word to assistive technology.
// Qt reports a control that loses the focus by clearFocus() as focused, as
// if it had just taken it: a reader would read out a control that is going
// away before the one that takes the focus next.
void clearFocusQuietly(QWidget *widget);

} // namespace kitaccessibility
