/*
 * Checks how AutostartEntry reads desktop entry text and decides whether an entry is shown on a
 * desktop. The first three tests hand raw bytes to parse, which gives an empty optional when there
 * is no usable Desktop Entry group, and otherwise an entry whose fields are compared one by one.
 * The last test fills the two desktop lists directly and asks isShownIn, so it does not depend on
 * the parser.
 */
#include "features/performance/AutostartEntry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(AutostartEntryTest, ReadsTheDesktopEntryGroupOnly)
{
    // The last two members have defaults, so rows that neither hide the entry nor name it can
    // leave them out.
    struct Case {
        const char *name;
        const char *content;
        std::optional<QString> executable;
        bool enabled;
        bool hidden = false;
        std::optional<QString> entryName = std::nullopt;
    };
    // String escapes are undone before the command is split. In the quoted row the file holds
    // a\\\\b\\"c; the first pass makes a\\b\"c of it and the quoting rules then a\b"c. Likewise
    // /opt/a\sb c becomes "/opt/a b c", whose first word is /opt/a. Broken quoting loses the
    // executable but not the entry.
    const Case cases[] = {
        {"plain", "[Desktop Entry]\nType=Application\nExec=/usr/bin/tool --flag %U\n",
         QStringLiteral("/usr/bin/tool"), true},
        {"blanks around the sign, CRLF", "[Desktop Entry]\r\nExec = tool arg\r\n", QStringLiteral("tool"), true},
        {"hidden", "[Desktop Entry]\nExec=tool\nHidden=true\n", QStringLiteral("tool"), true, true},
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
        // Ends the test on a refused entry, since the lines below read the optional's content.
        ASSERT_TRUE(entry.has_value()) << c.name;
        EXPECT_EQ(entry->executable, c.executable) << c.name;
        EXPECT_EQ(entry->enabled, c.enabled) << c.name;
        EXPECT_EQ(entry->hidden, c.hidden) << c.name;
        EXPECT_EQ(entry->name, c.entryName) << c.name;
    }
}

// Keys before any group header, a file with only another group, and bytes that are not valid UTF-8
// are all refused as a whole, instead of giving an entry with empty fields.
TEST(AutostartEntryTest, RefusesWhatIsNoDesktopEntry)
{
    EXPECT_FALSE(AutostartEntry::parse("Exec=tool\n").has_value());
    EXPECT_FALSE(AutostartEntry::parse("[Desktop Action x]\nExec=tool\n").has_value());
    EXPECT_FALSE(AutostartEntry::parse("[Desktop Entry]\nExec=\xff\xfe\n").has_value());
}

TEST(AutostartEntryTest, ReadsTheDesktopListsAndTryExec)
{
    struct Case {
        const char *name;
        const char *lines;
        // Optional because a missing list and an empty one differ: without OnlyShowIn there is no
        // restriction, while an empty one matches no desktop.
        std::optional<QStringList> onlyShowIn;
        QStringList notShowIn;
        std::optional<QString> tryExec;
    };
    // A separator at the end adds no empty name, and neither does a doubled one. The value
    // a\;b;c\sd;; gives "a;b" and "c d": an escaped separator belongs to the name, and \s stands
    // for a blank.
    const Case cases[] = {
        {"none", "", std::nullopt, {}, std::nullopt},
        {"lists with the trailing separator", "OnlyShowIn=GNOME;XFCE;\nNotShowIn=KDE;\n",
         QStringList{QStringLiteral("GNOME"), QStringLiteral("XFCE")}, {QStringLiteral("KDE")}, std::nullopt},
        {"without it, blanks kept", "OnlyShowIn=GNOME;X Desk\n",
         QStringList{QStringLiteral("GNOME"), QStringLiteral("X Desk")}, {}, std::nullopt},
        {"escaped separator and escapes", "NotShowIn=a\\;b;c\\sd;;\n", std::nullopt,
         {QStringLiteral("a;b"), QStringLiteral("c d")}, std::nullopt},
        // Present but empty: shown nowhere.
        {"empty OnlyShowIn", "OnlyShowIn=\n", QStringList{}, {}, std::nullopt},
        {"TryExec", "TryExec=/usr/bin/tool\n", std::nullopt, {}, QStringLiteral("/usr/bin/tool")},
        {"TryExec with an escaped blank", "TryExec=my\\stool\n", std::nullopt, {}, QStringLiteral("my tool")},
        {"blank TryExec", "TryExec= \n", std::nullopt, {}, std::nullopt},
    };
    for (const Case &c : cases) {
        // Each row supplies only the lines under test; the group header and an Exec line are put
        // in front.
        const auto entry = AutostartEntry::parse(QByteArray(QByteArray("[Desktop Entry]\nExec=t\n") + c.lines));
        ASSERT_TRUE(entry.has_value()) << c.name;
        EXPECT_EQ(entry->onlyShowIn, c.onlyShowIn) << c.name;
        EXPECT_EQ(entry->notShowIn, c.notShowIn) << c.name;
        EXPECT_EQ(entry->tryExec, c.tryExec) << c.name;
    }
}

// The desktop names are tried in order, and the first one found in either list settles the answer.
// If none is found, the entry is shown unless an OnlyShowIn list exists.
TEST(AutostartEntryTest, TheFirstDesktopNamedInAListDecides)
{
    struct Case {
        const char *name;
        std::optional<QStringList> onlyShowIn;
        QStringList notShowIn;
        QStringList desktops;
        bool shown;
    };
    const QStringList gnome{QStringLiteral("GNOME")};
    const QStringList kde{QStringLiteral("KDE")};
    const QStringList ubuntuGnome{QStringLiteral("ubuntu"), QStringLiteral("GNOME")};
    // With the desktops ubuntu and GNOME, an entry only for ubuntu but not for GNOME is shown,
    // because ubuntu is met first. With the lists swapped the same order hides it.
    const Case cases[] = {
        {"no lists", std::nullopt, {}, {}, true},
        {"no lists, a desktop", std::nullopt, {}, gnome, true},
        {"only in, no desktop", gnome, {}, {}, false},
        {"only in, it", gnome, {}, gnome, true},
        {"only in, another", gnome, {}, kde, false},
        {"only in, its second name", gnome, {}, ubuntuGnome, true},
        {"not in, it", std::nullopt, gnome, gnome, false},
        {"not in, another", std::nullopt, gnome, kde, true},
        {"not in, its second name", std::nullopt, gnome, ubuntuGnome, false},
        {"first name shown, second not", QStringList{QStringLiteral("ubuntu")}, gnome, ubuntuGnome, true},
        {"first name not, second shown", gnome, {QStringLiteral("ubuntu")}, ubuntuGnome, false},
        {"empty only-in list", QStringList{}, {}, gnome, false},
    };
    for (const Case &c : cases) {
        AutostartEntry entry;
        entry.onlyShowIn = c.onlyShowIn;
        entry.notShowIn = c.notShowIn;
        EXPECT_EQ(entry.isShownIn(c.desktops), c.shown) << c.name;
    }
}
