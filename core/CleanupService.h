#pragma once

#include "core/Date.h"
#include "core/Models.h"
#include "platform/Trash.h"

#include <QList>
#include <QString>

#include <functional>

// Moves confirmed clean-up findings to the Trash, each checked once more
// against its category's folder just before it moves. Never deletes.
struct CleanupService final {
    QString homeDirectory = defaultHomeDirectory();
    QString downloadsDirectory = defaultDownloadsDirectory();
    TrashLocation trashLocation = TrashLocation::standard();
    std::function<Date()> now = &Date::now;

    // One outcome per finding, in the given order; a refused or failed item
    // never stops the run. The receipt is dated after the last item.
    // `watch` hears of each item on its way into the Trash.
    CleanupReceipt moveToTrash(const QList<CleanupFinding> &findings,
                               const RemovalWatch<CleanupOutcome> &watch = {}) const;

    static QString defaultHomeDirectory();
    static QString defaultDownloadsDirectory();

private:
    CleanupOutcome moveOne(const Trash &trash, const CleanupFinding &finding,
                           const RemovalWatch<CleanupOutcome> &watch) const;
};
