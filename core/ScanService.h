#pragma once

#include "core/Date.h"
#include "core/Models.h"
#include "platform/FileStat.h"
#include "platform/FileWalker.h"
#include "platform/PlatformError.h"
#include "platform/VolumeInfo.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stop_token>

// One item of a one-level listing, with its values read along.
struct ListedItem final {
    QString path;
    // Absent when the item's values could not be read; `error` says why.
    std::optional<FileStat> stat;
    std::optional<PlatformError> error;
};

// A folder's direct contents, or why the folder could not be listed.
struct DirectoryListing final {
    QList<ListedItem> items;
    std::optional<PlatformError> failure;
};

// Called from the scanning thread, so a replacement must be thread-safe.
using ListDirectoryFunction = std::function<DirectoryListing(const QString &folder)>;

// The read-only clean-up scanner: four fixed places under the home folder.
// A copy is an independent scanner; nothing is kept between scans.
struct ScanService final {
    using ProgressCallback = std::function<void(const ScanProgress &)>;

    QString homeDirectory = defaultHomeDirectory();
    bool includesDownloads = true;
    ListDirectoryFunction listDirectory = defaultListDirectory;

    // The Downloads folder of the fourth stage, as the desktop configures it.
    QString downloadsDirectory = defaultDownloadsDirectory();
    // The recursive walks of the report and log stages and of the cache
    // measurement; tests inject refusals through its fault injector.
    FileWalker walker;
    std::function<bool(const QString &bundleIdentifier)> isApplicationRunning =
        defaultIsApplicationRunning;
    std::function<Date()> now = &Date::now;
    std::function<VolumeCapacity(const QString &path)> readVolume = defaultReadVolume;

    // Runs the four stages in order. `progress` is called on the scanning
    // thread before each stage and at the end, and the scan does not go on
    // until it returns: a caller that blocks in it until the step is on
    // screen gets each step shown before its stage starts. A cancelled scan
    // returns no report; nothing else makes it fail.
    std::optional<ScanReport> scan(const ProgressCallback &progress, std::stop_token stop = {}) const;

    // The capacity of the volume holding "/". Never fails: unreadable is 0.
    StorageSnapshot storageSnapshot() const;

    // The folder's direct contents with their values, hidden items skipped,
    // never through a link.
    static DirectoryListing defaultListDirectory(const QString &folder);
    // The same listing made with the given walker (and its injected faults).
    static ListDirectoryFunction listing(FileWalker walker);

    static QString defaultHomeDirectory();
    static QString defaultDownloadsDirectory();
    static bool defaultIsApplicationRunning(const QString &bundleIdentifier);
    static VolumeCapacity defaultReadVolume(const QString &path);
};
