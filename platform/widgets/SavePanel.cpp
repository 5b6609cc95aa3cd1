/*
 * Asks for a save location and hands the chosen path, or nothing, to a callback: one panel shows a
 * dialog, the other replies from a preset answer.
 */
#include "platform/widgets/SavePanel.h"

#include <QFileDialog>

SavePanel::~SavePanel() = default;

void DialogSavePanel::chooseLocation(QWidget *parent, const SavePanelOptions &options, Done done)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(options.nameFilters);
    dialog->setDefaultSuffix(options.defaultSuffix);
    dialog->selectFile(options.proposedName);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        const QStringList chosen = dialog->selectedFiles();
        // The result is tested as well as the selection, since a cancelled dialog can still have a
        // file selected.
        if (result != QDialog::Accepted || chosen.isEmpty() || chosen.constFirst().isEmpty()) {
            done(std::nullopt);
            return;
        }
        done(chosen.constFirst());
    });
    dialog->open();
}

void ScriptedSavePanel::chooseLocation(QWidget *, const SavePanelOptions &options, Done done)
{
    ++requests;
    lastOptions = options;
    // Runs before chooseLocation() returns, whereas the dialog calls back later.
    done(answer);
}
