/*
 * Runs ScanService against real files in a temporary home folder and compares the report, its
 * order and its issue texts with exact values. Each test builds a tree with makeTree, takes a
 * service from makeService whose clock, paths and application check are fixed, replaces single
 * hooks where a condition has to be forced, and then scans. File dates are counted back from the
 * same fixed instant the service takes as now, so age limits can be tested to the second. Read
 * errors come from fault injectors or replaced listings rather than from file permissions.
 */
#include "core/ScanService.h"
#include "platform/RunningApplications.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <numeric>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <ostream>
#include <vector>

using namespace Qt::StringLiterals;
using testsupport::makeTree;
using testsupport::TreeEntry;

namespace {

// Both the service clock and every date made by ago start from this instant, so results do not
// depend on the day the tests run.
const QDateTime fixedNow(QDate(2025, 6, 15), QTime(12, 0), Qt::UTC);

// Counts back whole calendar days in the local zone, then the extra seconds. ago(14, 1) is one
// second older than ago(14), which is enough to fall on the other side of a 14-day limit.
QDateTime ago(int days, int extraSeconds = 0)
{
    return fixedNow.toLocalTime().addDays(-days).addSecs(-extraSeconds);
}

// The prefixes end in a slash so that a name can be appended directly. The reports folder lies
// inside the logs folder, so a walk over the logs meets the reports as well.
const auto derivedData = u"Library/Developer/Xcode/DerivedData/"_s;
const auto reports = u"Library/Logs/DiagnosticReports/"_s;
const auto logs = u"Library/Logs/"_s;
const auto downloads = u"Downloads/"_s;

// Expected when an issue has requiresPermission set; otherMessage is expected for the read
// failures without it.
const auto blockedMessage =
    u"The system blocked access to part or all of this location. Those items were skipped."_s;
const auto otherMessage =
    u"Some items here could not be read. The scan continued with the locations it could access."_s;

// GoogleTest builds a new fixture object for every test, so each one starts with its own home
// folder and an empty list of raw files.
class ScanServiceTest : public ::testing::Test {
protected:
    // Replaces what would otherwise depend on the machine: the folders, the clock and the check
    // for running applications. The walker, the directory listing and the volume reader keep their
    // defaults until a test assigns its own, which has to happen before the scan.
    ScanService makeService(bool includesDownloads = true) const
    {
        ScanService service;
        service.homeDirectory = m_home.path();
        service.downloadsDirectory = m_home.filePath(u"Downloads"_s);
        service.includesDownloads = includesDownloads;
        service.now = [] { return Date::fromDateTime(fixedNow); };
        service.isApplicationRunning = [](const QString &) { return false; };
        return service;
    }

    // Scans without a progress callback and without a stop token, so a missing report is a failure
    // here. The failed expectation does not end the test; the empty report handed back instead
    // lets the caller go on without reading an empty optional.
    ScanReport scan(const ScanService &service) const
    {
        std::optional<ScanReport> report = service.scan({});
        EXPECT_TRUE(report.has_value());
        return report.value_or(ScanReport{});
    }

    QString path(const QString &relative) const { return m_home.filePath(relative); }

    // Creates an entry whose name is raw bytes, which QString cannot carry.
    void makeRawFile(const QByteArray &relativeBytes, qint64 size, const QDateTime &modified)
    {
        // Only the home path goes through encodeName; the relative part is joined as plain bytes,
        // so sequences that are not valid text reach the file system unchanged.
        const QByteArray full = QFile::encodeName(m_home.path()) + '/' + relativeBytes;
        // Recorded before the file is created, because a failing assertion below returns at once
        // and TearDown still has to know the name.
        m_rawFiles.push_back(full);
        // O_EXCL makes the call fail if the name already exists, so a test cannot silently reuse a
        // file. The parent folder must exist, as open creates no directories.
        const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        // Extending the empty file sets its size without writing any data, so files of many
        // megabytes stay cheap.
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
        // The date is set last, since changing the size updates the modification time. Access and
        // modification time get the same whole second.
        const qint64 seconds = modified.toSecsSinceEpoch();
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, full.constData(), times, 0), 0);
    }

    // The temporary folder cannot remove what it cannot name.
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so these files are gone by the
        // time m_home cleans up.
        for (const QByteArray &file : m_rawFiles) {
            ::unlink(file.constData());
        }
    }

    testsupport::TempHome m_home;
    // Full paths as bytes, filled by makeRawFile and unlinked in TearDown.
    std::vector<QByteArray> m_rawFiles;
};

// Keeps the order of the report, so comparing the result with a list also checks the sorting.
QStringList names(const QList<CleanupFinding> &findings)
{
    QStringList result;
    for (const CleanupFinding &finding : findings) {
        result.append(finding.displayName);
    }
    return result;
}

// Reduces an issue to its label and kind, for example "Downloads [permission]". The message is
// left out, so tests that care about the wording compare it separately.
QStringList issueTexts(const QList<ScanIssue> &issues)
{
    QStringList result;
    for (const ScanIssue &issue : issues) {
        result.append(issue.location + (issue.requiresPermission ? u" [permission]"_s : u" [other]"_s));
    }
    return result;
}

// A fault injector failing the given step at every path that ends with `suffix`.
FileWalker::FaultInjector failAt(WalkStep step, const QStringList &suffixes, int errorNumber)
{
    // Captures by copy because the injector is called long after failAt has returned. Zero means
    // no fault at this step, any other value is the errno the walker is to see.
    return [=](WalkStep current, const QString &path) {
        if (current != step) {
            return 0;
        }
        for (const QString &suffix : suffixes) {
            // Only the end of the path is compared, so a leading slash in the suffix matters:
            // "/one" matches a whole name, while "one" would also match "someone".
            if (path.endsWith(suffix)) {
                return errorNumber;
            }
        }
        return 0;
    };
}

// The faults of both injectors; where both fail a step, the first wins.
FileWalker::FaultInjector either(FileWalker::FaultInjector first, FileWalker::FaultInjector second)
{
    return [=](WalkStep step, const QString &path) {
        // The second injector is asked only when the first reports no fault. Both are held as
        // copies, so the combination can outlive its arguments.
        const int failure = first(step, path);
        return failure != 0 ? failure : second(step, path);
    };
}

} // namespace

// The test creates none of the scanned folders. A missing folder therefore has to count as nothing
// to find, not as an issue.
TEST_F(ScanServiceTest, EmptyHomeGivesNothingButTheSkippedDownloadsIssue)
{
    EXPECT_TRUE(scan(makeService(true)).findings.isEmpty());
    EXPECT_TRUE(scan(makeService(true)).issues.isEmpty());

    // Leaving Downloads out is reported, so that the user can tell a skipped folder from one
    // without installers. It is a choice and not a refusal, hence no permission flag.
    const ScanReport withoutDownloads = scan(makeService(false));
    EXPECT_TRUE(withoutDownloads.findings.isEmpty());
    ASSERT_EQ(withoutDownloads.issues.size(), 1);
    EXPECT_EQ(withoutDownloads.issues[0].location, u"Downloads"_s);
    EXPECT_EQ(withoutDownloads.issues[0].message,
              u"Skipped. Check Downloads in File Access Setup to include old installers."_s);
    EXPECT_FALSE(withoutDownloads.issues[0].requiresPermission);
}

// Progress messages and directory listings go into one list, so the comparison shows that a step
// is announced before its stage starts to read.
TEST_F(ScanServiceTest, ProgressStepsComeInOrderBeforeEachStage)
{
    struct Case {
        bool includesDownloads;
        QStringList expected;
    };
    // Without Downloads the 0.8 step and its listing are both missing, and the scan goes from 0.55
    // straight to 1. The report and log stages show no listing because they do not use the
    // listDirectory hook.
    const Case cases[] = {
        {false,
         {u"0.05 Checking developer build caches"_s, u"list DerivedData"_s,
          u"0.3 Reviewing old diagnostic reports"_s, u"0.55 Reviewing old application logs"_s,
          u"1 Scan complete"_s}},
        {true,
         {u"0.05 Checking developer build caches"_s, u"list DerivedData"_s,
          u"0.3 Reviewing old diagnostic reports"_s, u"0.55 Reviewing old application logs"_s,
          u"0.8 Checking downloaded installers"_s, u"list Downloads"_s, u"1 Scan complete"_s}},
    };
    for (const Case &c : cases) {
        QStringList events;
        ScanService service = makeService(c.includesDownloads);
        service.listDirectory = [&](const QString &folder) {
            // Takes the last part of the path, so the expected texts do not contain the temporary
            // folder's name.
            events.append(u"list "_s + folder.section(u'/', -1));
            return ScanService::defaultListDirectory(folder);
        };
        const auto report = service.scan([&](const ScanProgress &step) {
            // QString::number writes the shortest form, so 0.30 appears as "0.3" and 1.0 as "1".
            events.append(QString::number(step.fraction) + u' ' + step.message);
        });
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(events, c.expected) << c.includesDownloads;
        // The clock never advances in these tests, so start and completion are the same instant.
        EXPECT_EQ(report->startedAt, Date::fromDateTime(fixedNow));
        EXPECT_EQ(report->completedAt, Date::fromDateTime(fixedNow));
    }
}

// Checks which folders below DerivedData become findings and what is counted inside them. Of the
// entries here only the Orvelo and Tool-abc folders qualify: a loose file, a link, a hidden folder
// and a folder holding zero bytes give no finding.
TEST_F(ScanServiceTest, DeveloperCachesAreMeasuredFoldersNamedAfterTheProject)
{
    makeTree(m_home.path(), {
        {derivedData + u"Orvelo-abcdefghijklmnopqrstuvwxyzab/Build/a.o"_s, 1000, ago(1)},
        {derivedData + u"Orvelo-abcdefghijklmnopqrstuvwxyzab/.hidden"_s, 24},
        // Inside a package nothing counts; a link is never followed.
        {derivedData + u"Orvelo-abcdefghijklmnopqrstuvwxyzab/Build/My.app/big"_s, 1'000'000},
        {derivedData + u"Orvelo-abcdefghijklmnopqrstuvwxyzab/Build/outside"_s, 0, {}, false,
         m_home.filePath(u"Elsewhere"_s)},
        {u"Elsewhere/huge"_s, 5'000'000},
        {derivedData + u"Tool-abc/x"_s, 10},
        {derivedData + u"Empty-abcdefghijkl/zero"_s, 0},
        {derivedData + u"loose-file"_s, 500},
        {derivedData + u"Linked-abcdefghijkl"_s, 0, {}, false, m_home.filePath(u"Elsewhere"_s)},
        {derivedData + u".Hidden-abcdefghijkl/x"_s, 99},
    });
    // The folder's date is set in a second call, because creating entries inside a folder changes
    // its modification time. The finding must carry this date and not that of a file in it, which
    // is ago(1) for a.o.
    const QDateTime folderDate = ago(3);
    makeTree(m_home.path(), {{derivedData + u"Orvelo-abcdefghijklmnopqrstuvwxyzab"_s, 0, folderDate, true}});

    const ScanReport report = scan(makeService());
    // Both findings share a category, so the larger one comes first: 1024 bytes before the 10
    // bytes of Tool-abc.
    ASSERT_EQ(report.findings.size(), 2) << names(report.findings).join(u", "_s).toStdString();
    EXPECT_TRUE(report.issues.isEmpty());

    const CleanupFinding &project = report.findings[0];
    EXPECT_EQ(project.category, CleanupCategory::developerCaches);
    EXPECT_EQ(project.displayName, u"Orvelo"_s);
    EXPECT_EQ(project.url, path(derivedData + u"Orvelo-abcdefghijklmnopqrstuvwxyzab"_s));
    // 1000 bytes of a.o plus 24 of .hidden: hidden files count inside a cache folder, while the
    // package content and the link target add neither size nor file count.
    EXPECT_EQ(project.size, 1024);
    EXPECT_EQ(project.fileCount, 2);
    ASSERT_TRUE(project.modifiedAt.has_value());
    EXPECT_EQ(*project.modifiedAt, Date::fromDateTime(folderDate));
    EXPECT_EQ(project.recommendation, FindingRecommendation::recommended);
    EXPECT_EQ(project.reason, u"Xcode recreates DerivedData the next time the project builds."_s);

    // The part after the dash is too short to be taken for a hash, so the name stays whole.
    EXPECT_EQ(report.findings[1].displayName, u"Tool-abc"_s);
    EXPECT_NE(report.findings[0].id, report.findings[1].id);
}

// Covers the time between listing a folder and measuring it. The listing still describes a real
// folder, but the path has become a link to a place outside the caches.
TEST_F(ScanServiceTest, CacheFolderSwappedAfterListingIsNotMeasured)
{
    makeTree(m_home.path(), {{derivedData + u"A-abcdefghijklmnop/f"_s, 10},
                             {u"Elsewhere/huge"_s, 5'000'000}});
    ScanService service = makeService();
    // The real listing is taken first and the swap is done before it is returned, so the service
    // acts on information that is already out of date.
    service.listDirectory = [this](const QString &folder) {
        const DirectoryListing listing = ScanService::defaultListDirectory(folder);
        const QString listed = path(derivedData + u"A-abcdefghijklmnop"_s);
        // The link is made only once the folder is gone, since symlink fails on a path that still
        // exists. The hook is called for Downloads too, not just for DerivedData.
        if (QDir(listed).removeRecursively()) {
            EXPECT_EQ(::symlink(QFile::encodeName(path(u"Elsewhere"_s)).constData(),
                                QFile::encodeName(listed).constData()), 0);
        }
        return listing;
    };
    const ScanReport report = scan(service);
    // Following the link would give a finding of 5,000,000 bytes. The swapped folder is dropped
    // without an issue instead.
    EXPECT_TRUE(report.findings.isEmpty()) << names(report.findings).join(u", "_s).toStdString();
    EXPECT_TRUE(report.issues.isEmpty());
}

// The part after the last dash is dropped when it consists of at least 12 letters or digits.
// ABCdef123456 has 12 and goes, ABCdef12345 has 11 and stays, and the underscore in
// abcdefghijkl_mnop keeps that name whole. My-App-abcdefghijklmnop loses only its last part.
TEST_F(ScanServiceTest, DeveloperCacheNamesDropOnlyALongHashSuffix)
{
    const struct {
        QString folder;
        QString shown;
    } cases[] = {
        {u"App-abcdefghijklmnopqrstuvwxyzab"_s, u"App"_s},
        {u"App-ABCdef123456"_s, u"App"_s},
        {u"App-ABCdef12345"_s, u"App-ABCdef12345"_s},
        {u"App-abc"_s, u"App-abc"_s},
        {u"My-App-abcdefghijklmnop"_s, u"My-App"_s},
        {u"App-abcdefghijkl_mnop"_s, u"App-abcdefghijkl_mnop"_s},
    };
    // One byte per folder is enough, but it is needed: a cache folder that measures zero is not
    // reported.
    for (const auto &c : cases) {
        makeTree(m_home.path(), {{derivedData + c.folder + u"/f"_s, 1}});
    }
    const ScanReport report = scan(makeService());
    // All folders have the same size, so their order follows the directory listing. Both lists are
    // sorted to make the comparison independent of it.
    QStringList shown = names(report.findings);
    shown.sort();
    QStringList expected;
    for (const auto &c : cases) {
        expected.append(c.shown);
    }
    expected.sort();
    EXPECT_EQ(shown, expected);
}

// An open Xcode may be using the caches, so they are still reported but marked for review instead
// of recommended.
TEST_F(ScanServiceTest, RunningXcodeTurnsCachesIntoReview)
{
    makeTree(m_home.path(), {{derivedData + u"A-abcdefghijklmnop/f"_s, 10},
                             {derivedData + u"B-abcdefghijklmnop/f"_s, 20}});
    QStringList asked;
    ScanService service = makeService();
    service.isApplicationRunning = [&](const QString &identifier) {
        asked.append(identifier);
        return identifier == u"com.apple.dt.Xcode"_s;
    };
    const ScanReport report = scan(service);
    // One entry in the list means the question is asked once per scan and the answer applies to
    // both folders.
    EXPECT_EQ(asked, QStringList{u"com.apple.dt.Xcode"_s});
    ASSERT_EQ(report.findings.size(), 2);
    for (const CleanupFinding &finding : report.findings) {
        EXPECT_EQ(finding.recommendation, FindingRecommendation::review);
        EXPECT_EQ(finding.reason,
                  u"Xcode is open. Review this recreatable build cache before removing it."_s);
    }
    // This platform knows no running application.
    EXPECT_TRUE(RunningApplications::list().empty());
    EXPECT_FALSE(ScanService::defaultIsApplicationRunning(u"com.apple.dt.Xcode"_s));
}

// One tree holds rows on both sides of every limit for reports and logs. Each row says whether its
// path must appear, and the total at the end catches findings that no row mentions.
TEST_F(ScanServiceTest, OldFileStagesApplyExtensionTypeAgeAndSize)
{
    struct Case {
        QString path;
        qint64 size;
        QDateTime modified;
        bool found;
    };
    // The age limit is strict and the size limit inclusive: a file dated exactly at the cut-off is
    // left out while one a second older is found, and 65,536 bytes pass where 65,535 do not.
    // Extensions match in either case, as b.IPS and notes.TXT show.
    const Case cases[] = {
        // Diagnostic reports: 14 days, at least 1 byte.
        {reports + u"a.crash"_s, 1, ago(14, 1), true},
        {reports + u"b.IPS"_s, 10, ago(20), true},
        {reports + u"sub/c.diag"_s, 10, ago(20), true},
        {reports + u"d.hang"_s, 10, ago(20), true},
        {reports + u"e.spin"_s, 10, ago(20), true},
        {reports + u"at-cut-off.crash"_s, 10, ago(14), false},
        {reports + u"empty.ips"_s, 0, ago(20), false},
        {reports + u"other.json"_s, 10, ago(20), false},
        {reports + u".hidden.crash"_s, 10, ago(20), false},
        {reports + u"Bundle.app/inside.crash"_s, 10, ago(20), false},
        // Application logs: 30 days, at least 65,536 bytes.
        {logs + u"big.log"_s, 65'536, ago(30, 1), true},
        {logs + u"App/notes.TXT"_s, 70'000, ago(40), true},
        {logs + u"small.log"_s, 65'535, ago(40), false},
        {logs + u"at-cut-off.log"_s, 70'000, ago(30), false},
        {logs + u"young.log"_s, 70'000, ago(29), false},
        {logs + u"data.bin"_s, 70'000, ago(40), false},
        {logs + u".hidden/x.log"_s, 70'000, ago(40), false},
        // A report-sized log below DiagnosticReports is still a log.
        {reports + u"inner.log"_s, 65'536, ago(40), true},
    };
    for (const Case &c : cases) {
        makeTree(m_home.path(), {{c.path, c.size, c.modified}});
    }
    // A folder named like a log is no finding, and what lies below it is.
    makeTree(m_home.path(), {{logs + u"folder.log/real.log"_s, 70'000, ago(40)}});

    const ScanReport report = scan(makeService());
    EXPECT_TRUE(report.issues.isEmpty());
    QStringList found;
    for (const CleanupFinding &finding : report.findings) {
        found.append(finding.url);
        EXPECT_EQ(finding.fileCount, 1);
        EXPECT_EQ(finding.recommendation, FindingRecommendation::recommended);
        // The shown name is the last part of the path with its extension, unlike cache folders,
        // whose names are shortened.
        EXPECT_EQ(finding.displayName, finding.url.section(u'/', -1));
        // inner.log lies below DiagnosticReports but must arrive in the other branch, because the
        // extension decides the category and not the folder.
        if (finding.category == CleanupCategory::diagnosticReports) {
            EXPECT_EQ(finding.reason, u"An old diagnostic report retained for troubleshooting."_s);
        } else {
            EXPECT_EQ(finding.category, CleanupCategory::applicationLogs);
            EXPECT_EQ(finding.reason, u"An application log not modified in at least 30 days."_s);
        }
    }
    for (const Case &c : cases) {
        EXPECT_EQ(found.contains(path(c.path)), c.found) << c.path.toStdString();
    }
    EXPECT_TRUE(found.contains(path(logs + u"folder.log/real.log"_s)));
    EXPECT_FALSE(found.contains(path(logs + u"folder.log"_s)));
    // Five reports, the three logs marked as found and real.log.
    EXPECT_EQ(found.size(), 9);
}

// The cut-off must be found by going back calendar days, not by subtracting multiples of 24 hours.
// The two differ only when the clock changes in between, so the test needs a zone where it does.
TEST_F(ScanServiceTest, CutOffCountsCalendarDaysInTheUsersTimeZone)
{
    const QByteArray savedZone = qgetenv("TZ");
    // Checked before the zone is changed, so that a skipped test leaves the environment alone.
    if (!QFile::exists(u"/usr/share/zoneinfo/Europe/Berlin"_s)) {
        GTEST_SKIP() << "no time zone data";
    }
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    // Fourteen calendar days before 10 April cross the change to summer time,
    // so the cut-off lies only 14 × 24 hours − 1 hour back.
    const QDateTime now(QDate(2025, 4, 10), QTime(12, 0), Qt::LocalTime);
    // Noon on 10 April is 10:00 UTC, and noon on 27 March is 11:00 UTC. Going back 14 × 86,400
    // seconds lands on 27 March at 11:00 local time, so the true cut-off is 3600 seconds later.
    // The file at +1800 is older than that and is found; a cut-off from plain seconds would miss
    // it.
    const qint64 fourteenDaysBack = now.toSecsSinceEpoch() - 14 * 86'400;
    makeTree(m_home.path(),
             {{reports + u"half-hour-before.crash"_s, 10, QDateTime::fromSecsSinceEpoch(fourteenDaysBack + 1800)},
              {reports + u"at-cut-off.crash"_s, 10, QDateTime::fromSecsSinceEpoch(fourteenDaysBack + 3600)}});
    ScanService service = makeService();
    service.now = [now] { return Date::fromDateTime(now); };
    const ScanReport report = scan(service);
    // The scan has to be finished before the zone changes again, as the cut-off is worked out in
    // local time.
    qputenv("TZ", savedZone);
    ::tzset();
    EXPECT_EQ(names(report.findings), QStringList{u"half-hour-before.crash"_s});
}

TEST_F(ScanServiceTest, LogStageStopsAtFiveHundredFirstMetFiles)
{
    // Every file passes the age limit and just meets the size limit, so only the maximum of 500
    // can keep any of them out.
    for (int i = 0; i < 600; ++i) {
        makeTree(m_home.path(), {{logs + u"many/"_s + QString::number(i) + u".log"_s, 65'536, ago(40)}});
    }
    // The walk's own order decides which 500 are kept.
    QStringList walkOrder;
    // A separate walk over the unchanged folder records the order in which the files are met. It
    // needs neither a fault injector nor a stop token.
    FileWalker().walk(path(logs + u"many"_s), {}, [&](const WalkItem &item) {
        walkOrder.append(item.path);
        return WalkAction::proceed;
    }, {});
    // Makes sure the reference list is complete before its first 500 entries are trusted as the
    // expectation.
    ASSERT_EQ(walkOrder.size(), 600);

    const ScanReport report = scan(makeService());
    QStringList found;
    for (const CleanupFinding &finding : report.findings) {
        found.append(finding.url);
    }
    // All sizes are equal and sorting keeps ties in place, so the findings must come out in walk
    // order. Comparing whole lists checks the limit, the choice of files and their order at once.
    EXPECT_EQ(found, walkOrder.mid(0, 500));
}

// Downloads is listed and not walked, so only files directly in it can be found. The rules are an
// installer or archive extension, at least 10,485,760 bytes and more than 90 days without change.
TEST_F(ScanServiceTest, DownloadsStageKeepsLargeOldInstallersOnTopOnly)
{
    struct Case {
        QString name;
        qint64 size;
        QDateTime modified;
        bool found;
    };
    // 10,485,760 is 10 × 1024 × 1024, and one byte less is refused. Only the last extension
    // counts: tool.deb.part is no package, while org.app.Tool.flatpakref is accepted despite its
    // other dots.
    const Case cases[] = {
        {u"exact.zip"_s, 10'485'760, ago(90, 1), true},
        {u"LOUD.ZIP"_s, 20'000'000, ago(100), true},
        {u"disk.dmg"_s, 20'000'000, ago(100), true},
        {u"setup.pkg"_s, 20'000'000, ago(100), true},
        {u"tools.xip"_s, 20'000'000, ago(100), true},
        {u"tool.deb"_s, 64'000'000, ago(100), true},
        {u"tool.rpm"_s, 31'000'000, ago(100), true},
        {u"Tool-x86_64.AppImage"_s, 95'000'000, ago(100), true},
        {u"app.flatpak"_s, 20'000'000, ago(100), true},
        {u"org.app.Tool.flatpakref"_s, 10'485'760, ago(100), true},
        {u"tool_1.0.snap"_s, 20'000'000, ago(100), true},
        {u"debian-12.ISO"_s, 150'000'000, ago(100), true},
        {u"one-short.zip"_s, 10'485'759, ago(100), false},
        {u"one-short.deb"_s, 10'485'759, ago(100), false},
        {u"recent.iso"_s, 150'000'000, ago(89), false},
        {u"nested/deep.AppImage"_s, 95'000'000, ago(100), false},
        {u"notes.txt"_s, 20'000'000, ago(100), false},
        {u"tool.deb.part"_s, 64'000'000, ago(100), false},
        {u"at-cut-off.zip"_s, 20'000'000, ago(90), false},
        {u"movie.mov"_s, 20'000'000, ago(100), false},
        {u"nested/deep.zip"_s, 20'000'000, ago(100), false},
        {u".hidden.zip"_s, 20'000'000, ago(100), false},
    };
    for (const Case &c : cases) {
        makeTree(m_home.path(), {{downloads + c.name, c.size, c.modified}});
    }
    // A suitable name is not enough: a folder called folder.zip and a link to the accepted
    // disk.dmg must both stay out.
    makeTree(m_home.path(), {{downloads + u"folder.zip/x"_s, 20'000'000, ago(100)},
                             {downloads + u"link.zip"_s, 0, {}, false, path(downloads + u"disk.dmg"_s)}});

    const ScanReport report = scan(makeService());
    EXPECT_TRUE(report.issues.isEmpty());
    QStringList found = names(report.findings);
    for (const Case &c : cases) {
        EXPECT_EQ(found.contains(c.name), c.found) << c.name.toStdString();
    }
    // Twelve rows are marked as found. The total also rules out folder.zip, the file inside it and
    // link.zip, which have no row.
    EXPECT_EQ(found.size(), 12);
    for (const CleanupFinding &finding : report.findings) {
        EXPECT_EQ(finding.category, CleanupCategory::downloadedInstallers);
        // Installers are offered for review even when they meet every rule, whereas old reports
        // and logs are recommended.
        EXPECT_EQ(finding.recommendation, FindingRecommendation::review);
        EXPECT_EQ(finding.reason, u"A large installer or archive in Downloads that has not changed "
                                  u"in at least 90 days."_s);
        EXPECT_EQ(finding.fileCount, 1);
    }
}

// The link targets are old and large enough to be found if a link were followed or judged by its
// target. They lie outside the scanned folders, so any finding here must have come through a link.
// Links are passed over silently, without an issue.
TEST_F(ScanServiceTest, SymbolicLinksAreNeitherFindingsNorFollowed)
{
    makeTree(m_home.path(), {
        {u"Outside/old.log"_s, 100'000, ago(100)},
        {u"Outside/old.crash"_s, 100, ago(100)},
        {logs + u"linked.log"_s, 0, {}, false, path(u"Outside/old.log"_s)},
        {logs + u"linked-folder"_s, 0, {}, false, path(u"Outside"_s)},
        {reports + u"linked.crash"_s, 0, {}, false, path(u"Outside/old.crash"_s)},
    });
    const ScanReport report = scan(makeService());
    EXPECT_TRUE(report.findings.isEmpty()) << names(report.findings).join(u", "_s).toStdString();
    EXPECT_TRUE(report.issues.isEmpty());
}

TEST_F(ScanServiceTest, NamesThatAreNotUtf8AreUnreadableItems)
{
    // Has to come first, because it creates the folders that makeRawFile needs.
    makeTree(m_home.path(), {{logs + u"ok.log"_s, 70'000, ago(40)}, {downloads + u"ok.zip"_s, 20'000'000, ago(100)}});
    // The bytes 0xff and 0xfe never occur in valid UTF-8, so these names cannot be turned into
    // text and back.
    makeRawFile(QFile::encodeName(logs) + "bad\xff.log", 70'000, ago(40));
    makeRawFile(QFile::encodeName(downloads) + "bad\xfe.zip", 20'000'000, ago(100));
    makeRawFile(QFile::encodeName(downloads) + "bad\xfe.txt", 20'000'000, ago(100));

    const ScanReport report = scan(makeService());
    // The readable neighbours are still found: one bad name costs only its own file.
    EXPECT_EQ(names(report.findings), (QStringList{u"ok.log"_s, u"ok.zip"_s}));
    // The text file is never looked at, so only the archive counts.
    EXPECT_EQ(issueTexts(report.issues),
              (QStringList{u"Application logs [other]"_s, u"Downloads [other]"_s}));
    EXPECT_EQ(report.issues[0].message, otherMessage);
}

// However many items fail, a stage reports at most one permission issue and one other issue under
// its label. Each row injects faults into the same tree and states the issues and the number of
// findings that remain.
TEST_F(ScanServiceTest, IssuesAreOnePerLabelAndKind)
{
    makeTree(m_home.path(), {
        {derivedData + u"A-abcdefghijklmnop/f"_s, 10},
        {derivedData + u"B-abcdefghijklmnop/f"_s, 10},
        {derivedData + u"C-abcdefghijklmnop/sub/f"_s, 10},
        {reports + u"one/a.crash"_s, 10, ago(20)},
        {reports + u"two/b.crash"_s, 10, ago(20)},
        {reports + u"three/c.crash"_s, 10, ago(20)},
        {logs + u"x/a.log"_s, 70'000, ago(40)},
        {logs + u"y/b.log"_s, 70'000, ago(40)},
        {logs + u"y/notes.bin"_s, 70'000, ago(40)},
        {downloads + u"a.zip"_s, 20'000'000, ago(100)},
    });
    struct Case {
        const char *name;
        FileWalker::FaultInjector faults;
        QStringList expectedIssues;
        int expectedFindings;
    };
    // Without faults the tree gives nine findings: three caches, three reports, two logs and one
    // installer. The expected numbers are nine less what a row makes unreadable; notes.bin is no
    // log and takes nothing away.
    const Case cases[] = {
        {"two refused cache folders give one permission issue",
         failAt(WalkStep::openDirectory, {u"A-abcdefghijklmnop"_s, u"B-abcdefghijklmnop"_s}, EACCES),
         {u"Developer build caches [permission]"_s}, 7},
        {"refused and failed cache folders give one of each",
         [](WalkStep step, const QString &p) {
             if (step != WalkStep::openDirectory) {
                 return 0;
             }
             // A and the only sub-folder of C are refused and B fails otherwise. Each of the three
             // caches loses its single file and measures zero, so six of nine findings remain.
             if (p.endsWith(u"A-abcdefghijklmnop"_s) || p.endsWith(u"/sub"_s)) {
                 return EACCES;
             }
             return p.endsWith(u"B-abcdefghijklmnop"_s) ? EIO : 0;
         },
         {u"Developer build caches [other]"_s, u"Developer build caches [permission]"_s}, 6},
        {"two failed folders of one walk give one other issue",
         failAt(WalkStep::openDirectory, {u"/one"_s, u"/two"_s}, EIO),
         {u"Application logs [other]"_s, u"Diagnostic reports [other]"_s}, 7},
        {"a missing item gives nothing", failAt(WalkStep::readItem, {u"/a.log"_s}, ENOENT), {}, 8},
        {"refused items give the permission issue",
         failAt(WalkStep::readItem, {u"/a.log"_s, u"/b.log"_s}, EACCES),
         {u"Application logs [permission]"_s}, 7},
        {"a refused folder and an unreadable log in one walk give both issues",
         either(failAt(WalkStep::openDirectory, {u"Logs/x"_s}, EACCES),
                failAt(WalkStep::readItem, {u"/b.log"_s}, EIO)),
         {u"Application logs [other]"_s, u"Application logs [permission]"_s}, 7},
        {"an unreadable report and a failed folder in one walk give both issues",
         either(failAt(WalkStep::readItem, {u"/a.crash"_s}, EACCES),
                failAt(WalkStep::openDirectory, {u"/two"_s}, EIO)),
         // The log walk meets the failed folder inside DiagnosticReports too.
         {u"Application logs [other]"_s, u"Diagnostic reports [other]"_s, u"Diagnostic reports [permission]"_s}, 7},
        {"an unreadable file of another type is never read, so gives nothing",
         failAt(WalkStep::readItem, {u"/notes.bin"_s}, EIO), {}, 9},
        {"a refused cache sub-folder and an unreadable cache file give both issues",
         either(failAt(WalkStep::openDirectory, {u"/sub"_s}, EACCES),
                failAt(WalkStep::readItem, {u"A-abcdefghijklmnop/f"_s}, EIO)),
         {u"Developer build caches [other]"_s, u"Developer build caches [permission]"_s}, 7},
        {"a refused folder is reported by every walk that meets it",
         failAt(WalkStep::openDirectory, {u"Library/Logs/DiagnosticReports"_s}, EACCES),
         {u"Application logs [permission]"_s, u"Diagnostic reports [permission]"_s}, 6},
    };
    for (const Case &c : cases) {
        ScanService service = makeService();
        // The faults go to the walker and to the listing, which holds a walker of its own, so both
        // ways of reading see the same broken tree.
        service.walker = FileWalker(c.faults);
        service.listDirectory = ScanService::listing(FileWalker(c.faults));
        const ScanReport report = scan(service);
        // Listing order decides which of several issues comes first.
        QStringList issues = issueTexts(report.issues);
        // The expected lists are written in sorted order, with "[other]" before "[permission]".
        issues.sort();
        EXPECT_EQ(issues, c.expectedIssues) << c.name;
        EXPECT_EQ(report.findings.size(), c.expectedFindings) << c.name;
        for (const ScanIssue &issue : report.issues) {
            EXPECT_EQ(issue.message, issue.requiresPermission ? blockedMessage : otherMessage) << c.name;
        }
    }
}

// A folder that cannot be listed costs only the findings of its own stage. The reports are walked
// and not listed, so a.crash turns up in every row.
TEST_F(ScanServiceTest, ListingFailuresFailOnlyTheirStage)
{
    makeTree(m_home.path(), {
        {derivedData + u"A-abcdefghijklmnop/f"_s, 10},
        {reports + u"a.crash"_s, 10, ago(20)},
        {downloads + u"a.zip"_s, 20'000'000, ago(100)},
    });
    struct Case {
        const char *name;
        int derivedDataErrno;
        int downloadsErrno;
        QStringList expectedIssues;
        QStringList expectedFindings;
    };
    // EACCES and EPERM count as missing permission, EIO and ENOTDIR as other failures, and ENOENT
    // as nothing to report, since the folder may simply not exist.
    const Case cases[] = {
        {"refused", EACCES, EPERM, {u"Developer build caches [permission]"_s, u"Downloads [permission]"_s},
         {u"a.crash"_s}},
        {"other failure", EIO, ENOTDIR, {u"Developer build caches [other]"_s, u"Downloads [other]"_s},
         {u"a.crash"_s}},
        {"missing", ENOENT, ENOENT, {}, {u"a.crash"_s}},
        {"readable", 0, 0, {}, {u"A"_s, u"a.crash"_s, u"a.zip"_s}},
    };
    for (const Case &c : cases) {
        ScanService service = makeService();
        service.listDirectory = [&c](const QString &folder) {
            // The service lists just these two folders, so whatever is not DerivedData must be
            // Downloads.
            const int failure = folder.endsWith(u"DerivedData"_s) ? c.derivedDataErrno : c.downloadsErrno;
            if (failure != 0) {
                return DirectoryListing{{}, PlatformError::fromErrno(failure, folder)};
            }
            return ScanService::defaultListDirectory(folder);
        };
        const ScanReport report = scan(service);
        // Compared without sorting: the cache stage runs before the Downloads stage, and their
        // issues keep that order.
        EXPECT_EQ(issueTexts(report.issues), c.expectedIssues) << c.name;
        EXPECT_EQ(names(report.findings), c.expectedFindings) << c.name;
    }
}

TEST_F(ScanServiceTest, UnreadableListedItemsAreReportedOnceAndSkipped)
{
    makeTree(m_home.path(), {{derivedData + u"A-abcdefghijklmnop/f"_s, 10},
                             {downloads + u"a.zip"_s, 20'000'000, ago(100)}});
    ScanService service = makeService();
    // The listing itself succeeds, but three added items carry an error in place of their details.
    // The real items stay in the list and must still be found.
    service.listDirectory = [](const QString &folder) {
        DirectoryListing listing = ScanService::defaultListDirectory(folder);
        for (const QString &name : {u"x.zip"_s, u"y.zip"_s, u"z.txt"_s}) {
            listing.items.append(ListedItem{folder + u'/' + name, std::nullopt,
                                            PlatformError::fromErrno(EACCES, name)});
        }
        return listing;
    };
    const ScanReport report = scan(service);
    // Several unreadable items in one listing are merged into a single issue per stage.
    EXPECT_EQ(issueTexts(report.issues), (QStringList{u"Developer build caches [permission]"_s,
                                                      u"Downloads [permission]"_s}));
    EXPECT_EQ(names(report.findings), (QStringList{u"A"_s, u"a.zip"_s}));
}

// A cancelled scan returns no report at all, not even the findings collected so far. The recorded
// steps show that no later stage is started.
TEST_F(ScanServiceTest, CancellationEndsTheScanWithoutReport)
{
    makeTree(m_home.path(), {
        {derivedData + u"A-abcdefghijklmnop/f"_s, 10},
        {reports + u"a.crash"_s, 10, ago(20)},
        {logs + u"a.log"_s, 70'000, ago(40)},
        {logs + u"b.log"_s, 70'000, ago(40)},
    });
    struct Case {
        const char *name;
        double cancelAtStep;
        bool cancelInsideWalk;
        QList<double> expectedSteps;
    };
    // Fractions are never negative, so -1 means that no progress step asks for the stop.
    const Case cases[] = {
        {"during the log stage", 0.55, false, {0.05, 0.3, 0.55}},
        {"inside the log walk", -1, true, {0.05, 0.3, 0.55}},
        {"during the cache stage", 0.05, false, {0.05}},
        {"during the downloads stage", 0.8, false, {0.05, 0.3, 0.55, 0.8}},
    };
    for (const Case &c : cases) {
        // Made anew for each case, because a stop request cannot be taken back.
        std::stop_source stopSource;
        ScanService service = makeService();
        if (c.cancelInsideWalk) {
            // The injector serves as a probe here: it asks for the stop when the walk reaches
            // a.log and returns 0, so no read error is involved.
            service.walker = FileWalker([&](WalkStep, const QString &p) {
                if (p.endsWith(u"a.log"_s)) {
                    stopSource.request_stop();
                }
                return 0;
            });
        }
        QList<double> steps;
        const auto report = service.scan(
            [&](const ScanProgress &step) {
                steps.append(step.fraction);
                // An exact comparison, so the table must hold the very values the service reports.
                if (step.fraction == c.cancelAtStep) {
                    stopSource.request_stop();
                }
            },
            stopSource.get_token());
        EXPECT_FALSE(report.has_value()) << c.name;
        EXPECT_EQ(steps, c.expectedSteps) << c.name;
    }
}

// Findings are ordered by category first and by falling size within it. Equal sizes keep the order
// in which they were met, which is shown by running the same tree with both listing orders.
TEST_F(ScanServiceTest, FindingsAreSortedByCategoryThenSizeKeepingTies)
{
    makeTree(m_home.path(), {
        {downloads + u"small.zip"_s, 11'000'000, ago(100)},
        {downloads + u"tie-first.zip"_s, 30'000'000, ago(100)},
        {downloads + u"tie-second.zip"_s, 30'000'000, ago(100)},
        {downloads + u"big.zip"_s, 50'000'000, ago(100)},
        {logs + u"log.log"_s, 70'000, ago(40)},
        {reports + u"r1.crash"_s, 5, ago(20)},
        {reports + u"r2.crash"_s, 50, ago(20)},
        {derivedData + u"D-abcdefghijklmnop/f"_s, 1},
    });
    for (const bool reversed : {false, true}) {
        ScanService service = makeService();
        // Listing order decides the order of equal findings.
        service.listDirectory = [reversed](const QString &folder) {
            DirectoryListing listing = ScanService::defaultListDirectory(folder);
            // Sorted by copying in order: GCC 12 takes the items swapped by
            // a sort in place for uninitialized (a false warning).
            QList<qsizetype> order(listing.items.size());
            std::iota(order.begin(), order.end(), 0);
            // Sorts positions by path, so the items themselves stay untouched until they are
            // copied in that order.
            std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
                const QString &first = listing.items.at(a).path;
                const QString &second = listing.items.at(b).path;
                return reversed ? first > second : first < second;
            });
            QList<ListedItem> sorted;
            for (const qsizetype at : order) {
                sorted.append(listing.items.at(at));
            }
            listing.items = sorted;
            return listing;
        };
        // D has a single byte but leads because its category does, and r2.crash with 50 bytes
        // precedes r1.crash with 5. Only the two installers of 30,000,000 bytes change places when
        // the listing is reversed.
        const QStringList expected = {
            u"D"_s, u"r2.crash"_s, u"r1.crash"_s, u"log.log"_s, u"big.zip"_s,
            reversed ? u"tie-second.zip"_s : u"tie-first.zip"_s,
            reversed ? u"tie-first.zip"_s : u"tie-second.zip"_s, u"small.zip"_s,
        };
        EXPECT_EQ(names(scan(service).findings), expected) << reversed;
    }
}

TEST_F(ScanServiceTest, StorageSnapshotReadsTheRootVolume)
{
    ScanService service = makeService();
    QStringList asked;
    // The available space is zero on purpose: it must be passed on as a real value and not be
    // taken for a missing one.
    service.readVolume = [&](const QString &volumePath) {
        asked.append(volumePath);
        return VolumeCapacity{0, 500};
    };
    const StorageSnapshot snapshot = service.storageSnapshot();
    EXPECT_EQ(asked, QStringList{u"/"_s});
    EXPECT_EQ(snapshot.available, 0);
    EXPECT_EQ(snapshot.total, 500);

    // A service without replaced hooks reads the real root volume, where only a total above zero
    // can be expected.
    EXPECT_GT(ScanService().storageSnapshot().total, 0);
}
