#pragma once

#include "core/Receipts.h"
#include "platform/Trash.h"

#include <utility>

// One item's way through the Trash as a removal's watch hears of it: the
// intent with each name the Trash reserves, then the result, which is told
// only when an intent went before it.
template <typename Outcome>
class WatchedMove final {
public:
    // `ifMoved`: the item's outcome should the move succeed, but for its
    // `trashedPath`.
    WatchedMove(const RemovalWatch<Outcome> &watch, Outcome ifMoved)
        : m_watch(watch), m_ifMoved(std::move(ifMoved))
    {
    }
    WatchedMove(const WatchedMove &) = delete;
    WatchedMove &operator=(const WatchedMove &) = delete;

    // For the Trash; lives as long as this object.
    TrashReserved reserved()
    {
        return [this](const TrashReservation &reservation) {
            m_announced = true;
            if (m_watch.intent) {
                Outcome intended = m_ifMoved;
                intended.trashedPath = reservation.trashedPath;
                m_watch.intent(intended, reservation);
            }
        };
    }

    // The item's final outcome, passed through.
    Outcome finish(Outcome outcome) const
    {
        if (m_announced && m_watch.result) {
            m_watch.result(outcome);
        }
        return outcome;
    }

private:
    const RemovalWatch<Outcome> &m_watch;
    Outcome m_ifMoved;
    bool m_announced = false;
};
