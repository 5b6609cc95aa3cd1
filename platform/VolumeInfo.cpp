#include "platform/VolumeInfo.h"

#include <QStorageInfo>

#include <algorithm>

VolumeCapacity VolumeInfo::capacity(const QString &path)
{
    const QStorageInfo storage(path);
    if (!storage.isValid()) {
        return {};
    }
    return {std::max<qint64>(storage.bytesAvailable(), 0), std::max<qint64>(storage.bytesTotal(), 0)};
}
