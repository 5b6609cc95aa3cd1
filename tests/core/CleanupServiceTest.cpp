/*
 * Runs the cleanup service against a temporary home and Trash and checks the receipt and the disk
 * after each removal. A test lays out files, wraps their paths in findings, passes them to
 * moveToTrash and compares the outcomes, which come back in the order of the findings. Some tests
 * also replace the clock, the rename or the mount table through the service's fields, or listen
 * through a watch that is called around each move. The refusal cases check that the item is still
 * where it was, as a right message alone would not prove that nothing moved.
 */
#include "core/CleanupSafetyError.h"
#include "core/CleanupService.h"
#include "support/HeardRemoval.h"
#include "support/TestSupport.h"
#include "support/TrashFaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <ostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testsupport::makeTree;

namespace {

const auto movedMessage = u"Moved to Trash"_s;
const auto symbolicLinkMessage = u"Skipped a symbolic link for safety."_s;
// A finding gone since the scan: the system's own words.
const auto noSuchItem = u"No such file or directory"_s;
// The expected sentence holds the full path between curly quotes, then the system's reason, so a
// test must pass the path as the service reports it, not as the finding gave it.
QString missingMessage(const QString &path)
{
    return u"\u201C%1\u201D could not be read: "_s.arg(path) + noSuchItem;
}
const auto unsupportedMessage = u"The file type is not approved for this cleanup category."_s;
const auto outsideMessage = u"The item is outside Orvelo\u2019s approved cleanup locations."_s;

// Gives each test a fresh temporary root with the home and the data folder side by side. The Trash
// is therefore outside the home being cleaned, and a test can add an Outside folder next to both.
class CleanupServiceTest : public ::testing::Test {
protected:
    // Points each location the service is given here into the temporary root, so tests move files
    // to a Trash they can inspect. The fixed clock is a default that a test may replace before it
    // calls moveToTrash.
    CleanupServiceTest()
    {
        QDir().mkpath(home());
        QDir().mkpath(dataHome());
        m_service.homeDirectory = home();
        m_service.downloadsDirectory = home() + u"/Downloads"_s;
        m_service.trashLocation = TrashLocation{dataHome(), {}};
        m_service.now = [] { return Date{1000}; };
    }

    QString home() const { return m_root.filePath(u"home"_s); }
    QString dataHome() const { return m_root.filePath(u"data"_s); }
    QString inHome(const QString &relative) const { return home() + u'/' + relative; }
    QString trashFiles() const { return dataHome() + u"/Trash/files"_s; }

    // Builds a finding without looking at the disk. The size is whatever the caller claims, 7 by
    // default, which lets a test tell a size copied from the finding from one measured on the
    // file.
    static CleanupFinding finding(CleanupCategory category, const QString &path, qint64 size = 7)
    {
        return CleanupFinding{QUuid::createUuid(), category, QFileInfo(path).fileName(), path, size,
                              std::nullopt, u"reason"_s, FindingRecommendation::recommended, 1};
    }

    // Uses lstat so that a symbolic link counts as an entry of its own. A check that followed
    // links would report the target instead, and would call a dangling link missing.
    static bool exists(const QString &path)
    {
        struct ::stat values {};
        return ::lstat(QFile::encodeName(path).constData(), &values) == 0;
    }

    // Gives an empty array both for an empty file and for one that cannot be opened, so tests
    // compare against text that is not empty.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    testsupport::TempHome m_root;
    CleanupService m_service;
};

} // namespace

TEST_F(CleanupServiceTest, ValidationDecidesEachFindingInOrder)
{
    // The tree holds the items to be moved and also near misses, such as LogsOld next to Logs and
    // secret.log one level above it. They exist on disk so that their refusal cannot be put down
    // to a missing file.
    makeTree(home(), {
        {u"Library/Logs/App/old.log"_s, 10},
        {u"Library/Logs/DiagnosticReports/inner.log"_s, 10},
        {u"Library/Logs/DiagnosticReports/a.crash"_s, 10},
        {u"Library/Developer/Xcode/DerivedData/App-abc/f"_s, 10},
        {u"Library/Developer/Xcode/DerivedData/loose"_s, 10},
        {u"Downloads/Setup.DMG"_s, 10},
        {u"Downloads/tool.deb"_s, 10},
        {u"Downloads/tool.RPM"_s, 10},
        {u"Downloads/Tool.AppImage"_s, 10},
        {u"Downloads/app.flatpak"_s, 10},
        {u"Downloads/app.flatpakref"_s, 10},
        {u"Downloads/tool.snap"_s, 10},
        {u"Downloads/debian.iso"_s, 10},
        {u"Downloads/tool.deb.part"_s, 10},
        {u"Downloads/notes.txt"_s, 10},
        {u"Downloads/sub/deep.zip"_s, 10},
        {u"Elsewhere/a.zip"_s, 10},
        {u"Library/LogsOld/a.log"_s, 10},
        {u"Library/secret.log"_s, 10},
        {u"Library/Logs/file.log"_s, 10},
        {u"Library/Logs/folder.log/x"_s, 10},
        {u"Library/Logs/link.log"_s, 0, {}, false, u"/etc/hostname"_s},
    });
    // The pipe has an approved name and place, so only its file type can get it refused.
    ASSERT_EQ(::mkfifo(QFile::encodeName(inHome(u"Library/Logs/pipe.log"_s)).constData(), 0600), 0);

    struct Case {
        CleanupCategory category;
        QString relative;
        QString expectedMessage;
    };
    // All the cases go through one call and share one tree, so a path that is expected to move may
    // appear only once. A refused path can be used again: file.log is outside for
    // diagnosticReports and of the wrong type for downloadedInstallers. That second case also
    // fixes the order of the checks for installers, since the file is outside Downloads too and
    // yet the type is what gets reported. Elsewhere/a.zip has an approved type and so gets as far
    // as the location check.
    const Case cases[] = {
        {CleanupCategory::applicationLogs, u"Library/Logs/App/old.log"_s, movedMessage},
        {CleanupCategory::applicationLogs, u"Library/Logs/DiagnosticReports/inner.log"_s, movedMessage},
        {CleanupCategory::diagnosticReports, u"Library/Logs/DiagnosticReports/a.crash"_s, movedMessage},
        {CleanupCategory::developerCaches, u"Library/Developer/Xcode/DerivedData/App-abc"_s, movedMessage},
        {CleanupCategory::downloadedInstallers, u"Downloads/Setup.DMG"_s, movedMessage},
        {CleanupCategory::downloadedInstallers, u"Downloads/sub/deep.zip"_s, movedMessage},
        {CleanupCategory::downloadedInstallers, u"Downloads/tool.deb"_s, movedMessage},
        {CleanupCategory::downloadedInstallers, u"Downloads/tool.RPM"_s, movedMessage},
        {CleanupCategory::downloadedInstallers, u"Downloads/Tool.AppImage"_s, movedMessage},
        {CleanupCategory::downloadedInstallers, u"Downloads/app.flatpak"_s, movedMessage},
        {CleanupCategory::downloadedInstallers, u"Downloads/app.flatpakref"_s, movedMessage},
        {CleanupCategory::downloadedInstallers, u"Downloads/tool.snap"_s, movedMessage},
        {CleanupCategory::downloadedInstallers, u"Downloads/debian.iso"_s, movedMessage},
        {CleanupCategory::downloadedInstallers, u"Downloads/tool.deb.part"_s, unsupportedMessage},
        {CleanupCategory::applicationLogs, u"Library/Logs"_s, outsideMessage},
        {CleanupCategory::developerCaches, u"Library/Developer/Xcode/DerivedData"_s, outsideMessage},
        {CleanupCategory::diagnosticReports, u"Library/Logs/file.log"_s, outsideMessage},
        {CleanupCategory::applicationLogs, u"Library/LogsOld/a.log"_s, outsideMessage},
        {CleanupCategory::applicationLogs, u"Library/Logs/../secret.log"_s, outsideMessage},
        {CleanupCategory::downloadedInstallers, u"Elsewhere/a.zip"_s, outsideMessage},
        {CleanupCategory::downloadedInstallers, u"Downloads/notes.txt"_s, unsupportedMessage},
        {CleanupCategory::downloadedInstallers, u"Library/Logs/file.log"_s, unsupportedMessage},
        {CleanupCategory::applicationLogs, u"Library/Logs/pipe.log"_s, unsupportedMessage},
        {CleanupCategory::applicationLogs, u"Library/Logs/folder.log"_s, unsupportedMessage},
        {CleanupCategory::developerCaches, u"Library/Developer/Xcode/DerivedData/loose"_s,
         unsupportedMessage},
        {CleanupCategory::applicationLogs, u"Library/Logs/link.log"_s, symbolicLinkMessage},
        {CleanupCategory::applicationLogs, u"Library/Logs/gone.log"_s,
         missingMessage(inHome(u"Library/Logs/gone.log"_s))},
    };
    QList<CleanupFinding> findings;
    for (const Case &c : cases) {
        findings.append(finding(c.category, inHome(c.relative)));
    }
    const CleanupReceipt receipt = m_service.moveToTrash(findings);

    // Must stop the test on a mismatch, because the loop below uses one index for the outcomes,
    // the cases and the findings.
    ASSERT_EQ(receipt.outcomes.size(), std::size(cases));
    for (qsizetype i = 0; i < receipt.outcomes.size(); ++i) {
        const Case &c = cases[i];
        const CleanupOutcome &outcome = receipt.outcomes[i];
        SCOPED_TRACE(c.relative.toStdString());
        EXPECT_EQ(outcome.message, c.expectedMessage);
        // Success is derived from the expected message, so the table needs no separate column for
        // it.
        EXPECT_EQ(outcome.succeeded, c.expectedMessage == movedMessage);
        // The path is compared as the finding gave it, so the case with
        // "Library/Logs/../secret.log" must come back with its dots intact.
        EXPECT_EQ(outcome.originalPath, inHome(c.relative));
        EXPECT_EQ(outcome.displayName, findings[i].displayName);
        EXPECT_EQ(outcome.size, 7);
        if (outcome.succeeded) {
            ASSERT_TRUE(outcome.trashedPath.has_value());
            EXPECT_TRUE(outcome.trashedPath->startsWith(trashFiles() + u'/'));
            EXPECT_TRUE(exists(*outcome.trashedPath));
            EXPECT_FALSE(exists(inHome(c.relative)));
        } else {
            EXPECT_FALSE(outcome.trashedPath.has_value());
            // Nothing refused is touched.
            EXPECT_EQ(exists(inHome(c.relative)), !c.expectedMessage.endsWith(noSuchItem));
        }
    }
    // Four log, report and cache items and nine installers are expected to move. The bytes are the
    // 7 claimed by each finding, 91 in all, although the files were laid out with a size of 10.
    EXPECT_EQ(receipt.succeededCount(), 13);
    EXPECT_EQ(receipt.reclaimedBytes(), 13 * 7);
    // The refused link.log leads here, so the target must have survived as well as the link.
    EXPECT_TRUE(exists(u"/etc/hostname"_s));
}

TEST_F(CleanupServiceTest, SocketsAreRefusedAsUnapprovedTypes)
{
    // The file is there for the sake of its folder: bind creates the socket's entry but not the
    // folders above it.
    makeTree(home(), {{u"Library/Logs/keep.txt"_s, 1}});
    const QString socketPath = inHome(u"Library/Logs/s.log"_s);
    const QByteArray encoded = QFile::encodeName(socketPath);
    struct sockaddr_un address {};
    // A path that just fills the array is skipped too, as that leaves no room for the closing
    // zero. For shorter paths the zero comes from the initialized structure, since the copy below
    // leaves it out.
    if (encoded.size() >= qsizetype(sizeof address.sun_path)) {
        GTEST_SKIP() << "temporary path too long for a socket";
    }
    address.sun_family = AF_UNIX;
    std::copy(encoded.begin(), encoded.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Binding is what puts the socket on the disk; no listener or connection is needed for the
    // type check.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const struct sockaddr *>(&address), sizeof address), 0);

    const CleanupReceipt receipt =
        m_service.moveToTrash({finding(CleanupCategory::applicationLogs, socketPath)});
    ::close(fd);
    ASSERT_EQ(receipt.outcomes.size(), 1);
    EXPECT_EQ(receipt.outcomes[0].message, unsupportedMessage);
    EXPECT_TRUE(exists(socketPath));
}

TEST_F(CleanupServiceTest, AttributeReadFailuresCarryThePlatformsDescription)
{
    makeTree(home(), {{u"Library/Logs/file.log"_s, 10}});
    // A file where a folder should be: the read fails, but not as missing.
    const CleanupReceipt receipt = m_service.moveToTrash(
        {finding(CleanupCategory::applicationLogs, inHome(u"Library/Logs/file.log/inner.log"_s))});
    ASSERT_EQ(receipt.outcomes.size(), 1);
    EXPECT_FALSE(receipt.outcomes[0].succeeded);
    // The path runs through file.log as if it were a folder, which the system reports as ENOTDIR.
    // The description is built from that code and the same path, so the test does not depend on
    // the system's wording.
    EXPECT_EQ(receipt.outcomes[0].message,
              PlatformError::fromErrno(ENOTDIR, inHome(u"Library/Logs/file.log/inner.log"_s)).description);
}

TEST_F(CleanupServiceTest, OutcomesFollowTheFindingsAndTheReceiptComesAfterTheLast)
{
    makeTree(home(), {{u"Library/Logs/a.log"_s, 1}, {u"Downloads/b.zip"_s, 2}, {u"Library/Logs/c.log"_s, 3}});
    // The claimed sizes differ from those in the tree, and the middle finding is a download filed
    // under applicationLogs. It sits between two good ones to show that a refusal neither ends the
    // run nor shifts the later outcomes.
    const QList<CleanupFinding> findings = {
        finding(CleanupCategory::applicationLogs, inHome(u"Library/Logs/a.log"_s), 100),
        finding(CleanupCategory::applicationLogs, inHome(u"Downloads/b.zip"_s), 200),
        finding(CleanupCategory::applicationLogs, inHome(u"Library/Logs/c.log"_s), 300),
    };
    bool lastWasMovedWhenDated = false;
    // The clock doubles as a probe: when the service asks for the date, it records whether the
    // last item has already left its folder. A date taken before the moves would leave the flag
    // false.
    m_service.now = [&] {
        lastWasMovedWhenDated = !exists(inHome(u"Library/Logs/c.log"_s));
        return Date{42.5};
    };
    // Each item the Trash takes is heard of just before its rename, with the
    // name it then has, and again once it is in the Trash, before the next
    // one moves; the refused one is heard of neither way.
    QList<CleanupOutcome> intents;
    QList<CleanupOutcome> results;
    const RemovalWatch<CleanupOutcome> watch{
        [&](const CleanupOutcome &outcome, const TrashReservation &reservation) {
            // A failed assertion here returns from the lambda only, which is enough to keep the
            // lines below from reading an empty optional.
            ASSERT_TRUE(outcome.trashedPath.has_value());
            EXPECT_EQ(reservation.trashedPath, *outcome.trashedPath);
            EXPECT_TRUE(exists(outcome.originalPath));
            EXPECT_FALSE(exists(*outcome.trashedPath));
            // The info record must be in place before the rename, so that an item is never in the
            // Trash without a note of where it came from.
            EXPECT_TRUE(exists(dataHome() + u"/Trash/info/"_s + QFileInfo(*outcome.trashedPath).fileName()
                               + u".trashinfo"_s));
            intents.append(outcome);
        },
        [&](const CleanupOutcome &outcome) {
            // At the first result c.log must still be in its folder while the list is empty; at
            // the second it is gone and the list holds one entry. Both sides are thus true, then
            // false, which shows that a result is reported before the next move starts.
            EXPECT_EQ(exists(inHome(u"Library/Logs/c.log"_s)), results.isEmpty());
            results.append(outcome);
        }};
    const CleanupReceipt receipt = m_service.moveToTrash(findings, watch);

    ASSERT_EQ(receipt.outcomes.size(), 3);
    EXPECT_EQ(results, (QList<CleanupOutcome>{receipt.outcomes[0], receipt.outcomes[2]}));
    // What is announced before the rename has to equal what is reported after it, so a listener
    // can match the two.
    EXPECT_EQ(intents, results);
    EXPECT_TRUE(receipt.outcomes[0].succeeded);
    EXPECT_FALSE(receipt.outcomes[1].succeeded);
    EXPECT_EQ(receipt.outcomes[1].message, outsideMessage);
    EXPECT_TRUE(receipt.outcomes[2].succeeded);
    EXPECT_EQ(receipt.outcomes[0].displayName, u"a.log"_s);
    EXPECT_EQ(receipt.outcomes[2].size, 300);
    // The two moved findings claim 100 and 300 bytes; the 200 of the refused one must not be
    // counted.
    EXPECT_EQ(receipt.reclaimedBytes(), 400);
    EXPECT_EQ(receipt.createdAt, Date{42.5});
    EXPECT_TRUE(lastWasMovedWhenDated);
    EXPECT_NE(receipt.outcomes[0].id, receipt.outcomes[2].id);

    const CleanupReceipt empty = m_service.moveToTrash({});
    // An empty request still yields a receipt, with no outcomes and an id of its own.
    EXPECT_TRUE(empty.outcomes.isEmpty());
    EXPECT_NE(empty.id, receipt.id);
}

TEST_F(CleanupServiceTest, DotDotAfterALinkedFolderMovesOnlyTheCheckedFile)
{
    // As found, "link/../x.log" names Outside/x.log; standardized it names
    // Logs/x.log. Only the file that was checked may move.
    makeTree(m_root.path(), {{u"Outside/sub/keep"_s, 1}});
    makeTree(home(), {{u"Library/Logs/link"_s, 0, {}, false, m_root.filePath(u"Outside/sub"_s)}});
    QFile outside(m_root.filePath(u"Outside/x.log"_s));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("outside");
    outside.close();

    const QString asFound = inHome(u"Library/Logs/link/../x.log"_s);
    CleanupReceipt receipt = m_service.moveToTrash({finding(CleanupCategory::applicationLogs, asFound)});
    ASSERT_EQ(receipt.outcomes.size(), 1);
    // Logs/x.log does not exist yet, so the finding has to fail, and the message names the
    // standardized path. Had the path been followed as found, the file under Outside would have
    // been moved instead.
    EXPECT_EQ(receipt.outcomes[0].message, missingMessage(inHome(u"Library/Logs/x.log"_s)));
    EXPECT_EQ(contents(m_root.filePath(u"Outside/x.log"_s)), QByteArray("outside"));

    QFile inside(inHome(u"Library/Logs/x.log"_s));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write("inside");
    inside.close();
    receipt = m_service.moveToTrash({finding(CleanupCategory::applicationLogs, asFound)});
    ASSERT_EQ(receipt.outcomes.size(), 1);
    EXPECT_TRUE(receipt.outcomes[0].succeeded) << receipt.outcomes[0].message.toStdString();
    // The receipt keeps the path as it was found, even though the standardized one was checked and
    // moved.
    EXPECT_EQ(receipt.outcomes[0].originalPath, asFound);
    ASSERT_TRUE(receipt.outcomes[0].trashedPath.has_value());
    EXPECT_EQ(contents(*receipt.outcomes[0].trashedPath), QByteArray("inside"));
    EXPECT_EQ(contents(m_root.filePath(u"Outside/x.log"_s)), QByteArray("outside"));
}

TEST_F(CleanupServiceTest, LinksSwappedInAfterTheScanAreRefused)
{
    struct Case {
        const char *name;
        CleanupCategory category;
        QString findingPath;
        // Replaced after the scan by a link to the same place under Outside,
        // where an item of the approved type waits.
        QString swapped;
    };
    const Case cases[] = {
        {"a folder on the way", CleanupCategory::applicationLogs, u"Library/Logs/App/old.log"_s,
         u"Library/Logs/App"_s},
        {"a deeper folder", CleanupCategory::applicationLogs, u"Library/Logs/App/sub/old.log"_s,
         u"Library/Logs/App/sub"_s},
        {"the item itself", CleanupCategory::applicationLogs, u"Library/Logs/old.log"_s,
         u"Library/Logs/old.log"_s},
        {"a cache folder", CleanupCategory::developerCaches,
         u"Library/Developer/Xcode/DerivedData/App-abc"_s,
         u"Library/Developer/Xcode/DerivedData/App-abc"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A developerCaches finding names a folder, so the trees get a file "f" beneath it to
        // bring it into being. The log findings are files themselves.
        const bool isFolder = c.category == CleanupCategory::developerCaches;
        const QString outsideItem = m_root.filePath(u"Outside/"_s + c.findingPath);
        makeTree(m_root.path(), {{u"Outside/"_s + c.findingPath + (isFolder ? u"/f"_s : QString()), 5}});
        makeTree(home(), {{c.findingPath + (isFolder ? u"/f"_s : QString()), 5}});
        // The swapped entry is a folder in some cases and a file in others. One of these two calls
        // removes it and the other finds nothing to do, which clears the name for the link.
        QDir(inHome(c.swapped)).removeRecursively();
        QFile::remove(inHome(c.swapped));
        ASSERT_EQ(::symlink(QFile::encodeName(m_root.filePath(u"Outside/"_s + c.swapped)).constData(),
                            QFile::encodeName(inHome(c.swapped)).constData()), 0);

        // The finding still has its old path, and following the link would now lead to an item of
        // the approved type. Only noticing the link itself can lead to a refusal.
        const CleanupReceipt receipt = m_service.moveToTrash({finding(c.category, inHome(c.findingPath))});
        ASSERT_EQ(receipt.outcomes.size(), 1);
        EXPECT_FALSE(receipt.outcomes[0].succeeded);
        EXPECT_EQ(receipt.outcomes[0].message, symbolicLinkMessage);
        EXPECT_TRUE(exists(outsideItem));
        EXPECT_TRUE(exists(inHome(c.swapped)));
        EXPECT_TRUE(QDir(trashFiles()).isEmpty());

        // Takes away the link first and not what it leads to. Without this reset the next case
        // would build its tree on the leftovers of this one.
        QFile::remove(inHome(c.swapped));
        QDir(m_root.filePath(u"Outside"_s)).removeRecursively();
        QDir(inHome(u"Library"_s)).removeRecursively();
    }
}

TEST_F(CleanupServiceTest, ARootSwappedForALinkDuringTheRemovalMovesNothingFromOutside)
{
    // Whether a swap falls inside a removal is a matter of timing, so the removal is repeated many
    // times to give the race a chance to occur.
    constexpr int runs = 2000;
    // Each log is also in the folder the link leads to, under the same name.
    const QString outside = m_root.filePath(u"Outside"_s);
    for (int run = 0; run < runs; ++run) {
        const QString name = u"item-%1.log"_s.arg(run);
        // The two copies share a name and differ in content, so reading a trashed file tells which
        // folder it came from.
        testsupport::makeEntry(inHome(u"Library/Logs"_s), {name, 0, {}, false, {}, QByteArray("inside")});
        testsupport::makeEntry(outside, {name, 0, {}, false, {}, QByteArray("outside")});
    }
    int movedCount = 0;
    int movedFromOutside = 0;
    testsupport::FolderLinkSwapper swapper(inHome(u"Library/Logs"_s), outside);
    for (int run = 0; run < runs; ++run) {
        const CleanupReceipt receipt = m_service.moveToTrash(
            {finding(CleanupCategory::applicationLogs, inHome(u"Library/Logs/item-%1.log"_s.arg(run)))});
        const CleanupOutcome &outcome = receipt.outcomes.at(0);
        if (outcome.succeeded) {
            ++movedCount;
            // Adds one when the trashed file does not read "inside". An outcome that claims
            // success without a path reads as empty and so is counted as a failure too.
            movedFromOutside += contents(outcome.trashedPath.value_or(QString())) != QByteArray("inside");
        } else {
            // A removal may fail here, but only because the link was noticed or because the name
            // was not found at that moment. Any other message fails the test.
            EXPECT_TRUE(outcome.message == symbolicLinkMessage
                        || outcome.message.endsWith(u": "_s + noSuchItem))
                << outcome.message.toStdString();
        }
    }
    // Shows that the folder was in fact swapped during the loop; together with the check that some
    // items moved, it keeps the test from passing without a race.
    EXPECT_GT(swapper.stop(), 0);
    EXPECT_EQ(movedFromOutside, 0);
    EXPECT_GT(movedCount, 0);
    // The outside folder must still hold all 2000 files, which also covers losses that no receipt
    // mentions.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files).size(), runs);
}

TEST_F(CleanupServiceTest, AnItemChangedDuringTheMoveThatStaysInTheTrashIsReceipted)
{
    makeTree(home(), {{u"Library/Logs/a.log"_s, 0, {}, false, {}, QByteArray("abc")}});
    // Replaces the rename for a.log so that the file is altered during the move and cannot be put
    // back, which leaves a changed item in the Trash.
    m_service.trashLocation.rename = testsupport::changeAndBlockPutBack("a.log");
    testsupport::HeardRemoval<CleanupOutcome> heard;
    const CleanupReceipt receipt = m_service.moveToTrash(
        {finding(CleanupCategory::applicationLogs, inHome(u"Library/Logs/a.log"_s))}, heard.watch());
    ASSERT_EQ(receipt.outcomes.size(), 1);
    // Meant to move, and in the Trash though it failed.
    ASSERT_EQ(heard.intents.size(), 1);
    // The intent is sent before the rename, when the move is still expected to work, so it says
    // succeeded while the later outcome does not.
    EXPECT_TRUE(heard.intents[0].succeeded);
    EXPECT_EQ(heard.intents[0].trashedPath, receipt.outcomes[0].trashedPath);
    // A failed outcome is reported to the listener as well when the item has ended up in the
    // Trash; going by success alone would lose track of it.
    EXPECT_EQ(heard.results, receipt.outcomes);
    const CleanupOutcome &outcome = receipt.outcomes[0];
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(outcome.message.contains(u"it is in the Trash"_s)) << outcome.message.toStdString();
    // A failure normally carries no trashed path. Here it must, as this is how the item can be
    // found again.
    EXPECT_EQ(outcome.trashedPath, std::optional(trashFiles() + u"/a.log"_s));
    // The added "+" proves that the altered file, and not the original "abc", is what lies in the
    // Trash.
    EXPECT_EQ(contents(trashFiles() + u"/a.log"_s), QByteArray("abc+"));
}

TEST_F(CleanupServiceTest, AFolderHoldingAMountPointIsRefused)
{
    const QString derived = u"Library/Developer/Xcode/DerivedData/"_s;
    makeTree(home(), {{derived + u"App-abc/volume/f"_s, 10}, {derived + u"App-def/f"_s, 10}});
    // The mount table is made up, so a plain folder counts as a mount point and the test needs no
    // right to mount anything.
    m_service.trashLocation.mountPoints = testsupport::mountTable(QStringList{inHome(derived + u"App-abc/volume"_s)});
    const CleanupReceipt receipt = m_service.moveToTrash({finding(CleanupCategory::developerCaches, inHome(derived + u"App-abc"_s)),
                                                          finding(CleanupCategory::developerCaches, inHome(derived + u"App-def"_s))});
    ASSERT_EQ(receipt.outcomes.size(), 2);
    EXPECT_FALSE(receipt.outcomes[0].succeeded);
    EXPECT_EQ(receipt.outcomes[0].message, testsupport::holdsMountMessage(u"App-abc"_s));
    EXPECT_FALSE(receipt.outcomes[0].trashedPath);
    EXPECT_TRUE(exists(inHome(derived + u"App-abc/volume/f"_s)));
    // The next finding is not held up by it.
    EXPECT_TRUE(receipt.outcomes[1].succeeded);
}

TEST_F(CleanupServiceTest, SafetyErrorsHaveTheirFixedSentences)
{
    EXPECT_EQ(description(CleanupSafetyError::symbolicLink), symbolicLinkMessage);
    EXPECT_EQ(description(CleanupSafetyError::unsupportedType), unsupportedMessage);
    EXPECT_EQ(description(CleanupSafetyError::outsideAllowedLocation), outsideMessage);
    // Pins the curly apostrophe by its code, so a straight one typed into both the constant above
    // and the service would still be caught.
    EXPECT_TRUE(outsideMessage.contains(QChar(0x2019)));
}
