/*
 * Supplies the duplicate finder's share of a storage page: its texts, its identifiers and two
 * summary functions, gathered in one description handed to the base class at construction. The
 * class itself adds only an object name and the wording of the set count.
 */
#include "ui/storage/DuplicateFilesView.h"

#include "core/Formatting.h"

using namespace Qt::StringLiterals;

namespace {

StorageTool duplicatesTool()
{
    StorageTool tool;
    // Page, list and removal review each have their own type for naming the tool, so the three
    // values have to change together.
    tool.id = StorageToolId::duplicates;
    tool.list = StorageFileListModel::Tool::duplicates;
    tool.reviewKind = RemovalReviewKind::duplicates;
    tool.title = u"Duplicate Files Finder"_s;
    tool.subtitle =
        u"Compare file contents with SHA-256\u2014not names\u2014and keep at least one copy in every set."_s;
    tool.progressTitle = u"Verifying duplicate contents\u2026"_s;
    tool.progressDetail = u"Only same-size files are hashed. Nothing is changed during the scan."_s;
    tool.firstUseTitle = u"Find exact duplicate files"_s;
    tool.firstUseSymbol = u"square.on.square"_s;
    // The limit is plain text here, not read from the scan, so it must be edited whenever that
    // limit changes.
    tool.firstUseDetail = u"Scan folders you checked in setup. Files smaller than 1 MB are skipped."_s;
    tool.emptyTitle = u"No exact duplicates found"_s;
    tool.emptyPartialTitle = u"No duplicates in readable locations"_s;
    tool.emptyDetail = u"No readable files with identical sizes and SHA-256 content hashes were found "
                       u"in the selected scope."_s;
    tool.riskTitle = u"Identical does not mean unnecessary"_s;
    tool.riskMessage = u"Apps or projects may depend on each copy's location. Confirm that a copy you "
                       u"keep still exists and opens correctly. If anything changed after scanning, "
                       u"scan again."_s;
    tool.removalButtonTitle = u"Move Copies to Trash\u2026"_s;
    tool.resultSpacing = 14;

    // Captures nothing and reads the state object passed in, so each call gives the figures of
    // that moment.
    tool.summaryPrimary = [](const AppViewModel &m) {
        return DuplicateFilesView::countLine(m.duplicateGroups().size());
    };
    // The stated return type makes the joined text a QString even where string concatenation
    // yields a lazy builder.
    tool.summarySecondary = [](const AppViewModel &m) -> QString {
        return u"Up to "_s + fileSize(m.duplicateReclaimableBytes()) + u" reclaimable"_s;
    };
    return tool;
}

} // namespace

DuplicateFilesView::DuplicateFilesView(AppViewModel &viewModel, QWidget *parent)
    : StorageToolPage(viewModel, duplicatesTool(), parent)
{
    setObjectName(u"duplicateFilesView"_s);
}

QString DuplicateFilesView::countLine(qsizetype sets)
{
    // Only 1 takes the singular: 0 gives "0 duplicate sets", 1 gives "1 duplicate set".
    return QString::number(sets) + (sets == 1 ? u" duplicate set"_s : u" duplicate sets"_s);
}
