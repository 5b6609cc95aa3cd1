/*
 * Opens the folder and save panels as real QFileDialogs and checks how they are set up and what
 * they report. The panels hand back their choice through a callback, so the tests find the dialog
 * among the parent's children and accept or reject it themselves. A cancelled choice arrives as an
 * empty optional, a chosen folder as its path.
 */
#include "platform/StandardLocations.h"
#include "ui/panels/FolderPanel.h"
#include "ui/panels/SavePanel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// An empty folder alone could mean either "cancelled" or "no answer yet"; arrived tells the two
// apart.
struct Answer {
    bool arrived = false;
    std::optional<QString> folder;
};

// Opens the panel and returns its dialog, or null if none appeared. The callback writes through a
// reference, so answer has to outlive the dialog.
QFileDialog *openPanel(DialogFolderPanel &panel, QWidget &parent, Answer &answer)
{
    panel.chooseFolder(&parent, {u"Add a folder to Orvelo scans"_s, u"Add Folder"_s},
                       [&answer](std::optional<QString> folder) {
                           answer.arrived = true;
                           answer.folder = std::move(folder);
                       });
    const auto dialogs = parent.findChildren<QFileDialog *>();
    // An earlier dialog may still be a child of the parent; the newest one comes last.
    return dialogs.isEmpty() ? nullptr : dialogs.last();
}

} // namespace

TEST(FilePanelTest, PicksOneFolderWithoutANewFolderButtonAndReportsCancel)
{
    testsupport::TempHome home;
    QWidget parent;
    parent.show();
    DialogFolderPanel panel;

    Answer cancelled;
    QFileDialog *dialog = openPanel(panel, parent, cancelled);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowTitle(), u"Add a folder to Orvelo scans"_s);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), u"Add Folder"_s);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    // The desktop's own dialog where there is one.
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    auto *newFolder = dialog->findChild<QToolButton *>(u"newFolderButton"_s);
    ASSERT_NE(newFolder, nullptr);
    EXPECT_TRUE(newFolder->isHidden());
    // Opening returns without an answer, which comes when the dialog ends.
    EXPECT_FALSE(cancelled.arrived);
    dialog->reject();
    EXPECT_TRUE(cancelled.arrived);
    EXPECT_FALSE(cancelled.folder.has_value());
    // Lets pending events run before the second dialog is opened.
    QTest::qWait(0);

    Answer chosen;
    dialog = openPanel(panel, parent, chosen);
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(home.path());
    dialog->selectFile(home.path());
    // QFileDialog hides accept(); the dialog's own button calls it the same way.
    static_cast<QDialog *>(dialog)->accept();
    EXPECT_TRUE(chosen.arrived);
    // Comparing the optional with a plain path also fails when it is empty.
    EXPECT_EQ(chosen.folder, home.path());
}

TEST(FilePanelTest, BothPanelsStartAtHomeNeverInTheWorkingFolder)
{
    testsupport::TempHome elsewhere;
    // The working folder belongs to the whole process, so it is remembered here and put back at
    // the end for the tests that follow.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    QWidget parent;
    parent.show();
    const QString home = QDir(StandardLocations::homeDirectory()).absolutePath();

    DialogFolderPanel folders;
    Answer answer;
    QFileDialog *folderDialog = openPanel(folders, parent, answer);
    ASSERT_NE(folderDialog, nullptr);
    EXPECT_EQ(folderDialog->directory().absolutePath(), home);
    folderDialog->reject();

    DialogSavePanel save;
    save.chooseLocation(&parent, {u"report.txt"_s, {u"Plain text (*.txt)"_s}, u"txt"_s},
                        [](std::optional<QString>) {});
    const auto dialogs = parent.findChildren<QFileDialog *>();
    ASSERT_FALSE(dialogs.isEmpty());
    QFileDialog *saveDialog = dialogs.last();
    EXPECT_FALSE(saveDialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(saveDialog->directory().absolutePath(), home);
    // The suggested name is joined to the home folder, not to the current one.
    EXPECT_EQ(saveDialog->selectedFiles(), QStringList{QDir(home).filePath(u"report.txt"_s)});
    saveDialog->reject();
    QDir::setCurrent(before);
}
