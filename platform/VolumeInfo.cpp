#include "platform/VolumeInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <cctype>

namespace {

// udev writes every byte it deems unsafe in a link name as "\xHH".
QString decodedLabel(const QString &name)
{
    const QByteArray raw = QFile::encodeName(name);
    QByteArray bytes;
    for (qsizetype i = 0; i < raw.size(); ++i) {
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
    const QStorageInfo storage(path);
    if (!storage.isValid()) {
        return {};
    }
    return {std::max<qint64>(storage.bytesAvailable(), 0), std::max<qint64>(storage.bytesTotal(), 0),
            label(QFile::decodeName(storage.device()))};
}

QString VolumeInfo::label(const QString &device, const QString &labelFolder)
{
    const QString target = QFileInfo(device).canonicalFilePath();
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
