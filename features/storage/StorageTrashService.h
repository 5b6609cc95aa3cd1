#pragma once

#include "core/Receipts.h"
#include "features/storage/StorageModels.h"
#include "platform/Trash.h"

#include <QList>
#include <QString>

// Moves files chosen from a storage scan to the Trash, each only after it is
// checked again against the scanned folders and its scanned size and date.
// Nothing is deleted. The checks run on the item as the move finds it, so a
// file changed or swapped after the check is not moved either.
class StorageTrashService final {
public:
    // Largest accepted difference between the scanned and the current date.
    static constexpr double modificationDateTolerance = 1.0;

    explicit StorageTrashService(TrashLocation location = TrashLocation::standard());

    // One outcome per item, in order; never stops early. `watch` hears of
    // each item on its way into the Trash.
    CleanupReceipt moveToTrash(const QList<StorageFileItem> &items, const QList<QString> &allowedRoots,
                               const RemovalWatch<CleanupOutcome> &watch = {}) const;

private:
    CleanupOutcome move(const StorageFileItem &item, const QList<QString> &canonicalRoots,
                        const RemovalWatch<CleanupOutcome> &watch) const;

    Trash m_trash;
};
