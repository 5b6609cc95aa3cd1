/*
 * Collects a removal's outcomes in two lists; the callbacks from watch() hold this, so the object
 * must stay in place while they are in use.
 */
#pragma once

#include "core/Receipts.h"
#include "platform/Trash.h"

#include <QList>

namespace testsupport {

// What a removal's watch heard, in order.
template <typename Outcome>
struct HeardRemoval {
    QList<Outcome> intents;
    QList<Outcome> results;

    RemovalWatch<Outcome> watch()
    {
        return {[this](const Outcome &outcome, const TrashReservation &) { intents.append(outcome); },
                [this](const Outcome &outcome) { results.append(outcome); }};
    }
};

} // namespace testsupport
