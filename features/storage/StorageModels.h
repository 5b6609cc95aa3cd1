#pragma once

#include "core/Date.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One file found by a storage scan, identified by its path.
struct StorageFileItem final {
    // The path as the walk reported it, under the normalized root it was found in.
    QString url;
    qint64 size = 0;
    std::optional<Date> modifiedAt;

    QString id() const { return url; }
    QString displayName() const;

    friend bool operator==(const StorageFileItem &, const StorageFileItem &) = default;
};

size_t qHash(const StorageFileItem &item, size_t seed = 0) noexcept;

// A place a storage scan could not read completely.
struct StorageScanIssue final {
    QUuid id = QUuid::createUuid();
    QString location;
    QString message;

    friend bool operator==(const StorageScanIssue &, const StorageScanIssue &) = default;
};

size_t qHash(const StorageScanIssue &issue, size_t seed = 0) noexcept;

struct LargeFileScanReport final {
    QList<StorageFileItem> files;
    QList<StorageScanIssue> issues;
    Date completedAt;
};

// Files with identical content. The key is "<size>:<sha-256 hex>".
struct DuplicateFileGroup final {
    QString checksum;
    QList<StorageFileItem> files;

    QString id() const { return checksum; }
    qint64 fileSize() const { return files.isEmpty() ? 0 : files.constFirst().size; }
    // What keeping exactly one copy frees.
    qint64 reclaimableBytes() const
    {
        return files.isEmpty() ? 0 : fileSize() * (files.size() - 1);
    }

    friend bool operator==(const DuplicateFileGroup &, const DuplicateFileGroup &) = default;
};

size_t qHash(const DuplicateFileGroup &group, size_t seed = 0) noexcept;

struct DuplicateFileScanReport final {
    QList<DuplicateFileGroup> groups;
    QList<StorageScanIssue> issues;
    Date completedAt;
};
