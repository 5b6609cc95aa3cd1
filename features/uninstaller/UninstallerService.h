#pragma once

#include "core/Models.h"
#include "features/uninstaller/UninstallSafetyError.h"
#include "platform/FileWalker.h"
#include "platform/Trash.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <variant>

// Where the uninstaller looks and where it moves things. Tests build fake
// Applications and Library folders and a Trash of their own.
struct UninstallerEnvironment final {
    // Bundles found here are user-installed.
    QString personalApplications;
    QString systemApplications;
    // The user's Library folder, home of the six leftover places.
    QString library;
    TrashLocation trash;
    FileWalker walker;
    // Whether the current user may write into a folder.
    std::function<bool(const QString &folder)> isWritableFolder;

    // The real home's "Applications" and "Library", "/Applications" and
    // the user's Trash.
    static UninstallerEnvironment standard();
};

// Lists installed applications, finds their leftovers in the Library folder
// and moves an application with the chosen leftovers to the Trash. Every
// operation blocks and reports its problems inside its result.
class UninstallerService final {
public:
    explicit UninstallerService(UninstallerEnvironment environment = UninstallerEnvironment::standard());

    // Sorted by display name, case-insensitively; equal names keep the
    // order they were found in.
    QList<InstalledApplication> scanApplications() const;
    UninstallAnalysis analyze(const InstalledApplication &application) const;
    // The bundle's outcome first, then one per leftover in the order given.
    // Leftovers move only when the bundle moved. `watch` hears of each item
    // on its way into the Trash.
    UninstallReceipt moveToTrash(const InstalledApplication &application,
                                 const QList<ApplicationLeftover> &leftovers,
                                 const RemovalWatch<UninstallOutcome> &watch = {}) const;

private:
    using Refusal = std::variant<UninstallSafetyError, PlatformError>;

    // The one rule for which identifiers the uninstaller works with at all:
    // it keeps "/", ".." and anything unusual out of the paths built from them.
    static bool isSafeBundleIdentifier(const QString &identifier);
    qint64 directorySize(const QString &folder) const;

    std::optional<QString> bundleIdentifierAt(const QString &bundlePath) const;
    std::optional<Refusal> validate(const QString &path, const InstalledApplication &application) const;
    // The part of the validation that decides what the item is allowed to
    // be; repeated on the values the Trash reads just before the move.
    std::optional<UninstallSafetyError> placeRefusal(const QString &standardizedPath,
                                                     const InstalledApplication &application) const;
    UninstallOutcome moveItem(const QString &path, const InstalledApplication &application,
                              const RemovalWatch<UninstallOutcome> &watch) const;

    UninstallerEnvironment m_environment;
};
