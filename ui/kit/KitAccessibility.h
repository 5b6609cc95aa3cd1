#pragma once

class QComboBox;
class QDialog;
class QString;

// What Qt's own accessible interfaces leave out for the kit's windows.
namespace kitaccessibility {

// Announces `sheet` (a sheet or an alert over a window) as a modal dialog,
// which Qt's interface never reports, with its window title as its name.
void markAsModal(QDialog *sheet);

// Names a picker. On Linux, Qt reads a combo box's name as its current
// choice and leaves the rest to a label beside it; a picker without one
// would go unnamed. With a name, the choice stays its value.
void nameComboBox(QComboBox *box, const QString &name);

} // namespace kitaccessibility
