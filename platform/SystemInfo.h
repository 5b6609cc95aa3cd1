#pragma once

#include <QString>

// Facts about the running system and process that the rest of the code may
// not ask the operating system for directly.
namespace SystemInfo {

struct OperatingSystemVersion final {
    QString name;          // the kernel's own name, e.g. "Linux"
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;
    QString architecture;  // the machine name, e.g. "x86_64"
};

// From uname; parts it cannot give stay empty or zero.
OperatingSystemVersion operatingSystem();

// Splits a kernel release such as "6.1.0-18-amd64" into its leading numbers;
// missing or non-numeric parts count as 0.
OperatingSystemVersion withRelease(QString name, const QString &release, QString architecture);

// True when the process environment holds `name`, whatever its value (also
// when the value is empty).
bool environmentContains(const QString &name);

} // namespace SystemInfo
