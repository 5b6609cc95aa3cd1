#pragma once

#include <QString>

struct VolumeCapacity final {
    qint64 availableBytes = 0;
    qint64 totalBytes = 0;
    // The file system's label; empty when it has none.
    QString label = {};
};

class VolumeInfo final {
public:
    // The volume holding `path`; an unreadable volume gives 0 and 0, and a
    // value the system does not report counts as 0.
    static VolumeCapacity capacity(const QString &path = QStringLiteral("/"));

    // The label of the file system on `device`, from the links in
    // `labelFolder` (udev's /dev/disk/by-label, whose names escape unsafe
    // bytes as \xHH); empty when no link there leads to the device.
    static QString label(const QString &device,
                         const QString &labelFolder = QStringLiteral("/dev/disk/by-label"));
};
