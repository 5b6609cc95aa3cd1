#pragma once

#include "features/storage/StorageModels.h"
#include "platform/FileWalker.h"
#include "platform/Sha256.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stop_token>
#include <variant>

class WorkerPool;

// The read-only scans behind the Large Files and Duplicate Files tools. It
// never opens anything for writing. Problems become issues in the report;
// a cancelled scan returns nothing at all.
class StorageToolsService final {
public:
    // Opens a file for hashing; replaceable so tests can refuse files and
    // watch the reads.
    using HashOpener = std::function<std::variant<HashSource, PlatformError>(const QString &path)>;

    // `threads` bounds the walk and the hashing; 0 picks one per core.
    explicit StorageToolsService(FileWalker walker = FileWalker(), HashOpener opener = {}, int threads = 0);

    std::optional<LargeFileScanReport> scanLargeFiles(const QList<QString> &roots, qint64 minimumSize,
                                                      std::stop_token stop = {}) const;
    std::optional<DuplicateFileScanReport> scanDuplicates(const QList<QString> &roots, qint64 minimumSize,
                                                          std::stop_token stop = {}) const;

    // The scans' own texts.
    static QString folderUnreadableMessage();
    static QString folderMissingMessage();
    static QString folderBlockedMessage();
    static QString skippedItemsMessage(int count);
    static QString duplicateVerificationLocation();
    static QString unreadableFilesMessage(int count);

private:
    struct Walk;

    QList<QString> normalizedRoots(const QList<QString> &roots) const;
    std::optional<Walk> enumerateFiles(WorkerPool &pool, const QList<QString> &roots, qint64 minimumSize,
                                       const std::stop_token &stop) const;
    int threadCount() const;

    FileWalker m_walker;
    HashOpener m_opener;
    int m_threads = 0;
};
