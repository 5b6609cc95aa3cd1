#pragma once

class QDialog;

// What Qt's own accessible interfaces leave out for the kit's windows.
namespace kitaccessibility {

// Announces `sheet` (a sheet or an alert over a window) as a modal dialog,
// which Qt's interface never reports, with its window title as its name.
// Only a subclass of QDialog or QMessageBox can be told apart: Qt answers for
// the classes it knows itself.
void markAsModal(QDialog *sheet);

} // namespace kitaccessibility
