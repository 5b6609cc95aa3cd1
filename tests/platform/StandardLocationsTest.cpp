/*
 * Checks how the per-user and system-wide autostart folders are derived from the home folder and
 * the two XDG configuration values, which are passed in as plain strings so the environment plays
 * no part.
 */
#include "platform/StandardLocations.h"

#include <gtest/gtest.h>

TEST(StandardLocationsTest, AutostartFoldersFollowTheBaseDirectoryRules)
{
    using StandardLocations::autostartFolders;
    const auto defaults = autostartFolders(QStringLiteral("/home/u"), {}, {});
    EXPECT_EQ(defaults.user, QStringLiteral("/home/u/.config/autostart"));
    EXPECT_EQ(defaults.allUsers, QStringList{QStringLiteral("/etc/xdg/autostart")});

    // The trailing slash of "/cfg/" is not doubled in the result. In the list, "relative" and the
    // empty entry between the two colons are dropped, and the two absolute entries keep their
    // order.
    const auto set = autostartFolders(QStringLiteral("/home/u"), QStringLiteral("/cfg/"),
                                      QStringLiteral("/a:relative::/b/"));
    EXPECT_EQ(set.user, QStringLiteral("/cfg/autostart"));
    EXPECT_EQ(set.allUsers, (QStringList{QStringLiteral("/a/autostart"), QStringLiteral("/b/autostart")}));

    // A relative XDG_CONFIG_HOME is ignored; only relative dirs give the default.
    EXPECT_EQ(autostartFolders(QStringLiteral("/home/u"), QStringLiteral("cfg"), QStringLiteral("rel")).user,
              QStringLiteral("/home/u/.config/autostart"));
    EXPECT_EQ(autostartFolders(QStringLiteral("/home/u"), {}, QStringLiteral("rel")).allUsers,
              QStringList{QStringLiteral("/etc/xdg/autostart")});
}
