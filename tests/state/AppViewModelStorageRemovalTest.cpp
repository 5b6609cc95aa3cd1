/*
 * Drives an AppViewModel through choosing scanned files and moving them to the Trash, then checks
 * the lists, messages, receipts and event log left behind. Both scenes approve folders, write
 * files and finish a scan, so a test starts from published results. A removal sets its message
 * during the perform call and finishes only while events are processed, which is why tests wait
 * for the receipt count before reading results. Event checks after a scene count from the three
 * lines already logged: the launch, the scan's start and its end.
 */
#include "state/AppViewModelStorageFixture.h"
#include "support/TrashFaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace storagetest;

namespace {

const QString keepOneMessage =
    u"Keep at least one copy in every duplicate set. Unselect another copy before choosing this one."_s;
const QString unselectMessage =
    u"Select only copies you recognize. Check that a copy you keep still exists; scan again if anything changed."_s;
const QString keptDetail = u"Not selected for removal \u00B7 verify this copy still exists and is usable"_s;
const QString changedMessage = u"The file changed after the scan. Scan again before moving it."_s;
const QString outsideMessage = u"The file is outside the folder that was scanned."_s;

// Scanned duplicates in folder A: a set of three 3 MiB copies (t1, t2, t3),
// listed first, and a pair of 2 MiB copies (p1, p2).
struct DuplicateScene final {
    // Declared before the model, which is built from it, so the home is destroyed last.
    StorageHome storage;
    std::unique_ptr<AppViewModel> model = storage.makeViewModel();
    QString t1, t2, t3, p1, p2;

    // The checks here are the non-fatal kind because the fatal ones return from the function,
    // which a constructor does not allow. The set of three comes first because it frees 6 MiB
    // against the pair's 2 MiB.
    DuplicateScene()
    {
        storage.approve(*model, u"A"_s);
        t1 = storage.file(u"A/t1.bin"_s, 3 * mebibyte, 1);
        t2 = storage.file(u"A/t2.bin"_s, 3 * mebibyte, 1);
        t3 = storage.file(u"A/t3.bin"_s, 3 * mebibyte, 1);
        p1 = storage.file(u"A/p1.bin"_s, 2 * mebibyte, 2);
        p2 = storage.file(u"A/p2.bin"_s, 2 * mebibyte, 2);
        model->runDuplicateScan();
        EXPECT_TRUE(waitForDuplicateScan(*model)) << "the scan never ended";
        EXPECT_EQ(groupPaths(model->duplicateGroups()), (QList<QStringList>{{t1, t2, t3}, {p1, p2}}));
    }

    StorageFileItem copy(const QString &path) const { return duplicateCopy(*model, path); }
};

// Scanned large files in folder A, largest first.
struct LargeFileScene final {
    StorageHome storage;
    std::unique_ptr<AppViewModel> model = storage.makeViewModel();
    QStringList files;

    // Deals the files out to the folders in turn, each one byte smaller than the one before. A
    // count of 2 gives largeMinimum + 2 and largeMinimum + 1, so the written order is the order
    // the scan must list them in.
    explicit LargeFileScene(int count, const QStringList &folders = {u"A"_s})
    {
        for (const QString &folder : folders) {
            storage.approve(*model, folder);
        }
        for (int i = 0; i < count; ++i) {
            const QString &folder = folders.at(i % folders.size());
            files.append(storage.file(folder + u"/file%1.bin"_s.arg(i), largeMinimum + count - i));
        }
        model->runLargeFileScan();
        EXPECT_TRUE(waitForLargeFileScan(*model)) << "the scan never ended";
        EXPECT_EQ(paths(model->largeFiles()), files);
    }

    StorageFileItem item(int index) const { return model->largeFiles().at(index); }
};

// Processes events until the history holds exactly this many receipts, or gives up after 20
// seconds. Receipts loaded from an earlier run count too.
[[nodiscard]] bool waitForReceipts(const AppViewModel &model, qsizetype count)
{
    return QTest::qWaitFor([&] { return model.receipts().size() == count; }, 20'000);
}

QStringList outcomePaths(const CleanupReceipt &receipt)
{
    QStringList result;
    for (const CleanupOutcome &outcome : receipt.outcomes) {
        result.append(outcome.originalPath);
    }
    return result;
}

QStringList trashed(const StorageHome &storage)
{
    return QDir(storage.fixture.trashFilesPath()).entryList(QDir::Files, QDir::Name);
}

} // namespace

// The steps run in order on one model, so each expected selection builds on the steps before it.
// In the set of three, two copies may be chosen and the third is refused; once t2 is unselected,
// t3 is accepted in its place.
TEST(AppViewModelStorageSelectionTest, EveryDuplicateSetKeepsOneCopy)
{
    DuplicateScene scene;
    AppViewModel &model = *scene.model;
    // The selection and message are what the model holds after the step. An accepted choice leaves
    // the message alone, so the text of an earlier step carries over.
    const struct {
        QString path;
        bool selected;
        QSet<QString> selection;
        QString message;
    } steps[] = {
        {scene.t1, true, {scene.t1}, duplicateFound},                // added, message as it was
        {scene.t2, true, {scene.t1, scene.t2}, duplicateFound},
        {scene.t3, true, {scene.t1, scene.t2}, keepOneMessage},      // the last unselected copy
        {scene.t1, true, {scene.t1, scene.t2}, keepOneMessage},      // already counted: refused again
        {scene.t2, false, {scene.t1}, unselectMessage},
        {scene.t3, true, {scene.t1, scene.t3}, unselectMessage},
        {scene.p1, true, {scene.t1, scene.t3, scene.p1}, unselectMessage},
        {scene.p2, true, {scene.t1, scene.t3, scene.p1}, keepOneMessage}, // a pair: only one ever
        {scene.p2, false, {scene.t1, scene.t3, scene.p1}, unselectMessage}, // not selected, still said
        {scene.p1, false, {scene.t1, scene.t3}, unselectMessage},
        {scene.p2, true, {scene.t1, scene.t3, scene.p2}, unselectMessage},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(QString(QFileInfo(step.path).fileName() + (step.selected ? u" on"_s : u" off"_s)).toStdString());
        model.setDuplicateFile(scene.copy(step.path), step.selected);
        EXPECT_EQ(model.selectedDuplicatePaths(), step.selection);
        EXPECT_EQ(model.duplicateMessage(), step.message);
    }

    // A file in no current set changes nothing at all.
    QSignalSpy changes(&model, &AppViewModel::changed);
    for (const bool selected : {true, false}) {
        model.setDuplicateFile(StorageFileItem{scene.storage.folder(u"A/other.bin"_s), 3 * mebibyte, std::nullopt},
                               selected);
    }
    EXPECT_EQ(changes.count(), 0);
}

TEST(AppViewModelStorageSelectionTest, DuplicateRowsTotalsAndRequest)
{
    DuplicateScene scene;
    AppViewModel &model = *scene.model;
    // Two of the three 3 MiB copies and one of the two 2 MiB copies can go: 6 + 2 = 8 MiB.
    EXPECT_EQ(model.duplicateReclaimableBytes(), 8 * mebibyte);
    EXPECT_TRUE(model.duplicateRemovalReviewItems().isEmpty());
    EXPECT_TRUE(model.duplicateKeptReviewItems().isEmpty());
    EXPECT_EQ(model.selectedDuplicateBytes(), 0);
    model.requestDuplicateRemoval();
    EXPECT_FALSE(model.showsDuplicateConfirmation());

    // Only the set that loses a copy shows what stays.
    model.setDuplicateFile(scene.copy(scene.t2), true);
    EXPECT_EQ(reviewPaths(model.duplicateKeptReviewItems()), (QStringList{scene.t1, scene.t3}));

    // A path that matches no current copy is ignored everywhere.
    model.setSelectedDuplicatePaths({scene.p1, scene.t2, scene.storage.folder(u"A/gone.bin"_s)});
    const QList<RemovalReviewItem> moving = model.duplicateRemovalReviewItems();
    // Rows follow the order of the sets, so t2 comes before p1. Sizes are decimal: 3 MiB is
    // 3,145,728 bytes and reads 3.1 MB, 2 MiB is 2,097,152 bytes and reads 2.1 MB.
    EXPECT_EQ(moving, (QList<RemovalReviewItem>{{scene.t2, u"Selected duplicate copy \u00B7 3.1 MB"_s},
                                                 {scene.p1, u"Selected duplicate copy \u00B7 2.1 MB"_s}}));
    EXPECT_EQ(model.duplicateKeptReviewItems(),
              (QList<RemovalReviewItem>{{scene.t1, keptDetail}, {scene.t3, keptDetail}, {scene.p2, keptDetail}}));
    EXPECT_EQ(model.selectedDuplicateBytes(), 5 * mebibyte);
    EXPECT_EQ(model.duplicateReclaimableBytes(), 8 * mebibyte); // whatever is selected

    model.requestDuplicateRemoval();
    EXPECT_TRUE(model.showsDuplicateConfirmation());
}

TEST(AppViewModelStorageSelectionTest, LargeFileRowsTotalsAndRequest)
{
    LargeFileScene scene(2);
    AppViewModel &model = *scene.model;
    EXPECT_EQ(model.selectedLargeFileBytes(), 0);
    model.requestLargeFileRemoval();
    EXPECT_FALSE(model.showsLargeFileConfirmation());

    model.setLargeFile(scene.item(1), true);
    // A path that is not in the list is taken into the selection here, unlike in setDuplicateFile,
    // but the review rows and the byte total pass over it.
    model.setLargeFile(StorageFileItem{u"/not/listed"_s, largeMinimum, std::nullopt}, true);
    EXPECT_EQ(model.selectedLargeFilePaths(), (QSet<QString>{scene.files.at(1), u"/not/listed"_s}));
    EXPECT_EQ(model.largeFileRemovalReviewItems(),
              (QList<RemovalReviewItem>{{scene.files.at(1), u"Large file \u00B7 104.9 MB"_s}}));
    EXPECT_EQ(model.selectedLargeFileBytes(), largeMinimum + 1);

    model.setLargeFile(scene.item(0), true);
    EXPECT_EQ(reviewPaths(model.largeFileRemovalReviewItems()), scene.files); // list order, largest first
    EXPECT_EQ(model.selectedLargeFileBytes(), 2 * largeMinimum + 3);
    model.setLargeFile(scene.item(1), false);
    EXPECT_EQ(reviewPaths(model.largeFileRemovalReviewItems()), QStringList{scene.files.at(0)});
    EXPECT_TRUE(model.largeFileMessage()); // the scan's line: the large-file choice says nothing
    model.requestLargeFileRemoval();
    EXPECT_TRUE(model.showsLargeFileConfirmation());
}

// Removes all listed files after altering the first few, and follows the result into the list, the
// selection, the receipt, the Trash and the event log.
TEST(AppViewModelStorageRemovalTest, LargeFileRunFoldsItsReceiptBack)
{
    // `changed` files grow by one byte after the scan and are not moved.
    const struct {
        int files;
        int changed;
        QString summary;
        // The kind of run, how it ended, then the moved and the failed count. A mix is partial;
        // failed means that nothing moved.
        QString event;
    } cases[] = {
        {1, 0, u"Moved 1 item to Trash."_s, u"largeFileRemoval completed 1 0"_s},
        {3, 0, u"Moved 3 items to Trash."_s, u"largeFileRemoval completed 3 0"_s},
        {3, 1, u"Moved 2 item(s) to Trash; 1 changed or could not be moved."_s, u"largeFileRemoval partial 2 1"_s},
        {1, 1, u"Moved 0 item(s) to Trash; 1 changed or could not be moved."_s, u"largeFileRemoval failed 0 1"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.summary.toStdString());
        LargeFileScene scene(c.files);
        AppViewModel &model = *scene.model;
        for (int i = 0; i < c.files; ++i) {
            model.setLargeFile(scene.item(i), true);
        }
        // The altered files come first in the list. With 3 files and 1 changed, file0 must stay
        // while file1 and file2 move.
        const QStringList kept = scene.files.mid(0, c.changed);
        for (const QString &path : kept) {
            QFile file(path);
            ASSERT_TRUE(file.resize(file.size() + 1));
        }
        model.setShowsLargeFileConfirmation(true);
        const int readings = *scene.storage.volumeReadings;

        model.performLargeFileRemoval();
        EXPECT_EQ(model.largeFileMessage(), u"Moving selected files to Trash\u2026"_s);
        // The lists stay editable while the files move.
        model.setSelectedLargeFilePaths(QSet<QString>(model.selectedLargeFilePaths()) << u"/chosen/meanwhile"_s);
        ASSERT_TRUE(waitForReceipts(model, 1));

        EXPECT_EQ(model.largeFileMessage(), c.summary);
        EXPECT_EQ(paths(model.largeFiles()), kept);
        EXPECT_EQ(model.selectedLargeFilePaths(), QSet<QString>(kept.cbegin(), kept.cend()) << u"/chosen/meanwhile"_s);
        const CleanupReceipt &receipt = model.receipts().first();
        EXPECT_EQ(outcomePaths(receipt), scene.files);
        for (const CleanupOutcome &outcome : receipt.outcomes) {
            EXPECT_EQ(outcome.message, kept.contains(outcome.originalPath) ? changedMessage : u"Moved to Trash"_s);
        }
        EXPECT_EQ(ReceiptStore(scene.storage.fixture.path(u".local/share"_s)).load(), model.receipts());
        EXPECT_EQ(trashed(scene.storage).size(), c.files - c.changed);
        EXPECT_GT(*scene.storage.volumeReadings, readings);
        // The expected figure grows with the number of readings, so it matches only if the model
        // holds the latest one.
        EXPECT_EQ(model.storage().available, *scene.storage.volumeReadings * 100);
        EXPECT_TRUE(model.showsLargeFileConfirmation()); // the sheet's to clear
        // Skips the launch line and the scan's start and end. The started line carries the number
        // of files handed over, whether or not they move.
        EXPECT_EQ(scene.storage.fixture.eventLines().mid(3),
                  (QStringList{u"largeFileRemoval started %1"_s.arg(c.files), c.event}));
    }
}

// Swaps the Trash's rename for one that collects names as it runs, then compares them with what
// reached the Trash. Both tools are tried, since each starts its run through its own method.
TEST(AppViewModelStorageRemovalTest, EachFileIsNamedInTheJournalBeforeItsRename)
{
    for (const bool duplicates : {false, true}) {
        SCOPED_TRACE(duplicates ? "duplicates" : "large files");
        StorageHome storage;
        AppEnvironment environment = storage.fixture.environment();
        QStringList named;
        TrashLocation trash = environment.trashLocation;
        trash.rename = testsupport::renameNamedInJournal(*environment.removalJournal, named);
        // Has to be replaced before the model is built, since the model takes its services from
        // this environment.
        environment.storageTrashService = StorageTrashService(trash);
        AppViewModel model(environment);
        storage.approve(model, u"A"_s);
        if (duplicates) {
            storage.file(u"A/kept.bin"_s, 2 * mebibyte, 1);
            const QString copy = storage.file(u"A/copy.bin"_s, 2 * mebibyte, 1);
            model.runDuplicateScan();
            ASSERT_TRUE(waitForDuplicateScan(model));
            model.setDuplicateFile(duplicateCopy(model, copy), true);
            model.performDuplicateRemoval();
        } else {
            storage.file(u"A/large.bin"_s, largeMinimum);
            model.runLargeFileScan();
            ASSERT_TRUE(waitForLargeFileScan(model));
            model.setLargeFile(model.largeFiles().first(), true);
            model.performLargeFileRemoval();
        }
        ASSERT_TRUE(waitForReceipts(model, 1));
        EXPECT_EQ(model.receipts().first().succeededCount(), 1);
        EXPECT_EQ(named, trashed(storage));
    }
}

// With two folders, file0 lands in A and file1 in B. Both stay selected when the scope narrows, so
// both reach the run, and the check on each single file is what stops file0.
TEST(AppViewModelStorageRemovalTest, ARunIsConfinedToTheScopeWhenItStarts)
{
    LargeFileScene scene(2, {u"A"_s, u"B"_s});
    AppViewModel &model = *scene.model;
    model.setLargeFile(scene.item(0), true);
    model.setLargeFile(scene.item(1), true);
    // Narrowed to B after the scan: the file in A is outside it now.
    model.setLargeFileFolder(scene.storage.folder(u"B"_s));
    // The scope is fixed during this call; widening it afterwards must not let file0 through.
    model.performLargeFileRemoval();
    model.setLargeFileFolder(std::nullopt); // too late to widen the run
    ASSERT_TRUE(waitForReceipts(model, 1));

    const CleanupReceipt &receipt = model.receipts().first();
    ASSERT_EQ(receipt.outcomes.size(), 2);
    EXPECT_EQ(receipt.outcomes.at(0).message, outsideMessage);
    EXPECT_TRUE(receipt.outcomes.at(1).succeeded);
    EXPECT_EQ(paths(model.largeFiles()), QStringList{scene.files.at(0)});
    EXPECT_EQ(model.largeFileMessage(), u"Moved 1 item(s) to Trash; 1 changed or could not be moved."_s);
}

// Moved copies leave their set, and a set left with one copy leaves the list. A copy that could
// not be moved keeps its place and stays selected.
TEST(AppViewModelStorageRemovalTest, DuplicateRunDropsMovedCopiesAndLoneSets)
{
    struct Case {
        QStringList chosen;
        QStringList vanished; // removed before the run: they fail
        QList<QStringList> groups;
        QString summary;
        QString event;
    };
    // A function and not a plain table, because the paths exist only once the scene of that round
    // has been built.
    const auto cases = [](const DuplicateScene &s) {
        return QList<Case>{
            {{s.t1}, {}, {{s.t2, s.t3}, {s.p1, s.p2}}, u"Moved 1 item to Trash."_s, u"completed 1 0"_s},
            {{s.t1, s.t3}, {}, {{s.p1, s.p2}}, u"Moved 2 items to Trash."_s, u"completed 2 0"_s},
            {{s.p2, s.t2}, {}, {{s.t1, s.t3}}, u"Moved 2 items to Trash."_s, u"completed 2 0"_s},
            {{s.t1, s.p1},
             {s.p1},
             {{s.t2, s.t3}, {s.p1, s.p2}},
             u"Moved 1 item(s) to Trash; 1 changed or could not be moved."_s,
             u"partial 1 1"_s},
        };
    };
    // The bound is the number of cases above and must change with them.
    for (qsizetype index = 0; index < 4; ++index) {
        DuplicateScene scene;
        AppViewModel &model = *scene.model;
        const Case c = cases(scene).at(index);
        SCOPED_TRACE(c.summary.toStdString() + " " + std::to_string(index));
        for (const QString &path : c.chosen) {
            model.setDuplicateFile(scene.copy(path), true);
        }
        // Removed only after the choice, so the model still lists and selects the file when the
        // run starts. In the last case p1 is gone: t1 moves, p1 fails, and the pair stays listed.
        for (const QString &path : c.vanished) {
            ASSERT_TRUE(QFile::remove(path));
        }

        model.performDuplicateRemoval();
        EXPECT_EQ(model.duplicateMessage(), u"Moving selected copies to Trash\u2026"_s);
        ASSERT_TRUE(waitForReceipts(model, 1));

        EXPECT_EQ(groupPaths(model.duplicateGroups()), c.groups);
        // Sets stay as they were in the list, with their own key.
        for (const DuplicateFileGroup &group : model.duplicateGroups()) {
            // The key begins with the file size and a colon, so 3145728: for the 3 MiB set.
            EXPECT_TRUE(group.checksum.startsWith(QString::number(group.fileSize()) + u':'));
        }
        EXPECT_EQ(model.selectedDuplicatePaths(), QSet<QString>(c.vanished.cbegin(), c.vanished.cend()));
        EXPECT_EQ(model.duplicateMessage(), c.summary);
        // Sets in list order, copies in set order.
        QStringList handed = c.chosen;
        // Sorts by position in the scene's list. The case that chooses p2 and then t2 is expected
        // as t2, p2.
        std::sort(handed.begin(), handed.end(), [&](const QString &a, const QString &b) {
            const QStringList order{scene.t1, scene.t2, scene.t3, scene.p1, scene.p2};
            return order.indexOf(a) < order.indexOf(b);
        });
        EXPECT_EQ(outcomePaths(model.receipts().first()), handed);
        EXPECT_EQ(scene.storage.fixture.eventLines().mid(3),
                  (QStringList{u"duplicateRemoval started %1"_s.arg(c.chosen.size()),
                               u"duplicateRemoval "_s + c.event}));
    }
}

// One set with no copy left to keep refuses the whole run: t1 would be a valid choice on its own,
// yet it stays where it is too.
TEST(AppViewModelStorageRemovalTest, EveryCopyOfASetChosenIsRefusedBeforeAnythingMoves)
{
    DuplicateScene scene;
    AppViewModel &model = *scene.model;
    // Set around the rule, as a stale selection could be.
    const QSet<QString> chosen{scene.t1, scene.p1, scene.p2};
    model.setSelectedDuplicatePaths(chosen);
    model.performDuplicateRemoval();
    EXPECT_EQ(model.duplicateMessage(), u"At least one copy must remain in every duplicate set."_s);
    EXPECT_EQ(model.selectedDuplicatePaths(), chosen);
    // Gives a run that had started after all a chance to show itself before the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.receipts().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(scene.t1));
    EXPECT_EQ(scene.storage.fixture.eventLines().size(), 3); // launch and the scan only
}

// An empty selection and one that matches no result are treated alike: no new message, no receipt
// and no event line.
TEST(AppViewModelStorageRemovalTest, NothingChosenStartsNothing)
{
    DuplicateScene scene;
    AppViewModel &model = *scene.model;
    model.setLargeFileMessage(u"as it was"_s);
    for (const QSet<QString> &selection : {QSet<QString>{}, QSet<QString>{u"/not/a/result"_s}}) {
        model.setSelectedLargeFilePaths(selection);
        model.setSelectedDuplicatePaths(selection);
        model.performLargeFileRemoval();
        model.performDuplicateRemoval();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(model.largeFileMessage(), u"as it was"_s);
    EXPECT_EQ(model.duplicateMessage(), duplicateFound);
    EXPECT_TRUE(model.receipts().isEmpty());
    EXPECT_EQ(scene.storage.fixture.eventLines().size(), 3);
}

// Covers three receipts in one history: one stored before the model exists, one from a run in
// which nothing moved, and one from a run that moved a copy. The newest comes first, in the model
// and on disk.
TEST(AppViewModelStorageRemovalTest, EveryRunAddsOneReceiptAtTheFrontOfTheHistory)
{
    StorageHome storage;
    const QString support = storage.fixture.path(u".local/share"_s);
    const CleanupReceipt earlier{QUuid::createUuid(), Date::fromSecondsSinceReferenceDate(1), {}};
    // Stored before the model is built, so that it is loaded at the start and counts in the waits
    // below.
    ReceiptStore(support).add(earlier);
    const auto model = storage.makeViewModel();
    storage.approve(*model, u"A"_s);
    const QString big = storage.file(u"A/big.bin"_s, largeMinimum);
    const QString a = storage.file(u"A/a.bin"_s, 2 * mebibyte, 1);
    storage.file(u"A/b.bin"_s, 2 * mebibyte, 1);
    model->runLargeFileScan();
    model->runDuplicateScan();
    ASSERT_TRUE(waitForLargeFileScan(*model));
    ASSERT_TRUE(waitForDuplicateScan(*model));

    // Nothing moves in the first run; it is still kept.
    model->setLargeFile(model->largeFiles().first(), true);
    // The file is gone before the run starts, so its move has to fail; the entry and its selection
    // stay.
    ASSERT_TRUE(QFile::remove(big));
    model->performLargeFileRemoval();
    ASSERT_TRUE(waitForReceipts(*model, 2));
    EXPECT_EQ(model->largeFileMessage(), u"Moved 0 item(s) to Trash; 1 changed or could not be moved."_s);
    EXPECT_EQ(paths(model->largeFiles()), QStringList{big});
    EXPECT_EQ(model->selectedLargeFilePaths(), QSet<QString>{big});

    model->setDuplicateFile(duplicateCopy(*model, a), true);
    model->performDuplicateRemoval();
    ASSERT_TRUE(waitForReceipts(*model, 3));
    EXPECT_TRUE(model->duplicateGroups().isEmpty()); // the lone copy is no longer listed
    EXPECT_EQ(model->duplicateMessage(), u"Moved 1 item to Trash."_s);

    const QList<CleanupReceipt> &history = model->receipts();
    EXPECT_EQ(outcomePaths(history.at(0)), QStringList{a});
    EXPECT_EQ(outcomePaths(history.at(1)), QStringList{big});
    EXPECT_EQ(history.at(2), earlier);
    EXPECT_EQ(ReceiptStore(support).load(), history);
    // The duplicate tool's summary never lands in the large-file line.
    EXPECT_EQ(model->largeFileMessage(), u"Moved 0 item(s) to Trash; 1 changed or could not be moved."_s);
}
