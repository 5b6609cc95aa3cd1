#pragma once

#include "features/storage/StorageWalk.h"
#include "platform/PlatformError.h"
#include "platform/Sha256.h"

#include <QString>

#include <functional>
#include <optional>
#include <stop_token>
#include <variant>
#include <vector>

class WorkerPool;

struct DuplicateHashes final {
    // Per walked file: "<size>:<sha-256 hex>" when its whole content was
    // hashed; nothing for a file no other file can match, or one that could
    // not be read.
    std::vector<std::optional<QString>> keys;
    // Files that could not be read to the end.
    int unreadable = 0;
};

// Proves which of `files` have identical content. Only files whose size
// another file shares are opened; hard links of one file are read once; the
// first 64 KiB of each candidate are hashed first and only files whose
// prefix another candidate shares are read on, from where they stopped, so
// no byte is read twice. Files still alike are read side by side and compared
// byte for byte with one of them, which alone is hashed on: equal content has
// its digest. Work runs in parallel on `pool`; the result does not depend on
// its order. Nothing when cancelled.
std::optional<DuplicateHashes> hashDuplicateCandidates(
    const std::vector<WalkedFile> &files,
    const std::function<std::variant<HashSource, PlatformError>(const QString &)> &open, WorkerPool &pool,
    const std::stop_token &stop);
