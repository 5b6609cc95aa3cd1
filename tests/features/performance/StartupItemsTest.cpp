/*
 * Checks which startup items a capture finds in launchd folders and in desktop autostart folders,
 * and which issues it reports when a folder cannot be read in full. Each test writes a tree below
 * a temporary root, captures with the folders of that tree and compares items and issues. The
 * autostart tests depend on folder order: an entry in an earlier folder hides one of the same file
 * name in a later folder, and the folders share the limits of one capture. A folder that cannot be
 * opened and one that is cut at a limit give different issue texts.
 */
#include "support/PlistFixtures.h"

#include "features/performance/PerformanceService.h"
#include "platform/PropertyList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QVariantList>
#include <QVariantMap>

#include <cerrno>

#include <unistd.h>

using testsupport::TempHome;
using testsupport::TreeEntry;

namespace {

// Also written to files that must be skipped, so one read by mistake would show up as another item
// labelled beta.
const QByteArray helperDefinition = plistfixtures::xml(R"(<dict>
  <key>Label</key><string>beta</string>
  <key>Program</key>
  <string>/Applications/Mail Tools.app/Contents/Library/LoginItems/Helper.app/Contents/MacOS/Helper</string>
  <key>RunAtLoad</key><true/>
</dict>)");

// Three launchd folders below one temporary root, in the service's order.
struct Folders {
    // Stands before the folder list, whose initialisers use it: members are initialised in the
    // order of their declaration.
    TempHome root;
    QList<StartupFolder> folders{
        {root.filePath(QStringLiteral("home/Library/LaunchAgents")), StartupItemScope::user},
        {root.filePath(QStringLiteral("Library/LaunchAgents")), StartupItemScope::allUsers},
        {root.filePath(QStringLiteral("Library/LaunchDaemons")), StartupItemScope::system},
    };
};

// Cans the readings that have nothing to do with startup items, so that the issues in the report
// come from the given folders.
PerformanceReport captureWith(const QList<StartupFolder> &folders, FileWalker walker = {},
                              AutostartSession session = {}, AutostartBounds bounds = {})
{
    PerformanceService::Sources sources;
    // An empty table is a valid reading, unlike no table at all, so processes add no issue.
    sources.readProcessTable = [] { return std::optional(ProcessTable{}); };
    sources.autostartSession = std::move(session);
    sources.autostartBounds = bounds;
    sources.readMemoryInformation = [] {
        // Just enough well-formed lines for memory and swap to be read without an issue.
        return std::optional(QStringLiteral("MemTotal: 10 kB\nMemAvailable: 5 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n"));
    };
    sources.startupFolders = folders;
    sources.walker = std::move(walker);
    return PerformanceService(std::move(sources)).capture();
}

} // namespace

TEST(StartupItemsTest, ReadsDefinitionsFromTheThreeFoldersInOrder)
{
    Folders f;
    // A binary definition without a Label, so its file name has to serve. The executable is the
    // first program argument, and a KeepAlive dictionary counts as true, although the one
    // condition in it is false.
    const QByteArray example = plistfixtures::binary(QVariantMap{
        {QStringLiteral("ProgramArguments"), QVariantList{QStringLiteral("/opt/x"), QStringLiteral("-v")}},
        {QStringLiteral("KeepAlive"), QVariantMap{{QStringLiteral("SuccessfulExit"), false}}},
    });
    // Two files of the user folder become items. The .plist extension is matched without regard to
    // case; other extensions, dot files, subfolders and what they hold, links, and files without a
    // dictionary are passed over, and none of them makes an issue.
    testsupport::makeTree(f.root.path(), {
        // User folder.
        {.path = QStringLiteral("home/Library/LaunchAgents/com.b.agent.plist"), .content = helperDefinition},
        {.path = QStringLiteral("home/Library/LaunchAgents/Example.PLIST"), .content = example},
        {.path = QStringLiteral("home/Library/LaunchAgents/notes.txt"), .content = helperDefinition},
        {.path = QStringLiteral("home/Library/LaunchAgents/.hidden.plist"), .content = helperDefinition},
        {.path = QStringLiteral("home/Library/LaunchAgents/folder.plist"), .directory = true},
        {.path = QStringLiteral("home/Library/LaunchAgents/folder.plist/inner.plist"), .content = helperDefinition},
        {.path = QStringLiteral("home/Library/LaunchAgents/link.plist"),
         .linkTarget = f.root.filePath(QStringLiteral("home/Library/LaunchAgents/com.b.agent.plist"))},
        {.path = QStringLiteral("home/Library/LaunchAgents/array.plist"),
         .content = plistfixtures::xml("<array><string>x</string></array>")},
        {.path = QStringLiteral("home/Library/LaunchAgents/garbage.plist"), .content = "not a plist"},
        // All users.
        {.path = QStringLiteral("Library/LaunchAgents/z.plist"), .content = plistfixtures::xml(R"(<dict>
  <key>Label</key><string>Zulu</string>
  <key>Program</key><string>/usr/bin/z</string>
  <key>ProgramArguments</key><array><string>/other</string></array>
  <key>KeepAlive</key><string>yes</string>
  <key>RunAtLoad</key><integer>1</integer>
</dict>)")},
        {.path = QStringLiteral("Library/LaunchAgents/a.plist"), .content = plistfixtures::xml(R"(<dict>
  <key>Label</key><string>alpha</string>
  <key>ProgramArguments</key><array/>
  <key>KeepAlive</key><false/>
  <key>RunAtLoad</key><true/>
</dict>)")},
        {.path = QStringLiteral("Library/LaunchAgents/m.plist"), .content = plistfixtures::xml(R"(<dict>
  <key>Label</key><integer>7</integer>
  <key>ProgramArguments</key><array><string>/x</string><integer>5</integer></array>
</dict>)")},
        // System.
        {.path = QStringLiteral("Library/LaunchDaemons/s.plist"),
         .content = plistfixtures::binary(QVariantMap{{QStringLiteral("Label"), QStringLiteral("sierra")},
                                                      {QStringLiteral("KeepAlive"), true}})},
    });

    const PerformanceReport report = captureWith(f.folders);
    EXPECT_TRUE(report.issues.isEmpty()) << report.issues.join(u'|').toStdString();

    QStringList labels;
    for (const StartupItem &item : report.startupItems) {
        labels.append(item.label);
    }
    // "All Users", then "System", then "User"; labels without regard to case.
    ASSERT_EQ(labels, (QStringList{QStringLiteral("alpha"), QStringLiteral("m"), QStringLiteral("Zulu"),
                                   QStringLiteral("sierra"), QStringLiteral("beta"),
                                   QStringLiteral("Example")}));
    const auto &items = report.startupItems;

    // An empty ProgramArguments list has no first argument to take, and without an executable
    // there is no owning application.
    EXPECT_EQ(items[0].executable, std::nullopt);
    EXPECT_EQ(items[0].ownerName, std::nullopt);
    EXPECT_EQ(items[0].behavior(), QStringLiteral("Runs at load"));
    EXPECT_EQ(items[0].scope, StartupItemScope::allUsers);

    // A label that is no text falls back to the file name; arguments that
    // are not all texts give no executable.
    EXPECT_EQ(items[1].executable, std::nullopt);

    // "Program" wins; a text KeepAlive and an integer RunAtLoad count as false.
    EXPECT_EQ(items[2].executable, QStringLiteral("/usr/bin/z"));
    EXPECT_EQ(items[2].behavior(), QStringLiteral("On demand"));

    EXPECT_EQ(items[3].scope, StartupItemScope::system);
    EXPECT_EQ(items[3].behavior(), QStringLiteral("Kept running"));

    // Compared as a whole item. The owner is Mail Tools, not the Helper application nested inside
    // it.
    EXPECT_EQ(items[4], (StartupItem{
        f.root.filePath(QStringLiteral("home/Library/LaunchAgents/com.b.agent.plist")),
        QStringLiteral("beta"),
        QStringLiteral("/Applications/Mail Tools.app/Contents/Library/LoginItems/Helper.app/Contents/MacOS/Helper"),
        QStringLiteral("Mail Tools"), StartupItemScope::user, true, false}));

    // Binary, no label, KeepAlive as a dictionary.
    EXPECT_EQ(items[5].configurationURL,
              f.root.filePath(QStringLiteral("home/Library/LaunchAgents/Example.PLIST")));
    // The first program argument alone; the option after it is dropped.
    EXPECT_EQ(items[5].executable, QStringLiteral("/opt/x"));
    EXPECT_TRUE(items[5].keepsAlive);
    EXPECT_FALSE(items[5].runsAtLoad);
    EXPECT_EQ(items[5].behavior(), QStringLiteral("Kept running"));
}

TEST(StartupItemsTest, HugeDefinitionsAreSkipped)
{
    Folders f;
    QByteArray huge = helperDefinition;
    // The padding goes inside the dictionary, which leaves the file a well-formed definition. The
    // pad alone is as long as the size limit, so the whole file is over it, and size is the one
    // reason to skip it.
    huge.insert(huge.indexOf("</dict>"),
                QByteArray("<key>Pad</key><string>") + QByteArray(PropertyList::maximumFileSize, 'x')
                    + "</string>");
    testsupport::makeTree(f.root.path(), {
        {.path = QStringLiteral("Library/LaunchAgents/huge.plist"), .content = huge},
        {.path = QStringLiteral("Library/LaunchAgents/small.plist"), .content = helperDefinition},
    });
    const PerformanceReport report = captureWith(f.folders);
    // Fatal, because the next line indexes the list.
    ASSERT_EQ(report.startupItems.size(), 1);
    EXPECT_TRUE(report.startupItems[0].configurationURL.endsWith(u"/small.plist"));
    EXPECT_TRUE(report.issues.isEmpty());
}

TEST(StartupItemsTest, MissingFoldersAreNoIssueButUnlistableOnesAre)
{
    Folders f;
    // Only the system folder exists: the two missing ones are silent.
    testsupport::makeTree(f.root.path(), {
        {.path = QStringLiteral("Library/LaunchDaemons/s.plist"), .content = helperDefinition},
    });
    EXPECT_TRUE(captureWith(f.folders).issues.isEmpty());

    testsupport::makeTree(f.root.path(), {
        {.path = QStringLiteral("home/Library/LaunchAgents/u.plist"), .content = helperDefinition},
        {.path = QStringLiteral("Library/LaunchAgents"), .directory = true},
    });
    const QString refused = f.folders[2].path;
    // The hook is asked about a step and answers with an error number, or with 0 to let it go on.
    // Here it fails the opening of the system folder, whose definition from the first tree then
    // goes unread.
    const FileWalker refusing([refused](WalkStep step, const QString &path) {
        return step == WalkStep::openDirectory && path == refused ? EACCES : 0;
    });
    const PerformanceReport one = captureWith(f.folders, refusing);
    EXPECT_EQ(one.issues, QList<QString>{QStringLiteral("Could not read system background-item definitions.")});
    // A refused folder does not stop the others: the user's item is still there, and the all-users
    // folder exists but is empty.
    ASSERT_EQ(one.startupItems.size(), 1);
    EXPECT_EQ(one.startupItems[0].scope, StartupItemScope::user);

    const FileWalker refusingAll([](WalkStep step, const QString &) {
        return step == WalkStep::openDirectory ? EIO : 0;
    });
    // Issues follow the order of the folder list, user first, whereas items are sorted by scope
    // name, which puts the user's last.
    EXPECT_EQ(captureWith(f.folders, refusingAll).issues,
              (QList<QString>{QStringLiteral("Could not read user background-item definitions."),
                              QStringLiteral("Could not read all users background-item definitions."),
                              QStringLiteral("Could not read system background-item definitions.")}));
}

TEST(StartupItemsTest, OwnerIsTheOutermostApplication)
{
    struct Case {
        const char *executable;
        std::optional<QString> owner;
    };
    // The first path component that ends in .app, in upper or lower case, gives the name. A
    // component that is nothing but .app has no name to give, and .application does not count.
    const Case cases[] = {
        {"/Applications/Mail Tools.app/Contents/Library/LoginItems/Helper.app/Contents/MacOS/Helper",
         QStringLiteral("Mail Tools")},
        {"/Applications/Shouting.APP/Contents/MacOS/tool", QStringLiteral("Shouting")},
        {"/Applications/.app/Contents/MacOS/tool", std::nullopt},
        {"/usr/local/bin/tool", std::nullopt},
        {"/opt/apps/Not.application/tool", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PerformanceService::owningApplicationName(QString::fromUtf8(c.executable)), c.owner)
            << c.executable;
    }
    // A relative executable counts from the current folder.
    TempHome home;
    // The .app component lies in the current folder's path and not in the argument, so the name is
    // found by making MacOS/tool absolute: it becomes Outer.app/Contents/MacOS/tool below the
    // temporary home.
    const QString inside = home.filePath(QStringLiteral("Outer.app/Contents"));
    ASSERT_TRUE(QDir().mkpath(inside));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(inside));
    const auto owner = PerformanceService::owningApplicationName(QStringLiteral("MacOS/tool"));
    // The current folder belongs to the whole process. It is put back before the check and before
    // the temporary home goes away, so that later tests do not run in a deleted folder.
    QDir::setCurrent(previous);
    EXPECT_EQ(owner, QStringLiteral("Outer"));
}

TEST(StartupItemsTest, AFolderThatIsADanglingLinkIsMissingNotAnIssue)
{
    Folders f;
    // The folder "real" is not in the list of folders, so its definition can be found only through
    // the second link. Links to folders are followed, in contrast to links to single definitions,
    // which are skipped.
    testsupport::makeTree(f.root.path(), {
        {.path = QStringLiteral("home/Library/LaunchAgents"),
         .linkTarget = f.root.filePath(QStringLiteral("nowhere"))},
        // A link to a real folder is read through.
        {.path = QStringLiteral("real/a.plist"), .content = helperDefinition},
        {.path = QStringLiteral("Library/LaunchAgents"), .linkTarget = f.root.filePath(QStringLiteral("real"))},
    });
    const PerformanceReport report = captureWith(f.folders);
    EXPECT_TRUE(report.issues.isEmpty()) << report.issues.join(u'|').toStdString();
    ASSERT_EQ(report.startupItems.size(), 1);
    EXPECT_EQ(report.startupItems[0].scope, StartupItemScope::allUsers);
}

namespace {

// The user's autostart folder and two all-users ones below one root.
struct AutostartFolders {
    // As in Folders, the root has to be declared before the list that uses it.
    TempHome root;
    // Index 0 is the user's folder, 1 and 2 are the all-users ones, from more to less important.
    // The tests below index into this list, so the order must stay.
    QList<StartupFolder> folders = PerformanceService::autostartStartupFolders(
        root.filePath(QStringLiteral("config/autostart")),
        {root.filePath(QStringLiteral("xdg1/autostart")), root.filePath(QStringLiteral("xdg2/autostart"))});
};

// Puts the group header in front, without which a file is not taken as an entry. The lines are
// passed as a C string, so they end at the first NUL byte.
QByteArray desktopEntry(const char *lines)
{
    return QByteArray("[Desktop Entry]\nType=Application\n") + lines;
}

} // namespace

TEST(StartupItemsTest, ReadsAutostartEntriesWithUserOnesHidingSystemOnes)
{
    AutostartFolders f;
    QByteArray huge = desktopEntry("Exec=big\n");
    // The padding is one long comment line after a proper entry, so the size alone rules the file
    // out.
    huge.append(QByteArray(PropertyList::maximumFileSize, '#'));
    // The link in the user's folder points to an entry that is listed in its own right; following
    // it would list Big Tool Helper a second time, under the user's scope.
    testsupport::makeTree(f.root.path(), {
        {.path = QStringLiteral("config/autostart/mine.desktop"), .content = desktopEntry("Name=My Tool\nExec=mine\n")},
        // Hidden: deleted for this user, so neither it nor the all-users
        // entry of its name is listed.
        {.path = QStringLiteral("config/autostart/shared.desktop"),
         .content = desktopEntry("Name=Mine\nExec=mine\nHidden=true\n")},
        {.path = QStringLiteral("config/autostart/notes.txt"), .content = desktopEntry("Exec=x\n")},
        {.path = QStringLiteral("config/autostart/.hidden.desktop"), .content = desktopEntry("Exec=x\n")},
        {.path = QStringLiteral("config/autostart/sub.desktop"), .directory = true},
        {.path = QStringLiteral("config/autostart/sub.desktop/inner.desktop"), .content = desktopEntry("Exec=x\n")},
        {.path = QStringLiteral("config/autostart/link.desktop"),
         .linkTarget = f.root.filePath(QStringLiteral("xdg1/autostart/Quoted.desktop"))},
        {.path = QStringLiteral("config/autostart/huge.desktop"), .content = huge},
        {.path = QStringLiteral("config/autostart/nogroup.desktop"), .content = "Exec=x\n"},
        {.path = QStringLiteral("xdg1/autostart/shared.desktop"), .content = desktopEntry("Name=Theirs\nExec=theirs\n")},
        {.path = QStringLiteral("xdg1/autostart/Quoted.desktop"),
         .content = desktopEntry("Name=Big Tool Helper\n"
                                 "Exec=\"/Applications/Big Tool.app/Contents/MacOS/run\" --now\n")},
        // Disabled: not started, yet it hides the second folder's entry of
        // its name as any entry does.
        {.path = QStringLiteral("xdg1/autostart/off.desktop"),
         .content = desktopEntry("Exec=/usr/bin/off\nX-GNOME-Autostart-enabled=false\n")},
        {.path = QStringLiteral("xdg2/autostart/off.desktop"), .content = desktopEntry("Name=On\nExec=/usr/bin/on\n")},
        {.path = QStringLiteral("xdg2/autostart/applet.desktop"), .content = desktopEntry("Name=Applet\nExec=applet\n")},
        {.path = QStringLiteral("xdg2/autostart/blank.desktop"), .content = desktopEntry("Name= \nExec=blank\n")},
        {.path = QStringLiteral("xdg2/autostart/gone.desktop"),
         .content = desktopEntry("Name=Gone\nExec=gone\nHidden=true\n")},
    });

    const PerformanceReport report = captureWith(f.folders);
    EXPECT_TRUE(report.issues.isEmpty()) << report.issues.join(u'|').toStdString();
    QStringList labels;
    for (const StartupItem &item : report.startupItems) {
        // Label, scope and behaviour are joined, so one comparison covers all three and the order
        // of the items.
        labels.append(item.label + u' ' + rawValue(item.scope) + u' ' + item.behavior());
    }
    // Without a name the file name labels the entry.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Applet All Users Runs at login"),
                                   QStringLiteral("Big Tool Helper All Users Runs at login"),
                                   QStringLiteral("blank All Users Runs at login"),
                                   QStringLiteral("My Tool User Runs at login")}));
    const auto &items = report.startupItems;
    // The executable is the text between the quotes of the Exec line, with its space, and the
    // --now after it is dropped. The owner is then taken from that path.
    EXPECT_EQ(items[1], (StartupItem{f.root.filePath(QStringLiteral("xdg1/autostart/Quoted.desktop")),
                                     QStringLiteral("Big Tool Helper"),
                                     QStringLiteral("/Applications/Big Tool.app/Contents/MacOS/run"),
                                     QStringLiteral("Big Tool"), StartupItemScope::allUsers, true, false,
                                     StartupItemKind::autostart}));
    // A command without a folder is reported as written.
    EXPECT_EQ(items[3].executable, QStringLiteral("mine"));
    EXPECT_EQ(items[3].ownerName, std::nullopt);
}

TEST(StartupItemsTest, AnUnreadableAutostartFolderGivesItsScopeIssueOnceInItsOwnWords)
{
    AutostartFolders f;
    testsupport::makeTree(f.root.path(), {
        {.path = QStringLiteral("config/autostart/a.desktop"), .content = desktopEntry("Exec=a\n")},
        {.path = QStringLiteral("xdg1/autostart"), .directory = true},
        {.path = QStringLiteral("xdg2/autostart"), .directory = true},
    });
    // Both all-users paths contain /xdg, so both folders are refused, yet the scope they share is
    // to be named once. The user's entry is still listed.
    const FileWalker refusingSystem([](WalkStep step, const QString &path) {
        return step == WalkStep::openDirectory && path.contains(u"/xdg") ? EACCES : 0;
    });
    const PerformanceReport report = captureWith(f.folders, refusingSystem);
    EXPECT_EQ(report.issues,
              QList<QString>{QStringLiteral("Could not read all users autostart entries.")});
    ASSERT_EQ(report.startupItems.size(), 1);

    // The same for the user's folder with another error number: the text names the scope and not
    // the error.
    const FileWalker refusingUser([](WalkStep step, const QString &path) {
        return step == WalkStep::openDirectory && path.contains(u"/config/") ? EIO : 0;
    });
    EXPECT_EQ(captureWith(f.folders, refusingUser).issues,
              QList<QString>{QStringLiteral("Could not read user autostart entries.")});
}

TEST(StartupItemsTest, OnlyEntriesThisSessionStartsAreStartupItems)
{
    AutostartFolders f;
    testsupport::makeTree(f.root.path(), {
        {.path = QStringLiteral("bin/present"), .content = "#!/bin/sh\n"},
        {.path = QStringLiteral("bin/not-executable"), .content = "#!/bin/sh\n"},
        {.path = QStringLiteral("bin/folder"), .directory = true},
    });
    const QString bin = f.root.filePath(QStringLiteral("bin"));
    // Even root may run a file only when some execute bit is set.
    ASSERT_TRUE(QFile::setPermissions(bin + u"/present", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The file exists but has no execute bit, so TryExec must not accept it.
    ASSERT_TRUE(QFile::setPermissions(bin + u"/not-executable", QFile::ReadOwner | QFile::WriteOwner));
    struct Case {
        const char *name;
        QByteArray keys;
        QStringList desktops;
        bool started;
    };
    const QStringList openbox{QStringLiteral("Openbox")};
    // A session can carry several names, the most specific first. The two "first desktop decides"
    // cases rely on ubuntu standing ahead of GNOME.
    const QStringList ubuntu{QStringLiteral("ubuntu"), QStringLiteral("GNOME")};
    const Case cases[] = {
        {"plain", "", openbox, true},
        {"disabled", "X-GNOME-Autostart-enabled=false\n", openbox, false},
        {"enabled", "X-GNOME-Autostart-enabled=true\n", openbox, true},
        {"only in another desktop", "OnlyShowIn=GNOME;KDE;\n", openbox, false},
        {"only in this desktop", "OnlyShowIn=GNOME;KDE;\n", ubuntu, true},
        {"only in, no desktop named", "OnlyShowIn=Openbox;\n", {}, false},
        {"desktop names are exact", "OnlyShowIn=openbox;\n", openbox, false},
        {"not in this desktop", "NotShowIn=ubuntu;\n", ubuntu, false},
        {"not in another desktop", "NotShowIn=KDE\n", openbox, true},
        {"not in, no desktop named", "NotShowIn=Openbox;\n", {}, true},
        // The most specific desktop decides.
        {"first desktop decides for", "OnlyShowIn=ubuntu;\nNotShowIn=GNOME;\n", ubuntu, true},
        {"first desktop decides against", "OnlyShowIn=GNOME;\nNotShowIn=ubuntu;\n", ubuntu, false},
        {"TryExec on the path", "TryExec=present\n", openbox, true},
        {"TryExec absolute", "TryExec=" + bin.toUtf8() + "/present\n", openbox, true},
        {"TryExec missing", "TryExec=absent\n", openbox, false},
        {"TryExec absolute but missing", "TryExec=/nonexistent/present\n", openbox, false},
        {"TryExec not executable", "TryExec=not-executable\n", openbox, false},
        {"TryExec a folder", "TryExec=folder\n", openbox, false},
        {"TryExec relative, not on the path", "TryExec=bin/present\n", openbox, false},
        {"TryExec empty", "TryExec=\n", openbox, true},
    };
    // The session's PATH holds only the fixture's folder (and an empty piece).
    const QStringList searchPath{QString(), bin};
    for (const Case &c : cases) {
        // The same file is rewritten for each case, so a capture sees a single entry, and the
        // number of items tells whether the session starts it.
        testsupport::makeTree(f.root.path(), {{.path = QStringLiteral("config/autostart/entry.desktop"),
                                               .content = desktopEntry(QByteArray("Name=Entry\nExec=tool\n" + c.keys).constData())}});
        // The search path begins with an empty piece, which must not keep "present" from being
        // found in the folder after it.
        const PerformanceReport report = captureWith(f.folders, {}, {c.desktops, searchPath});
        EXPECT_EQ(report.startupItems.size(), c.started ? 1 : 0) << c.name;
        // Leaving out an entry that this session does not start is a result, not a failed reading,
        // so it gives no issue.
        EXPECT_TRUE(report.issues.isEmpty()) << c.name;
    }
}

namespace {

// These texts are for a scope that was read in part, or not at all, because of a bound or a stop.
// A folder that cannot be opened gets the text without "some".
const QString userCut = QStringLiteral("Could not read some user autostart entries.");
const QString allUsersCut = QStringLiteral("Could not read some all users autostart entries.");

// `count` entries named `prefix`0.desktop and on, each its own program.
void makeEntries(const QString &folder, const char *prefix, int count, const QByteArray &extraLines = {})
{
    for (int i = 0; i < count; ++i) {
        // The name serves both as file name and as program. Tests that fill two folders need
        // different prefixes, because a user entry hides an all-users one of the same file name
        // and the counts would be off.
        const QByteArray name = prefix + QByteArray::number(i);
        testsupport::makeEntry(folder, {.path = QString::fromUtf8(name + ".desktop"),
                                        .content = desktopEntry(QByteArray("Exec=" + name + '\n' + extraLines).constData())});
    }
}

} // namespace

TEST(StartupItemsTest, AutostartEntriesAreReadWithinBoundsForTheWholeCapture)
{
    struct Case {
        const char *name;
        int userEntries;
        int allUsersEntries;
        // One allowance for the user's and the all-users folders together, used up in folder
        // order.
        qsizetype entryBound;
        qsizetype userListed;
        qsizetype allUsersListed;
        QList<QString> issues;
    };
    // Every listed item counts, one that is no entry too; the all-users
    // folders share what the user's left.
    const Case cases[] = {
        {"all within the bound", 2, 2, 5, 2, 2, {}},
        {"exactly the bound", 2, 2, 4, 2, 2, {}},
        {"the all-users folder cut", 2, 2, 3, 2, 1, {allUsersCut}},
        // The user's names are not all known: less important folders are
        // not read, and say so.
        {"the user's folder cut", 3, 1, 2, 2, 0, {userCut, allUsersCut}},
        {"nothing read", 1, 1, 0, 0, 0, {userCut, allUsersCut}},
    };
    // With 2 and 2 entries and a bound of 3, the user's folder takes two, one shared entry takes
    // the third, and the other shared one causes the all-users issue. With 3 and 1 and a bound of
    // 2, the user's folder is cut and the shared entry stays unread, although nothing known hides
    // it.
    for (const Case &c : cases) {
        AutostartFolders f;
        makeEntries(f.folders[0].path, "user", c.userEntries);
        makeEntries(f.folders[1].path, "shared", c.allUsersEntries);
        // Starts from the default bounds, so that the number of entries is the one limit these few
        // small files can reach.
        AutostartBounds bounds;
        bounds.entries = c.entryBound;
        const PerformanceReport report = captureWith(f.folders, {}, {}, bounds);
        EXPECT_EQ(report.issues, c.issues) << c.name;
        EXPECT_EQ(report.startupItems.size(), c.userListed + c.allUsersListed) << c.name;
        // Counting one scope shows which folder lost entries, which the total alone could not
        // tell.
        const auto user = std::count_if(report.startupItems.cbegin(), report.startupItems.cend(),
                                        [](const StartupItem &item) { return item.scope == StartupItemScope::user; });
        EXPECT_EQ(user, c.userListed) << c.name;
    }
}

TEST(StartupItemsTest, EachTryExecProgramIsLookedUpOnceWithinTheBound)
{
    // Programs are looked for in two folders; the second holds "present".
    AutostartFolders f;
    // The folder "empty" comes first in the search path, so finding "present" takes two files:
    // empty/present, then bin/present. A missing name takes two as well.
    testsupport::makeTree(f.root.path(), {{.path = QStringLiteral("bin/present"), .content = "#!/bin/sh\n"},
                                          {.path = QStringLiteral("empty"), .directory = true}});
    const QString bin = f.root.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QFile::setPermissions(bin + u"/present", QFile::ReadOwner | QFile::ExeOwner));
    const AutostartSession session{{}, {f.root.filePath(QStringLiteral("empty")), bin}};
    struct Case {
        const char *name;
        QList<QByteArray> programs;
        // How many files one capture may examine while it looks for TryExec programs.
        qsizetype probes;
        // None where the folder's order decides which name meets the cut.
        std::optional<qsizetype> listed;
        QList<QString> issues;
    };
    const QList<QByteArray> manyOfOne(50, "absent");
    const Case cases[] = {
        // Two files examined, however many entries ask.
        {"one missing name, many entries", manyOfOne, 2, 0, {}},
        {"one present name, many entries", QList<QByteArray>(50, "present"), 2, 50, {}},
        {"two names", {"absent", "present", "absent", "present"}, 4, 2, {}},
        // A third name might take two more files: the reading stops there.
        {"three names", {"absent", "present", "other"}, 5, std::nullopt, {userCut}},
        {"an absolute path takes one", {"absent", "present", bin.toUtf8() + "/present"}, 5, 2, {}},
        {"no probes at all", {"present"}, 0, 0, {userCut}},
    };
    // With 5 probes, "absent" and "present" take 2 + 2 = 4. A third name could need 2 more, which
    // makes 6, so the reading is cut; an absolute path needs 1, which makes 5 and fits. Asking
    // again for a known name takes none.
    for (const Case &c : cases) {
        // The cases write between 1 and 50 entries, so without this a short case would still find
        // entries of a longer one before it.
        QDir(f.folders[0].path).removeRecursively();
        for (qsizetype i = 0; i < c.programs.size(); ++i) {
            // Without a Name line the item is labelled by its file name, e0, e1 and so on. The
            // number leads back to the program in the check below.
            testsupport::makeEntry(f.folders[0].path,
                                   {.path = QStringLiteral("e%1.desktop").arg(i),
                                    .content = desktopEntry(QByteArray("Exec=x\nTryExec=" + c.programs[i] + '\n').constData())});
        }
        AutostartBounds bounds;
        bounds.programProbes = c.probes;
        const PerformanceReport report = captureWith(f.folders, {}, session, bounds);
        EXPECT_EQ(report.issues, c.issues) << c.name;
        if (c.listed) {
            EXPECT_EQ(report.startupItems.size(), *c.listed) << c.name;
        }
        // On a cut, what is listed is what was read before it: entries
        // whose program was found.
        for (const StartupItem &item : report.startupItems) {
            // An entry the case never wrote names no program.
            const qsizetype entry = item.label.sliced(1).toLongLong();
            // For an index out of range value() gives an empty array, which does not end in
            // "present", so a stray entry fails here. Comparing the end also covers the absolute
            // path.
            EXPECT_TRUE(c.programs.value(entry).endsWith("present")) << c.name << ' ' << entry;
        }
    }
}

TEST(StartupItemsTest, FloodedAutostartFoldersAreCutAtTheDefaultBounds)
{
    // Hard links of one entry of 1 MiB whose NotShowIn holds only ";": each
    // is started in every desktop. Eight fill the bytes one capture reads.
    QByteArray flood = desktopEntry("Name=Flood\nExec=flood\nNotShowIn=");
    // One byte is kept for the line end, so the file has exactly the maximum size, the largest
    // that is still read.
    flood += QByteArray(PropertyList::maximumFileSize - flood.size() - 1, ';') + '\n';
    // The counts below hold only if eight such files use up the byte limit exactly. If either
    // limit changes, the test stops here instead of failing on puzzling numbers.
    ASSERT_EQ(AutostartBounds{}.bytes, 8 * flood.size());
    for (const int links : {8, 9}) {
        AutostartFolders f;
        testsupport::makeTree(f.root.path(), {{.path = QStringLiteral("config/autostart/flood0.desktop"), .content = flood}});
        const QByteArray first = QFile::encodeName(f.folders[0].path + u"/flood0.desktop");
        for (int i = 1; i < links; ++i) {
            const QByteArray link = QFile::encodeName(f.folders[0].path + QStringLiteral("/flood%1.desktop").arg(i));
            // The leading :: is needed because the local variable hides the function of the same
            // name. Hard links look like regular files to the reader, unlike symbolic links, which
            // it skips, and they store the content just once.
            ASSERT_EQ(::link(first.constData(), link.constData()), 0);
        }
        const PerformanceReport report = captureWith(f.folders, {}, {{QStringLiteral("GNOME")}, {}});
        // Eight in both rounds: the ninth file would go over the byte limit, so it is left out and
        // reported instead.
        EXPECT_EQ(report.startupItems.size(), 8) << links;
        EXPECT_EQ(report.issues, links > 8 ? QList<QString>{userCut} : QList<QString>{}) << links;
    }

    // Thousands of entries naming one missing program, looked for in a
    // PATH of 10,000 folders: one look-up, and the entries beyond the
    // bound left unread.
    AutostartFolders f;
    const qsizetype entries = AutostartBounds{}.entries;
    // One entry more than the bound. Numbering starts at 0, so the last file carries the number
    // "entries", and that is the one removed further down.
    makeEntries(f.folders[0].path, "tool", int(entries) + 1, "TryExec=missing-tool\n");
    AutostartSession session;
    for (int i = 0; i < 10'000; ++i) {
        // These folders are named but not created, so the one look-up goes through all 10,000 and
        // finds nothing.
        session.searchPath.append(f.root.filePath(QStringLiteral("path/%1").arg(i)));
    }
    // Looked up for each entry, the name would take far more files than
    // the bound allows.
    ASSERT_LE(session.searchPath.size(), AutostartBounds{}.programProbes);
    // The two checks make sure that the entry limit is what cuts the reading: one look-up stays
    // within the probe limit, while one for each entry would break it first.
    ASSERT_GT(session.searchPath.size() * entries, AutostartBounds{}.programProbes);
    const PerformanceReport report = captureWith(f.folders, {}, session);
    EXPECT_TRUE(report.startupItems.isEmpty());
    // This root has no all-users folders, so there is none to report as unread.
    EXPECT_EQ(report.issues, QList<QString>{userCut});

    // At the bound exactly, everything is read.
    QFile::remove(f.folders[0].path + QStringLiteral("/tool%1.desktop").arg(entries));
    // With the last file gone, exactly as many entries remain as the bound allows. Reaching a
    // bound is no issue; an entry beyond it is.
    EXPECT_TRUE(captureWith(f.folders, {}, session).issues.isEmpty());
}

TEST(StartupItemsTest, AStopLeavesTheAutostartFoldersUnread)
{
    // A stop comes only at quit, which must not wait for the reading.
    AutostartFolders f;
    makeEntries(f.folders[0].path, "user", 3);
    PerformanceService::Sources sources;
    // The other readers are not set here, so the report may hold further issues. That is why the
    // check at the end looks for the one text and does not compare the whole list.
    sources.startupFolders = f.folders;
    std::stop_source quitting;
    // Asked before the capture starts, so all three entries have to stay unread, and the user's
    // scope is reported in the same words as when a bound cuts it.
    quitting.request_stop();
    const PerformanceReport report = PerformanceService(std::move(sources)).capture(quitting.get_token());
    EXPECT_TRUE(report.startupItems.isEmpty());
    EXPECT_TRUE(report.issues.contains(userCut));
}
