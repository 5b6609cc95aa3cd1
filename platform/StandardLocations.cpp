/*
 * Turns what Qt and the environment report about the user's folders into paths, cutting trailing
 * slashes so that they can be compared and extended. userFolder looks the folder up in a table and
 * falls back to a name below home. autostartFolders without arguments reads the environment and
 * passes it to the overload that does the work on plain strings.
 */
#include "platform/StandardLocations.h"

#include <QDir>
#include <QStandardPaths>

#include <array>

namespace StandardLocations {
namespace {

struct UserFolderEntry {
    UserFolder folder;
    QStandardPaths::StandardLocation location;
    const char *englishName;
};

constexpr std::array userFolderTable{
    UserFolderEntry{UserFolder::downloads, QStandardPaths::DownloadLocation, "Downloads"},
    UserFolderEntry{UserFolder::documents, QStandardPaths::DocumentsLocation, "Documents"},
    UserFolderEntry{UserFolder::desktop, QStandardPaths::DesktopLocation, "Desktop"},
    UserFolderEntry{UserFolder::movies, QStandardPaths::MoviesLocation, "Videos"},
    UserFolderEntry{UserFolder::pictures, QStandardPaths::PicturesLocation, "Pictures"},
};

const UserFolderEntry &entryFor(UserFolder folder)
{
    for (const auto &entry : userFolderTable) {
        if (entry.folder == folder) {
            return entry;
        }
    }
    // Each UserFolder has a row in the table, so this is reached only by a value outside the enum.
    return userFolderTable.front();
}

// "/data//" becomes "/data", while a lone "/" keeps its slash and an empty path stays empty.
QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/')) {
        path.chop(1);
    }
    return path;
}

} // namespace

QString homeDirectory()
{
    return withoutTrailingSlash(QDir::homePath());
}

std::optional<QString> applicationSupport()
{
    const QString location = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (location.isEmpty()) {
        return std::nullopt;
    }
    return withoutTrailingSlash(location);
}

QString userFolder(UserFolder folder)
{
    const UserFolderEntry &entry = entryFor(folder);
    const QString home = homeDirectory();
    const QString location = withoutTrailingSlash(QStandardPaths::writableLocation(entry.location));
    // Both sides are trimmed, so "/home/u/" still counts as home; documents then gives
    // "/home/u/Documents".
    if (location.isEmpty() || location == home) {
        return QString(home + u'/' + QLatin1String(entry.englishName));
    }
    return location;
}

QString downloadsFolder()
{
    return userFolder(UserFolder::downloads);
}

AutostartFolders autostartFolders()
{
    return autostartFolders(homeDirectory(), qEnvironmentVariable("XDG_CONFIG_HOME"),
                            qEnvironmentVariable("XDG_CONFIG_DIRS"));
}

AutostartFolders autostartFolders(const QString &home, const QString &configHome,
                                  const QString &configDirs)
{
    AutostartFolders folders;
    // An empty value fails this test just as a relative one does, so both give the default.
    const QString userBase =
        configHome.startsWith(u'/') ? withoutTrailingSlash(configHome) : QString(home + u"/.config");
    folders.user = QString(userBase + u"/autostart");
    // The given order is kept: "/a::rel:/b/" gives "/a/autostart" and then "/b/autostart".
    for (const QString &dir : configDirs.split(u':', Qt::SkipEmptyParts)) {
        if (dir.startsWith(u'/')) {
            folders.allUsers.append(QString(withoutTrailingSlash(dir) + u"/autostart"));
        }
    }
    // Also reached when entries were given but none of them was absolute.
    if (folders.allUsers.isEmpty()) {
        folders.allUsers.append(QStringLiteral("/etc/xdg/autostart"));
    }
    return folders;
}

} // namespace StandardLocations
