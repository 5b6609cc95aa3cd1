#include "ui/storage/LargeFilesView.h"

#include "core/Formatting.h"

using namespace Qt::StringLiterals;

namespace {

using Member = AppViewModel::Member;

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
    tool.list = StorageFileListModel::Tool::largeFiles;
    tool.reviewKind = RemovalReviewKind::largeFiles;
    tool.readMembers = {Member::approvedFolders,        Member::largeFileFolder,
                        Member::largeFiles,             Member::largeFileIssues,
                        Member::largeFileLastScanDate,  Member::isScanningLargeFiles,
                        Member::selectedLargeFilePaths, Member::showsLargeFileConfirmation,
                        Member::largeFileMessage};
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

    tool.isScanning = [](const AppViewModel &m) { return m.isScanningLargeFiles(); };
    tool.lastScanDate = [](const AppViewModel &m) { return m.largeFileLastScanDate(); };
    tool.hasResults = [](const AppViewModel &m) { return !m.largeFiles().isEmpty(); };
    tool.issues = [](const AppViewModel &m) { return m.largeFileIssues(); };
    tool.message = [](const AppViewModel &m) { return m.largeFileMessage(); };
    tool.folder = [](const AppViewModel &m) { return m.largeFileFolder(); };
    tool.setFolder = [](AppViewModel &m, std::optional<QString> folder) {
        m.setLargeFileFolder(std::move(folder));
    };
    tool.scopeDescription = [](const AppViewModel &m) { return m.largeFileScopeDescription(); };
    tool.roots = [](const AppViewModel &m) { return m.largeFileRoots(); };
    tool.selectedCount = [](const AppViewModel &m) { return m.selectedLargeFilePaths().size(); };
    tool.selectedBytes = [](const AppViewModel &m) { return m.selectedLargeFileBytes(); };
    tool.summaryPrimary = [](const AppViewModel &m) {
        return LargeFilesView::countLine(m.largeFiles().size());
    };
    tool.summarySecondary = [](const AppViewModel &m) { return fileSize(totalSize(m.largeFiles())); };
    tool.showsConfirmation = [](const AppViewModel &m) { return m.showsLargeFileConfirmation(); };
    tool.setShowsConfirmation = [](AppViewModel &m, bool shows) {
        m.setShowsLargeFileConfirmation(shows);
    };
    tool.reviewItems = [](const AppViewModel &m) { return m.largeFileRemovalReviewItems(); };
    tool.keptItems = [](const AppViewModel &) { return QList<RemovalReviewItem>(); };
    tool.runScan = [](AppViewModel &m) { m.runLargeFileScan(); };
    tool.requestRemoval = [](AppViewModel &m) { m.requestLargeFileRemoval(); };
    tool.performRemoval = [](AppViewModel &m) { m.performLargeFileRemoval(); };
    return tool;
}

} // namespace

LargeFilesView::LargeFilesView(AppViewModel &viewModel, QWidget *parent)
    : StorageToolPage(viewModel, largeFilesTool(), parent)
{
    setObjectName(u"largeFilesView"_s);
}

QString LargeFilesView::countLine(qsizetype files)
{
    return QString::number(files) + (files == 1 ? u" large file"_s : u" large files"_s);
}
