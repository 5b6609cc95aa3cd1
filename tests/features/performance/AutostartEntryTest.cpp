#include "features/performance/AutostartEntry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(AutostartEntryTest, ReadsTheDesktopEntryGroupOnly)
{
    struct Case {
        const char *name;
        const char *content;
        std::optional<QString> executable;
        bool startsAtLogin;
        bool hidden = false;
        std::optional<QString> entryName = std::nullopt;
    };
    const Case cases[] = {
        {"plain", "[Desktop Entry]\nType=Application\nExec=/usr/bin/tool --flag %U\n",
         QStringLiteral("/usr/bin/tool"), true},
        {"blanks around the sign, CRLF", "[Desktop Entry]\r\nExec = tool arg\r\n", QStringLiteral("tool"), true},
        {"hidden", "[Desktop Entry]\nExec=tool\nHidden=true\n", QStringLiteral("tool"), false, true},
        {"hidden false", "[Desktop Entry]\nExec=tool\nHidden=false\n", QStringLiteral("tool"), true},
        {"disabled", "[Desktop Entry]\nExec=tool\nX-GNOME-Autostart-enabled=false\n", QStringLiteral("tool"), false},
        {"quoted with blanks and escapes",
         "[Desktop Entry]\nExec=\"/opt/My Apps/a\\\\\\\\b\\\\\"c\" --x\n",
         QStringLiteral("/opt/My Apps/a\\b\"c"), true},
        {"string escape \\s", "[Desktop Entry]\nExec=/opt/a\\sb c\n", QStringLiteral("/opt/a"), true},
        {"broken quoting", "[Desktop Entry]\nExec=\"/opt/tool\n", std::nullopt, true},
        {"no Exec", "[Desktop Entry]\nName=Thing\n", std::nullopt, true, false, QStringLiteral("Thing")},
        {"name, not a translation", "[Desktop Entry]\nName[de]=Ding\nName = My Tool \nExec=t\n",
         QStringLiteral("t"), true, false, QStringLiteral("My Tool")},
        {"blank name", "[Desktop Entry]\nName=  \nExec=t\n", QStringLiteral("t"), true},
        {"first key wins", "[Desktop Entry]\nExec=first\nExec=second\n", QStringLiteral("first"), true},
        {"other groups ignored",
         "# comment\n[Desktop Action new]\nName=Other\nExec=other\nHidden=true\n[Desktop Entry]\nExec=main\n"
         "[Desktop Action x]\nX-GNOME-Autostart-enabled=false\n",
         QStringLiteral("main"), true},
    };
    for (const Case &c : cases) {
        const auto entry = AutostartEntry::parse(QByteArrayView(c.content));
        ASSERT_TRUE(entry.has_value()) << c.name;
        EXPECT_EQ(entry->executable, c.executable) << c.name;
        EXPECT_EQ(entry->startsAtLogin, c.startsAtLogin) << c.name;
        EXPECT_EQ(entry->hidden, c.hidden) << c.name;
        EXPECT_EQ(entry->name, c.entryName) << c.name;
    }
}

TEST(AutostartEntryTest, RefusesWhatIsNoDesktopEntry)
{
    EXPECT_FALSE(AutostartEntry::parse("Exec=tool\n").has_value());
    EXPECT_FALSE(AutostartEntry::parse("[Desktop Action x]\nExec=tool\n").has_value());
    EXPECT_FALSE(AutostartEntry::parse("[Desktop Entry]\nExec=\xff\xfe\n").has_value());
}
