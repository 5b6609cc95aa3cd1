#pragma once

#include "core/Date.h"
#include "core/Receipts.h"
#include "platform/AppendOnlyFile.h"
#include "platform/FileStat.h"
#include "platform/PlatformError.h"
#include "platform/Trash.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// One item of one run, as the journal's lines name it.
struct JournalItem final {
    QUuid run;
    QUuid item;

    friend bool operator==(const JournalItem &, const JournalItem &) = default;
    friend size_t qHash(const JournalItem &key, size_t seed = 0) { return qHashMulti(seed, key.run, key.item); }
};

// An item whose last line is its intent while the Trash does not hold what
// that move reserved: its move ended before the rename, and may have left
// its info file.
struct UnmovedItem final {
    QUuid run;
    TrashReservation reservation;
    QString originalPath;

    friend bool operator==(const UnmovedItem &, const UnmovedItem &) = default;
};

// What a journal holds, one receipt per run in the order the runs began:
// the items each run moved, dated by its last one.
struct RemovalJournalContents final {
    QList<CleanupReceipt> cleanupReceipts;
    QList<UninstallReceipt> uninstallReceipts;
    // Every run the journal names, with a receipt or without.
    QSet<QUuid> runs;
    // Items told last by an intent whose Trash cannot be looked into now (a
    // volume that is not mounted): they are in no receipt here, and their
    // lines stay for a later read. The rest of their runs is not held up.
    QSet<JournalItem> waiting;
    // The items told last by an intent that the Trash does not hold.
    QList<UnmovedItem> unmoved;
    // The place of each item of the receipts among its run's, where its
    // line tells: an item proven at a later start joins its receipt there.
    QHash<QUuid, qsizetype> places;
};

// The receipts of removals as they run, kept beside the receipt stores
// ("removals.journal" in the "Orvelo Velmor" folder), so that a run ended by
// a kill or a power loss still leaves a receipt of exactly what it moved.
// Each item the Trash takes a name for has two lines: its intent just
// before the rename, with the outcome it has should the rename hold (its
// Trash name included) and what the rename will leave there, and its result
// after the move. A line is a compact JSON object:
//   {"run": receipt id, "store": "cleanup" | "uninstall", "at": date,
//    "outcome": the item's outcome as its receipt holds it,
//    for an uninstall "applicationName" and "bundleIdentifier",
//    and on an intent "intent": true and
//    "trashItem": {"device": decimal text, "inode": decimal text,
//                  "deletionDate": the info file's DeletionDate,
//                  "fileSystemId": the Trash volume's file system id as
//                  decimal text, "home": true for the home Trash},
//    and "place": the item's place among its run's}.
// Journals written before intents were kept hold result lines alone; intents
// of a later version without "trashItem" prove nothing. A "trashItem"
// without "fileSystemId" (written before it was kept, or where the file
// system could not be asked) tells its volume by the device alone.
// A last line without its newline was cut short by a kill and is left out;
// a line written after it starts on a line of its own. A line not understood
// (one of a later version, or anything else) is never dropped. Lines reach
// the file at once (a kill loses none) and the disk within a second (a power
// loss loses at most that); `sync` puts them there at once.
//
// Recording is safe from any thread; it does file work only.
class RemovalJournal final {
public:
    // What the Trash tells of the item a move from `originalPath` reserved.
    using TrashHolds = std::function<TrashPresence(const TrashReservation &reservation, const QString &originalPath)>;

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

    // A line for one item of the clean-up or storage-tool run `run`: its
    // result, or with the Trash's reservation its intent.
    // `place`: the item's place in its run, negative when unknown.
    void record(const QUuid &run, const CleanupOutcome &outcome,
                const std::optional<TrashReservation> &intent = std::nullopt, qsizetype place = -1);
    // A line for one item of the uninstall run `run` of that application.
    void record(const QUuid &run, const QString &applicationName, const QString &bundleIdentifier,
                const UninstallOutcome &outcome, const std::optional<TrashReservation> &intent = std::nullopt,
                qsizetype place = -1);
    // What a run's removal service tells, recorded as its lines; the journal
    // must outlive the run.
    RemovalWatch<CleanupOutcome> watch(const QUuid &run);
    RemovalWatch<UninstallOutcome> watch(const QUuid &run, const QString &applicationName,
                                         const QString &bundleIdentifier);
    // Flushes every line written so far to the disk: the end of a run.
    void sync();
    // The first failure to write or flush a line of `run`, told once; the
    // run went on without that line.
    std::optional<PlatformError> takeFailure(const QUuid &run);
    // Whether this journal has written a line of `run`: a run of this
    // process, not one an earlier process left.
    bool writes(const QUuid &run) const;

    // The complete lines, as receipts. Each item is told by its last line
    // (an intent followed by its result is one outcome, and so is the same
    // line twice). A result written after the rename proves the move,
    // whatever the Trash holds now. An intent proves it only while
    // `inTrash` holds the very item it reserved; one whose Trash cannot be
    // looked into now waits alone. A line cut short or not understood is
    // left out, and so are the runs `wanted` refuses. A journal that is no
    // regular file of the user's own, or that others may write, reads as
    // empty. The file is read a line at a time, whatever its size, and
    // lines may be written meanwhile. None when `stopped` says so part-way.
    std::optional<RemovalJournalContents> read(const TrashHolds &inTrash, const std::function<bool()> &stopped = {},
                                               const std::function<bool(const QUuid &)> &wanted = {}) const;
    // Drops the lines of `runs`, whose receipts are saved, but for those of
    // the items `keeping` names, and lines cut short; a journal left with no
    // line is removed. A journal that cannot be read (or is not the user's
    // own) is set aside, never read through a link or deleted. One that
    // holds a line not understood is copied aside whole
    // ("<journal>.not-understood-<date>"), then replaced by the lines this
    // version still needs; until that new journal is in place it stays as
    // it was.
    void forget(const QSet<QUuid> &runs, const QSet<JournalItem> &keeping = {});

private:
    void append(const QUuid &run, const QJsonObject &line);
    // With the lock held.
    void syncLocked();
    void noteFailureLocked(const QUuid &run, const PlatformError &error);
    void keepSyncing(std::stop_token stop);

    // The file the last read found and the runs in it, when it understood
    // every line: forgetting every run while the file is unchanged needs no
    // second read.
    struct LastRead {
        FileStat file;
        QSet<QUuid> runs;
    };

    std::optional<QString> m_path;
    mutable std::mutex m_mutex;
    mutable std::optional<LastRead> m_lastRead;
    std::condition_variable_any m_wake;
    std::optional<AppendOnlyFile> m_file;
    // The runs this journal has written lines of.
    QSet<QUuid> m_ownRuns;
    // The runs of the lines not flushed yet.
    QSet<QUuid> m_unsyncedRuns;
    QHash<QUuid, PlatformError> m_failures;
    std::chrono::steady_clock::time_point m_lastSync;
    // Started with the first line: most runs of the application never remove.
    std::jthread m_syncer;
};
