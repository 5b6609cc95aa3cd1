#pragma once

#include <QString>

#include <optional>

struct VolumeCapacity final {
    qint64 availableBytes = 0;
    qint64 totalBytes = 0;
    // The file system's label; empty when it has none.
    QString label = {};
};

// What statvfs reports of a volume, in units of its fragment size.
struct VolumeFigures final {
    quint64 blocks = 0;
    quint64 freeBlocks = 0;
    // Free blocks an unprivileged user may write to: the file system keeps
    // the rest for root.
    quint64 availableBlocks = 0;
    quint64 fragmentSize = 0;
};

class VolumeInfo final {
public:
    // The volume holding `path` (see capacityOf()); an unreadable volume
    // gives 0 and 0.
    static VolumeCapacity capacity(const QString &path = QStringLiteral("/"));

    // statvfs of `path`; none when it fails.
    static std::optional<VolumeFigures> figures(const QString &path);

    // The space a user can have, in bytes: the total is the blocks in use
    // plus the blocks available, so that total minus available is what df
    // shows as used and the blocks kept for root count as neither. Figures
    // no volume can have (no fragment size, more free blocks than blocks, a
    // size beyond 64 bits) give 0 and 0.
    static VolumeCapacity capacityOf(const VolumeFigures &figures);

    // The label of the file system on `device`, from the links in
    // `labelFolder` (udev's /dev/disk/by-label, whose names escape unsafe
    // bytes as \xHH); empty when no link there leads to the device.
    static QString label(const QString &device,
                         const QString &labelFolder = QStringLiteral("/dev/disk/by-label"));
};
