/*
 * Reports a volume's total and available bytes and its label. The block counts come from statvfs
 * and are turned into bytes separately, so the arithmetic works on plain figures. The label is
 * found by matching the volume's device against the links in a folder; figures that make no sense
 * give an empty capacity but do not stop that lookup.
 */
#include "platform/VolumeInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <cctype>
#include <sys/statvfs.h>

namespace {

// udev writes every byte it deems unsafe in a link name as "\xHH".
QString decodedLabel(const QString &name)
{
    const QByteArray raw = QFile::encodeName(name);
    QByteArray bytes;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // Bytes are gathered before decoding because one character may span several escapes:
        // "\xc3\xa9" becomes "é". An incomplete escape is kept as it stands.
        if (i + 3 < raw.size() && raw[i] == '\\' && raw[i + 1] == 'x' && std::isxdigit(uchar(raw[i + 2]))
            && std::isxdigit(uchar(raw[i + 3]))) {
            bytes.append(QByteArray::fromHex(raw.mid(i + 2, 2)));
            i += 3;
        } else {
            bytes.append(raw[i]);
        }
    }
    return QString::fromUtf8(bytes);
}

} // namespace

VolumeCapacity VolumeInfo::capacity(const QString &path)
{
    const std::optional<VolumeFigures> read = figures(path);
    if (!read) {
        return {};
    }
    VolumeCapacity capacity = capacityOf(*read);
    capacity.label = label(QFile::decodeName(QStorageInfo(path).device()));
    return capacity;
}

std::optional<VolumeFigures> VolumeInfo::figures(const QString &path)
{
    struct statvfs values {};
    if (::statvfs(QFile::encodeName(path).constData(), &values) != 0) {
        return std::nullopt;
    }
    return VolumeFigures{values.f_blocks, values.f_bfree, values.f_bavail, values.f_frsize};
}

VolumeCapacity VolumeInfo::capacityOf(const VolumeFigures &figures)
{
    // More free blocks than blocks would wrap the unsigned subtraction below.
    if (figures.fragmentSize == 0 || figures.freeBlocks > figures.blocks) {
        return {};
    }
    quint64 userBlocks = 0;
    qint64 total = 0;
    qint64 available = 0;
    // Total is used plus available, leaving out free blocks that ordinary users cannot have: 1000
    // blocks, 300 free and 250 available give 700 + 250 = 950 blocks.
    if (__builtin_add_overflow(figures.blocks - figures.freeBlocks, figures.availableBlocks, &userBlocks)
        || __builtin_mul_overflow(userBlocks, figures.fragmentSize, &total)
        || __builtin_mul_overflow(figures.availableBlocks, figures.fragmentSize, &available)) {
        return {};
    }
    return {available, total};
}

QString VolumeInfo::label(const QString &device, const QString &labelFolder)
{
    const QString target = QFileInfo(device).canonicalFilePath();
    // A dangling link also resolves to an empty path and would match an empty target.
    if (target.isEmpty()) {
        return {};
    }
    const QDir folder(labelFolder);
    for (const QString &name : folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(folder.filePath(name)).canonicalFilePath() == target) {
            return decodedLabel(name);
        }
    }
    return {};
}
