#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The user's well-known folders. Everything outside platform/ asks here
// instead of calling QStandardPaths.
namespace StandardLocations {

enum class UserFolder { downloads, documents, desktop, movies, pictures };

QString homeDirectory();

// The per-user application data folder (~/.local/share); none when the
// platform reports no such location.
std::optional<QString> applicationSupport();

// A user folder as the desktop configures it. A result equal to home (what
// an unset XDG user directory gives) or no result counts as unset and falls
// back to home + the folder's English name.
QString userFolder(UserFolder folder);

// The one Downloads folder shared by the setup, the clean-up scan and the
// clean-up removal.
QString downloadsFolder();

// The desktop's autostart folders, most important first: the user's
// ($XDG_CONFIG_HOME/autostart, default ~/.config/autostart) and one per
// $XDG_CONFIG_DIRS entry (default /etc/xdg). Relative entries are ignored,
// as the base-directory rules ask.
struct AutostartFolders final {
    QString user;
    QStringList allUsers;
};
AutostartFolders autostartFolders();
// The same from the raw environment values (empty when unset).
AutostartFolders autostartFolders(const QString &home, const QString &configHome,
                                  const QString &configDirs);

} // namespace StandardLocations
