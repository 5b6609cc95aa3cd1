/*
 * Supplies the display name and the hash functions for the storage value types, each hash mixing
 * the fields that equality compares, so equal values hash alike.
 */
#include "features/storage/StorageModels.h"

QString StorageFileItem::displayName() const
{
    const qsizetype slash = url.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? url : url.mid(slash + 1);
}

size_t qHash(const StorageFileItem &item, size_t seed) noexcept
{
    // An absent date hashes as 0.0, so has_value() is mixed in too.
    const double modified = item.modifiedAt ? item.modifiedAt->secondsSinceReferenceDate : 0.0;
    return qHashMulti(seed, item.url, item.size, item.modifiedAt.has_value(), modified);
}

size_t qHash(const StorageScanIssue &issue, size_t seed) noexcept
{
    return qHashMulti(seed, issue.id, issue.location, issue.message);
}

size_t qHash(const DuplicateFileGroup &group, size_t seed) noexcept
{
    return qHashMulti(seed, group.checksum, group.files);
}
