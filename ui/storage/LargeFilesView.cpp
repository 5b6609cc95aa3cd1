/*
 * Describes the large-files page as data: a local function fills a StorageTool with ids, texts and
 * two summary callbacks, and the constructor hands it to StorageToolPage. The callbacks read the
 * view model when they are called, so the summary follows the list as it is at that moment.
 */
#include "ui/storage/LargeFilesView.h"

#include "core/Formatting.h"

using namespace Qt::StringLiterals;

namespace {

qint64 totalSize(const QList<StorageFileItem> &files)
{
    qint64 total = 0;
    for (const StorageFileItem &file : files) {
        total += file.size;
    }
    return total;
}

StorageTool largeFilesTool()
{
    StorageTool tool;
    tool.id = StorageToolId::largeFiles;
    tool.list = StorageFileListModel::Tool::largeFiles;
    tool.reviewKind = RemovalReviewKind::largeFiles;
    tool.title = u"Large Files Finder"_s;
    tool.subtitle = u"Find large personal files and review their paths."_s;
    tool.progressTitle = u"Finding large files\u2026"_s;
    tool.progressDetail = u"Packages, hidden items, and symbolic links are skipped."_s;
    tool.firstUseTitle = u"Find files larger than 100 MB"_s;
    tool.firstUseSymbol = u"doc.text.magnifyingglass"_s;
    tool.firstUseDetail = u"Scan folders you checked in setup, or choose one of them to narrow the scan."_s;
    tool.emptyTitle = u"No large files found"_s;
    tool.emptyPartialTitle = u"No large files in readable locations"_s;
    tool.emptyDetail = u"No readable regular files of at least 100 MB were found in the selected scope."_s;
    tool.riskTitle = u"Large files may still be essential"_s;
    tool.riskMessage = u"Review the full paths. Removing personal or synced files can affect projects, "
                       u"apps, and other devices. Trash is not a backup."_s;
    tool.removalButtonTitle = u"Move to Trash\u2026"_s;
    tool.resultSpacing = 10;

    // Both callbacks capture nothing and take the model as an argument, so the StorageTool can be
    // copied and kept without holding a reference. The total is added up again on each call.
    tool.summaryPrimary = [](const AppViewModel &m) {
        return LargeFilesView::countLine(m.largeFiles().size());
    };
    tool.summarySecondary = [](const AppViewModel &m) { return fileSize(totalSize(m.largeFiles())); };
    return tool;
}

} // namespace

LargeFilesView::LargeFilesView(AppViewModel &viewModel, QWidget *parent)
    : StorageToolPage(viewModel, largeFilesTool(), parent)
{
    setObjectName(u"largeFilesView"_s);
}

// The singular is for exactly 1; an empty result reads "0 large files".
QString LargeFilesView::countLine(qsizetype files)
{
    return QString::number(files) + (files == 1 ? u" large file"_s : u" large files"_s);
}
