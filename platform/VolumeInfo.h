#pragma once

#include <QString>

struct VolumeCapacity final {
    qint64 availableBytes = 0;
    qint64 totalBytes = 0;
};

class VolumeInfo final {
public:
    // The volume holding `path`; an unreadable volume gives 0 and 0, and a
    // value the system does not report counts as 0.
    static VolumeCapacity capacity(const QString &path = QStringLiteral("/"));
};
