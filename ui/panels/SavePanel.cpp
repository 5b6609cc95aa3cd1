/*
 * Asks for a save location through a file dialog, or records the request and answers at once from
 * a preset field.
 */
#include "ui/panels/SavePanel.h"

#include "ui/panels/FileDialogAnswer.h"

#include <QDir>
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
    startAtHome(dialog);
    // Comes after startAtHome(), because the proposed name is joined to the dialog's current
    // directory; the other order would use the earlier one.
    dialog->selectFile(QDir(dialog->directory()).filePath(options.proposedName));
    openForOnePath(dialog, std::move(done));
}

void ScriptedSavePanel::chooseLocation(QWidget *, const SavePanelOptions &options, Done done)
{
    ++requests;
    lastOptions = options;
    done(answer);
}
