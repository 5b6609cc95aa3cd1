#pragma once

#include "core/Date.h"
#include "core/Receipts.h"
#include "platform/AppendOnlyFile.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// What a journal holds, one receipt per run in the order the runs began:
// the items each run had moved to the Trash, dated by its last one.
struct RemovalJournalContents final {
    QList<CleanupReceipt> cleanupReceipts;
    QList<UninstallReceipt> uninstallReceipts;
};

// The receipts of removals as they run, kept beside the receipt stores
// ("removals.journal" in the "Orvelo Velmor" folder): one line per item as
// it reaches the Trash, so that a run ended by a kill or a power loss still
// leaves a receipt of exactly what it moved. A line is a compact JSON object:
//   {"run": receipt id, "store": "cleanup" | "uninstall", "at": date,
//    "outcome": the item's outcome as its receipt holds it,
//    and for an uninstall "applicationName" and "bundleIdentifier"}.
// A last line without its newline was cut short by a kill and is left out;
// a line written after it starts on a line of its own. Lines reach the file
// at once (a kill loses none) and the disk within a second (a power loss
// loses at most that); `sync` puts them there at once.
//
// Recording is safe from any thread; it does file work only.
class RemovalJournal final {
public:
    // How long a written line may wait for its flush to the disk.
    static constexpr std::chrono::milliseconds syncInterval{1000};

    // No path: there is no folder to keep it in, and nothing is kept.
    explicit RemovalJournal(std::optional<QString> path);
    // Flushes what is not on the disk yet.
    ~RemovalJournal();
    RemovalJournal(const RemovalJournal &) = delete;
    RemovalJournal &operator=(const RemovalJournal &) = delete;

    // "<applicationSupport>/Orvelo Velmor/removals.journal", beside the
    // receipt stores; none without that folder.
    static std::optional<QString> pathIn(const std::optional<QString> &applicationSupport);
    static std::optional<QString> standardPath();

    const std::optional<QString> &path() const { return m_path; }

    // One item of the clean-up or storage-tool run `run` is in the Trash.
    void record(const QUuid &run, const CleanupOutcome &outcome);
    // One item of the uninstall run `run` of that application is in the Trash.
    void record(const QUuid &run, const QString &applicationName, const QString &bundleIdentifier,
                const UninstallOutcome &outcome);
    // Flushes every line written so far to the disk: the end of a run.
    void sync();

    // The complete lines, as receipts; a line cut short or not understood
    // is left out. A journal that is no regular file, or too large to read,
    // reads as empty.
    RemovalJournalContents read() const;
    // Drops the lines of `runs`, whose receipts are saved; a journal left
    // with no line is removed. A journal that cannot be read is set aside,
    // never read through a link or deleted.
    void forget(const QSet<QUuid> &runs);

private:
    void append(const QByteArray &line);
    // With the lock held.
    void syncLocked();
    void keepSyncing(std::stop_token stop);

    std::optional<QString> m_path;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::optional<AppendOnlyFile> m_file;
    bool m_unsynced = false;
    std::chrono::steady_clock::time_point m_lastSync;
    // Started with the first line: most runs of the application never remove.
    std::jthread m_syncer;
};
