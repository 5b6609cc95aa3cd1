/*
 * Turns a dialog's finished signal into one optional path, without blocking the caller.
 */
#include "ui/panels/FileDialogAnswer.h"

#include "platform/StandardLocations.h"

#include <QFileDialog>

void openForOnePath(QFileDialog *dialog, std::function<void(std::optional<QString>)> done)
{
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList chosen = dialog->selectedFiles();
        // An accepted dialog can still hold no name, so an empty list or empty first entry counts
        // as cancelled.
        if (result != QDialog::Accepted || chosen.isEmpty() || chosen.constFirst().isEmpty()) {
            done(std::nullopt);
            return;
        }
        done(chosen.constFirst());
    });
    dialog->open();
}

void startAtHome(QFileDialog *dialog) { dialog->setDirectory(StandardLocations::homeDirectory()); }
