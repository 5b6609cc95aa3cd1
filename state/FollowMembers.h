#pragma once

#include "state/AppViewModel.h"

#include <algorithm>
#include <array>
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

// Calls `apply` with whether anything can open a folder, now and on each
// change while `receiver` lives: what opens or reveals one shows only then.
template <typename Apply>
void followFolderOpening(AppViewModel &viewModel, QObject *receiver, Apply apply)
{
    apply(viewModel.canOpenFolders());
    followMembers(viewModel, receiver, std::array{AppViewModel::Member::canOpenFolders},
                  [&viewModel, apply] { apply(viewModel.canOpenFolders()); });
}
