#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace testsupport {

// A small ext4 image in a test's temporary folder, mounted through loop
// devices. Each mount attaches the image to a loop device of its own while
// the earlier ones stay attached, so the volume comes back under another
// device number, as a drive plugged in again does. Whatever it attached or
// mounted is undone when it goes, whatever happened.
class LoopVolume final {
public:
    // The image is made as `imagePath`.
    explicit LoopVolume(QString imagePath);
    ~LoopVolume();
    LoopVolume(const LoopVolume &) = delete;
    LoopVolume &operator=(const LoopVolume &) = delete;

    // Why the volume cannot be made or mounted here, for GTEST_SKIP; none
    // once it is mounted at `mountPoint` (an existing folder).
    std::optional<QString> mount(const QString &mountPoint);
    // Unmounts it; it stays attached.
    void unmount();

private:
    QString m_image;
    bool m_made = false;
    QStringList m_loopDevices;
    QString m_mountPoint;
};

} // namespace testsupport
