#pragma once

#include "core/Date.h"

#include <QList>
#include <QString>

#include <optional>

// An application bundle found on disk; identified by its path.
struct InstalledApplication final {
    QString url;
    QString bundleIdentifier;
    QString displayName;
    std::optional<QString> version;
    bool isUserInstalled = false;
    bool parentWritable = false;

    QString id() const { return url; }
    friend bool operator==(const InstalledApplication &, const InstalledApplication &) = default;
};

// A file or folder in the user's Library that belongs to an application;
// identified by its path.
struct ApplicationLeftover final {
    QString url;
    QString displayName;
    QString bundleIdentifier;
    QString kind;
    qint64 size = 0;
    std::optional<Date> modifiedAt;

    QString id() const { return url; }
    friend bool operator==(const ApplicationLeftover &, const ApplicationLeftover &) = default;
};

struct UninstallAnalysis final {
    QList<ApplicationLeftover> leftovers;
    QList<QString> issues;
};
