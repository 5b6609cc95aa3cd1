#pragma once

#include "platform/PathUtils.h"
#include "state/BackgroundTask.h"
#include "support/StorageTestSupport.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace storagetest {

constexpr qint64 mebibyte = 1'048'576;
constexpr qint64 largeMinimum = 100 * mebibyte;
// The duplicate finder's message once copies are found.
inline const QString duplicateFound =
    QStringLiteral("Select only the copies you recognize. Orvelo always requires one copy to remain.");

// Holds every walk step while closed, so a scan can be caught mid-walk.
// Walks run in parallel, hence the atomics. Leaving the test, early or not,
// opens it and waits for the walks, which refer to it.
struct ScanGate final {
    ScanGate() = default;
    ScanGate(const ScanGate &) = delete;
    ScanGate &operator=(const ScanGate &) = delete;
    ~ScanGate()
    {
        closed = false;
        background::waitForDone(20'000);
    }

    std::atomic<bool> closed = false;
    std::atomic<int> arrived = 0;

    FileWalker walker()
    {
        return FileWalker([this](WalkStep, const QString &) {
            if (closed) {
                ++arrived;
                while (closed) {
                    QThread::msleep(2);
                }
            }
            return 0;
        });
    }
};

// A state object on a temporary home whose folders the tests fill with real
// files: sparse ones for sizes, a seeded first block where content matters.
class StorageHome final {
public:
    StorageHome() : home(PathUtils::canonical(fixture.homePath())) { fixture.defaults.setBool(setupDoneKey(), true); }

    // `gate` holds the scans' walks; the storage figure counts its readings.
    std::unique_ptr<AppViewModel> makeViewModel(ScanGate *gate = nullptr)
    {
        AppEnvironment environment = fixture.environment();
        if (gate != nullptr) {
            environment.storageToolsService = StorageToolsService(gate->walker());
        }
        environment.scanService.readVolume = [readings = volumeReadings](const QString &) {
            const int count = ++*readings;
            return VolumeCapacity{count * 100, 10'000};
        };
        return std::make_unique<AppViewModel>(environment);
    }

    QString folder(const QString &name) const { return home + u'/' + name; }

    // An approved folder, created empty when missing.
    QString approve(AppViewModel &model, const QString &name, bool create = true) const
    {
        if (create) {
            testsupport::makeEntry(home, {name, 0, std::nullopt, true});
        }
        model.setFolderAccess(folder(name), true);
        return folder(name);
    }

    // A file of `size` bytes whose content is told apart by `seed`.
    QString file(const QString &relative, qint64 size, int seed = 0) const
    {
        testsupport::makeEntry(home, {relative, size, std::nullopt, false, {}, pattern(seed, 4096)});
        return home + u'/' + relative;
    }

    static QString setupDoneKey() { return QStringLiteral("orvelo.folderAccessSetup.v2"); }

    testsupport::AppFixture fixture;
    const QString home;
    std::shared_ptr<std::atomic<int>> volumeReadings = std::make_shared<std::atomic<int>>(0);
};

// Whether the scan ended in time; callers assert it.
[[nodiscard]] inline bool waitForLargeFileScan(const AppViewModel &model)
{
    return QTest::qWaitFor([&] { return !model.isScanningLargeFiles(); }, 20'000);
}

[[nodiscard]] inline bool waitForDuplicateScan(const AppViewModel &model)
{
    return QTest::qWaitFor([&] { return !model.isScanningDuplicates(); }, 20'000);
}

inline QStringList paths(const QList<StorageFileItem> &files)
{
    QStringList result;
    for (const StorageFileItem &file : files) {
        result.append(file.url);
    }
    return result;
}

inline QList<QStringList> groupPaths(const QList<DuplicateFileGroup> &groups)
{
    QList<QStringList> result;
    for (const DuplicateFileGroup &group : groups) {
        result.append(paths(group.files));
    }
    return result;
}

inline QStringList reviewPaths(const QList<RemovalReviewItem> &items)
{
    QStringList result;
    for (const RemovalReviewItem &item : items) {
        result.append(item.url);
    }
    return result;
}

// The copy of the current results at `path`; fails the test when absent.
inline StorageFileItem duplicateCopy(const AppViewModel &model, const QString &path)
{
    for (const DuplicateFileGroup &group : model.duplicateGroups()) {
        for (const StorageFileItem &copy : group.files) {
            if (copy.url == path) {
                return copy;
            }
        }
    }
    ADD_FAILURE() << "no copy at " << path.toStdString();
    return {};
}

} // namespace storagetest
