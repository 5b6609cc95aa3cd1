#pragma once

#include "core/FolderReadStatus.h"
#include "features/storage/StorageModels.h"
#include "platform/FileWalker.h"

#include <QString>

#include <optional>
#include <stop_token>
#include <vector>

class WorkerPool;

// A collected file with the identity that tells hard links apart.
struct WalkedFile final {
    StorageFileItem item;
    quint64 device = 0;
    quint64 inode = 0;
};

// What walking one scan root gave.
struct RootWalk final {
    // In the order one sequential walk would report them.
    std::vector<WalkedFile> files;
    // Every walk error under the root, the root itself included.
    int skipped = 0;
    // From the last error at the root itself, if there was one.
    std::optional<FolderReadStatus> rootStatus;
};

// Walks one root with every folder listed as its own job on `pool`, and
// merges the results so that they equal what one sequential walk of the
// tree gives: hidden items, package contents and links are skipped, and
// regular files of at least `minimumSize` bytes are collected. Nothing when
// cancelled.
std::optional<RootWalk> walkStorageRoot(const FileWalker &walker, WorkerPool &pool, const QString &root,
                                        qint64 minimumSize, const std::stop_token &stop);
