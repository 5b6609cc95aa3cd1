#pragma once

#include "state/AppViewModel.h"

#include <algorithm>
#include <iterator>

// Calls `onChange` on each change of one of `members` while `receiver`
// lives: how a screen redraws from exactly the state it reads.
template <typename Members, typename OnChange>
QMetaObject::Connection followMembers(AppViewModel &viewModel, QObject *receiver, Members members,
                                      OnChange onChange)
{
    return QObject::connect(&viewModel, &AppViewModel::changed, receiver,
                            [members = std::move(members), onChange](AppViewModel::Member member) {
                                if (std::find(std::begin(members), std::end(members), member) !=
                                    std::end(members)) {
                                    onChange();
                                }
                            });
}
