#pragma once

#include "core/Date.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// One item's result in a move to the Trash by the clean-up removal or the
// storage tools.
struct CleanupOutcome final {
    QUuid id;
    QString displayName;
    QString originalPath;
    std::optional<QString> trashedPath;
    qint64 size = 0;
    bool succeeded = false;
    QString message;

    friend bool operator==(const CleanupOutcome &, const CleanupOutcome &) = default;
};

// Called on the removal's worker thread right after an item reaches the
// Trash, with its outcome (`trashedPath` set): every item that moved, and
// one that changed during its move and could not be put back.
using CleanupItemMoved = std::function<void(const CleanupOutcome &)>;

// One removal run of the clean-up removal or the storage tools.
struct CleanupReceipt final {
    QUuid id;
    Date createdAt;
    QList<CleanupOutcome> outcomes;

    qsizetype succeededCount() const;
    qsizetype failedCount() const { return outcomes.size() - succeededCount(); }
    qint64 reclaimedBytes() const;

    friend bool operator==(const CleanupReceipt &, const CleanupReceipt &) = default;
};

// One item's result in an uninstall.
struct UninstallOutcome final {
    QUuid id;
    QString displayName;
    QString originalPath;
    std::optional<QString> trashedPath;
    bool succeeded = false;
    QString message;

    friend bool operator==(const UninstallOutcome &, const UninstallOutcome &) = default;
};

// The same for an uninstall's items.
using UninstallItemMoved = std::function<void(const UninstallOutcome &)>;

// One uninstall run: the application bundle's outcome first, then one per
// chosen leftover.
struct UninstallReceipt final {
    QUuid id;
    QString applicationName;
    QString bundleIdentifier;
    Date createdAt;
    QList<UninstallOutcome> outcomes;

    qsizetype succeededCount() const;
    qsizetype failedCount() const { return outcomes.size() - succeededCount(); }

    friend bool operator==(const UninstallReceipt &, const UninstallReceipt &) = default;
};
