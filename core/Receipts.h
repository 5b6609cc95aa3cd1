#pragma once

#include "core/Date.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <algorithm>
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

struct TrashReservation;

// Hears each item of a removal that the Trash took a name for, on the
// removal's worker thread: `intent` just before the item is renamed into the
// Trash, with the outcome it has should that rename hold (its `trashedPath`
// the name the Trash reserved) and what the Trash reserved (heard again when
// the Trash takes another name), and `result` once the move is over, with its outcome (with a
// `trashedPath` when the item is in the Trash, also one that changed during
// its move and could not be put back). Items refused before the Trash took
// a name are heard of by neither.
template <typename Outcome>
struct RemovalWatch final {
    std::function<void(const Outcome &, const TrashReservation &)> intent;
    std::function<void(const Outcome &)> result;
};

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

// Adds to `into` the outcomes of `from`, a receipt of the same run, that it
// lacks, dated by the later of the two: a run's last item may be proven
// only at a later start. One whose place in its run `places` tells goes
// there (an application's bundle before its leftovers), the others last.
// Returns whether `into` changed.
template <typename Receipt>
bool joinOutcomes(Receipt &into, const Receipt &from, const QHash<QUuid, qsizetype> &places = {})
{
    bool changed = false;
    for (const auto &outcome : from.outcomes) {
        const bool held = std::any_of(into.outcomes.cbegin(), into.outcomes.cend(),
                                      [&outcome](const auto &heldOutcome) { return heldOutcome.id == outcome.id; });
        if (!held) {
            const qsizetype place = places.value(outcome.id, into.outcomes.size());
            into.outcomes.insert(std::min(place, into.outcomes.size()), outcome);
            changed = true;
        }
    }
    if (changed && into.createdAt < from.createdAt) {
        into.createdAt = from.createdAt;
    }
    return changed;
}
