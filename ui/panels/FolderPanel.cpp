/*
 * Asks for a folder in two ways: through a real dialog that answers when it closes, or from a
 * preset field, recording each request.
 */
#include "ui/panels/FolderPanel.h"

#include "ui/panels/FileDialogAnswer.h"

#include <QFileDialog>
#include <QToolButton>

using namespace Qt::StringLiterals;

FolderPanel::~FolderPanel() = default;

void DialogFolderPanel::chooseFolder(QWidget *parent, const FolderPanelOptions &options, Done done)
{
    auto *dialog = new QFileDialog(parent, options.title);
    // The dialog frees itself on closing; this class keeps no pointer to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
    startAtHome(dialog);
    dialog->setLabelText(QFileDialog::Accept, options.prompt);
    // The desktop's own dialog (a portal's, GTK's, KDE's) decides about
    // new folders itself; Qt's fallback dialog can leave them out.
    if (auto *newFolder = dialog->findChild<QToolButton *>(u"newFolderButton"_s)) {
        newFolder->hide();
    }
    openForOnePath(dialog, std::move(done));
}

void ScriptedFolderPanel::chooseFolder(QWidget *, const FolderPanelOptions &options, Done done)
{
    ++requests;
    lastOptions = options;
    if (deferred) {
        m_pending = std::move(done);
        return;
    }
    done(answer);
}

void ScriptedFolderPanel::answerPending()
{
    // The callback is moved out before it runs, so a second call finds nothing, and a callback
    // that asks again can leave a new pending request intact.
    if (Done done = std::exchange(m_pending, {})) {
        done(answer);
    }
}
