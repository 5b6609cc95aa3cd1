/*
 * Writes bundles with chosen info dictionaries into the personal and the system applications
 * folder and checks which of them scanApplications() returns, with what name, version and order.
 * The personal folder is scanned first, so its copy of an identifier wins over the system one, and
 * the result is then sorted by display name. Where a test needs a fault or a special answer, it
 * changes a copy of the fixture's environment and builds its own service from it. The last test
 * uses no fixture and checks the standard locations.
 */
#include "support/UninstallerFixture.h"

#include <QStringList>

#include <cerrno>

namespace uninstallertest {
namespace {

// Keeps the order of the list, so comparing the result checks order and count along with the
// identifiers.
QStringList identifiers(const QList<InstalledApplication> &applications)
{
    QStringList result;
    for (const InstalledApplication &application : applications) {
        result.append(application.bundleIdentifier);
    }
    return result;
}

// Returns a pointer into the caller's list, or null when no entry matches. The list must be a
// named variable that outlives the pointer and stays unchanged.
const InstalledApplication *find(const QList<InstalledApplication> &applications,
                                 const QString &identifier)
{
    for (const InstalledApplication &application : applications) {
        if (application.bundleIdentifier == identifier) {
            return &application;
        }
    }
    return nullptr;
}

class ScanTest : public UninstallerTest {};

// The bundles left out differ from the listed ones in identifier, location or form, so a missing
// or extra entry in the final list points to the rule that changed.
TEST_F(ScanTest, listsOnlyRealBundlesWithAcceptedIdentifiers)
{
    makeBundle(personal() + u"/Tool.app"_s, infoFor(u"com.example.tool"_s, u"Tool"_s));
    // The same identifier in "/Applications" is hidden by the personal copy.
    makeBundle(system() + u"/Tool.app"_s, infoFor(u"com.example.tool"_s, u"Tool (system)"_s));
    // Sits one plain folder down, which the walk enters, and has an XML list where most others use
    // the default format.
    makeBundle(system() + u"/Suite/Editor.app"_s, infoFor(u"com.example.editor"_s, u"Editor"_s),
               PlistFormat::xml);
    // The extension is matched without regard to case.
    makeBundle(system() + u"/Old.APP"_s, infoFor(u"com.example.old"_s, u"Old"_s));
    // Lies outside both applications folders and can be reached only through Link.app below, so
    // its absence shows that links are not followed.
    makeBundle(elsewhere() + u"/Linked.app"_s, infoFor(u"com.example.linked"_s, u"Linked"_s));
    // Identifiers that begin with "com.apple." are left out, with the last dot as part of the
    // match: com.applesoft.x and the bare com.apple both stay in the list.
    makeBundle(system() + u"/Apple.app"_s, infoFor(u"com.apple.Safari"_s, u"Apple"_s));
    makeBundle(system() + u"/AppleSoft.app"_s, infoFor(u"com.applesoft.x"_s, u"AppleSoft"_s));
    makeBundle(system() + u"/ExactlyApple.app"_s, infoFor(u"com.apple"_s, u"ExactlyApple"_s));
    makeBundle(system() + u"/Underscore.app"_s, infoFor(u"com.my_app"_s, u"Underscore"_s));
    makeBundle(system() + u"/NoDot.app"_s, infoFor(u"single"_s, u"NoDot"_s));
    makeBundle(system() + u"/.Hidden.app"_s, infoFor(u"com.example.hidden"_s, u"Hidden"_s));
    makeBundle(system() + u"/NoIdentifier.app"_s, {{u"CFBundleName"_s, u"NoIdentifier"_s}});
    makeBundle(system() + u"/NumberIdentifier.app"_s, {{u"CFBundleIdentifier"_s, 42}});
    // The walk does not go into a bundle once it has found one, so Inner.app stays out although
    // its identifier is acceptable.
    makeBundle(system() + u"/Outer.app"_s, infoFor(u"com.example.outer"_s, u"Outer"_s));
    makeBundle(system() + u"/Outer.app/Contents/Helpers/Inner.app"_s,
               infoFor(u"com.example.inner"_s, u"Inner"_s));
    makeBundle(system() + u"/Tool.bundle"_s, infoFor(u"com.example.plugin"_s, u"Plugin"_s));
    // Four entries that give no application: a link to a bundle, a plain file named like one, a
    // folder without an Info.plist, and an ordinary file.
    testsupport::makeTree(system(), {
        {.path = u"Link.app"_s, .linkTarget = elsewhere() + u"/Linked.app"_s},
        {.path = u"Plain.app"_s, .size = 10},
        {.path = u"Empty.app"_s, .directory = true},
        {.path = u"Notes.txt"_s, .size = 5},
    });

    const QList<InstalledApplication> applications = service().scanApplications();

    // Ordered by display name, not by identifier: com.apple comes third because its name,
    // ExactlyApple, falls between Editor and Old.
    EXPECT_EQ(identifiers(applications),
              (QStringList{u"com.applesoft.x"_s, u"com.example.editor"_s, u"com.apple"_s,
                           u"com.example.old"_s, u"com.example.outer"_s, u"com.example.tool"_s}));
    const InstalledApplication *tool = find(applications, u"com.example.tool"_s);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->url, personal() + u"/Tool.app"_s);
    EXPECT_EQ(tool->displayName, u"Tool"_s);
    EXPECT_TRUE(tool->isUserInstalled);
    const InstalledApplication *editor = find(applications, u"com.example.editor"_s);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->url, system() + u"/Suite/Editor.app"_s);
    EXPECT_FALSE(editor->isUserInstalled);
}

TEST_F(ScanTest, parentWritableDescribesTheFolderHoldingTheBundle)
{
    makeBundle(system() + u"/Suite/Editor.app"_s, infoFor(u"com.example.editor"_s));
    makeBundle(system() + u"/Top.app"_s, infoFor(u"com.example.top"_s));
    // The call needs this-> because the new variable already hides the method of the same name in
    // its own initializer.
    UninstallerEnvironment environment = this->environment();
    const QString suite = system() + u"/Suite"_s;
    QStringList asked;
    // Records each folder asked about and refuses only Suite. The lambda holds references to local
    // variables, so the service using it must not outlive this test.
    environment.isWritableFolder = [&](const QString &folder) {
        asked.append(folder);
        return folder != suite;
    };

    const QList<InstalledApplication> applications = UninstallerService(environment).scanApplications();

    ASSERT_EQ(applications.size(), 2);
    EXPECT_FALSE(find(applications, u"com.example.editor"_s)->parentWritable);
    EXPECT_TRUE(find(applications, u"com.example.top"_s)->parentWritable);
    // Sorting makes the check independent of the order of the walk. The system folder comes first
    // as a prefix of the Suite path; a second question about either folder would make the list
    // longer and fail.
    asked.sort();
    EXPECT_EQ(asked, (QStringList{system(), suite}));
}

TEST_F(ScanTest, namesAndVersionsComeFromTheInfoDictionaryWithFallbacks)
{
    struct Case {
        const char *file;
        InfoValues values;
        QString expectedName;
        std::optional<QString> expectedVersion;
    };
    // A name is taken from CFBundleDisplayName, then from CFBundleName, then from the file name,
    // and values that are not strings are passed over. An empty string counts as a name, so
    // Blank.app gets "". The fallback drops only the last extension: My.Tool.app becomes
    // "My.Tool". A version that is not a string gives none.
    const QList<Case> cases{
        {"Shown.app",
         {{u"CFBundleDisplayName"_s, u"Shown Name"_s}, {u"CFBundleName"_s, u"Plain"_s},
          {u"CFBundleShortVersionString"_s, u"2.1"_s}},
         u"Shown Name"_s, u"2.1"_s},
        {"Typed.app",
         {{u"CFBundleDisplayName"_s, 7}, {u"CFBundleName"_s, u"Typed Name"_s},
          {u"CFBundleShortVersionString"_s, 3}},
         u"Typed Name"_s, std::nullopt},
        {"My.Tool.app", {{u"CFBundleName"_s, QVariantList{u"x"_s}}}, u"My.Tool"_s, std::nullopt},
        {"Blank.app", {{u"CFBundleDisplayName"_s, u""_s}, {u"CFBundleName"_s, u"Blank"_s}}, u""_s,
         std::nullopt},
        {"Flag.app", {{u"CFBundleShortVersionString"_s, true}}, u"Flag"_s, std::nullopt},
    };
    int index = 0;
    for (const Case &testCase : cases) {
        InfoValues values = testCase.values;
        // The number ties a bundle to its row. It is raised here, before the format is chosen
        // below: Shown.app becomes case0 and, with index now 1, is written as binary; Typed.app
        // becomes case1 and is written as XML.
        values.prepend({u"CFBundleIdentifier"_s, u"com.example.case%1"_s.arg(index++)});
        // XML and binary lists side by side: the reader takes both.
        makeBundle(personal() + u'/' + QString::fromUtf8(testCase.file), values,
                   index % 2 == 0 ? PlistFormat::xml : PlistFormat::binary);
    }

    const QList<InstalledApplication> applications = service().scanApplications();

    ASSERT_EQ(applications.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].file);
        // Looked up by identifier because the scan sorts by name, which is not the order of the
        // table.
        const InstalledApplication *application = find(applications, u"com.example.case%1"_s.arg(i));
        ASSERT_NE(application, nullptr);
        EXPECT_EQ(application->displayName, cases[i].expectedName);
        EXPECT_EQ(application->version, cases[i].expectedVersion);
    }
}

// "Zoom" and "zoom" are equal without case, so they keep the scan order, personal before system. A
// comparison with case would put "beta" after "Zoom".
TEST_F(ScanTest, sortsByNameCaseInsensitivelyKeepingTheScanOrderOfEqualNames)
{
    makeBundle(personal() + u"/A.app"_s, infoFor(u"com.example.zoom1"_s, u"Zoom"_s));
    makeBundle(personal() + u"/B.app"_s, infoFor(u"com.example.beta"_s, u"beta"_s));
    makeBundle(system() + u"/C.app"_s, infoFor(u"com.example.zoom2"_s, u"zoom"_s));
    makeBundle(system() + u"/D.app"_s, infoFor(u"com.example.alpha"_s, u"Alpha"_s));
    makeBundle(system() + u"/E.app"_s, infoFor(u"com.example.gamma"_s, u"Gamma"_s));

    const QList<InstalledApplication> applications = service().scanApplications();

    QStringList names;
    for (const InstalledApplication &application : applications) {
        names.append(application.displayName);
    }
    EXPECT_EQ(names, (QStringList{u"Alpha"_s, u"beta"_s, u"Gamma"_s, u"Zoom"_s, u"zoom"_s}));
}

TEST_F(ScanTest, infoDictionariesThatCannotBeUsedLeaveTheBundleOut)
{
    const QByteArray valid = encodePlist(infoFor(u"com.example.valid"_s), PlistFormat::xml);
    // A well-formed list just over the size limit.
    QByteArray huge = encodePlist({{u"CFBundleIdentifier"_s, u"com.example.huge"_s},
                                   {u"Padding"_s, QString(1 << 20, u'p')}},
                                  PlistFormat::xml);
    // The padding alone is 1,048,576 bytes, so the markup around it takes the list over that size.
    ASSERT_GT(huge.size(), 1 << 20);
    QByteArray binaryTruncated = encodePlist(infoFor(u"com.example.cut"_s), PlistFormat::binary);
    // A binary property list ends in a trailer of 32 bytes that locates its objects. With 12 bytes
    // cut off, the trailer is no longer where a reader looks for it.
    binaryTruncated.chop(12);
    // Well formed, but with an array at the root there is no key to look an identifier up by.
    const QByteArray arrayRoot = testsupport::binaryPropertyList(QVariantList{u"com.example.array"_s});

    // Garbage.app needs its explicit length of 5: its first byte is zero, so without the length
    // the array would be empty and repeat the EmptyFile case.
    const QList<std::pair<QString, QByteArray>> broken{
        {u"Malformed.app"_s, valid.left(valid.size() / 2)},
        {u"Truncated.app"_s, binaryTruncated},
        {u"Huge.app"_s, huge},
        {u"Unknown.app"_s, QByteArray("CFBundleIdentifier = com.example.unknown\n")},
        {u"Garbage.app"_s, QByteArray("\x00\x01\x02\xff\xfe", 5)},
        {u"EmptyFile.app"_s, QByteArray()},
        {u"ArrayRoot.app"_s, arrayRoot},
    };
    for (const auto &[name, bytes] : broken) {
        makeBundleWithInfo(personal() + u'/' + name, bytes);
    }
    // An Info.plist that is a link to a valid one is not read.
    writeFile(elsewhere() + u"/Info.plist"_s, encodePlist(infoFor(u"com.example.linkedinfo"_s),
                                                            PlistFormat::binary));
    testsupport::makeTree(personal(), {
        {.path = u"LinkedInfo.app/Contents/Info.plist"_s,
         .linkTarget = elsewhere() + u"/Info.plist"_s},
    });
    // A usable bundle in the same folder shows that the bad ones are skipped without ending the
    // scan.
    makeBundleWithInfo(personal() + u"/Valid.app"_s, valid);

    EXPECT_EQ(identifiers(service().scanApplications()), QStringList{u"com.example.valid"_s});
}

TEST_F(ScanTest, missingApplicationsFoldersGiveWhatTheOtherHolds)
{
    // Runs before any bundle is made, while both folders are still absent; that gives an empty
    // list.
    EXPECT_TRUE(service().scanApplications().isEmpty());

    makeBundle(system() + u"/Tool.app"_s, infoFor(u"com.example.tool"_s));
    const QList<InstalledApplication> applications = service().scanApplications();
    ASSERT_EQ(applications.size(), 1);
    EXPECT_FALSE(applications.first().isUserInstalled);
}

TEST_F(ScanTest, anEntryThatCannotBeReadIsLeftOutAndTheWalkGoesOn)
{
    makeBundle(personal() + u"/Broken.app"_s, infoFor(u"com.example.broken"_s));
    makeBundle(personal() + u"/Locked/Inside.app"_s, infoFor(u"com.example.inside"_s));
    makeBundle(personal() + u"/Fine.app"_s, infoFor(u"com.example.fine"_s));
    UninstallerEnvironment environment = this->environment();
    // The function is asked about each step: 0 lets it go ahead, an errno value makes it fail.
    // Faults made this way do not depend on file permissions, which root can bypass.
    environment.walker = FileWalker([&](WalkStep step, const QString &path) {
        if (step == WalkStep::readItem && path.endsWith(u"/Broken.app"_s)) {
            return EIO;
        }
        // Locked can be read as an item but not opened, so Inside.app is never reached. The
        // leading slash in the comparison keeps names that merely end in "Locked" from matching.
        if (step == WalkStep::openDirectory && path.endsWith(u"/Locked"_s)) {
            return EACCES;
        }
        return 0;
    });

    EXPECT_EQ(identifiers(UninstallerService(environment).scanApplications()),
              QStringList{u"com.example.fine"_s});
}

TEST(UninstallerEnvironmentTest, standardPlacesFollowTheHomeFolder)
{
    const QString home = QDir::homePath();
    // The expected paths below are built on Qt's home folder, so the test stops if that is not the
    // one the test support names.
    ASSERT_EQ(home, testsupport::processHome());
    const UninstallerEnvironment environment = UninstallerEnvironment::standard();
    EXPECT_EQ(environment.personalApplications, home + u"/Applications"_s);
    EXPECT_EQ(environment.systemApplications, u"/Applications"_s);
    EXPECT_EQ(environment.library, home + u"/Library"_s);
    EXPECT_EQ(environment.trash.dataHome, home + u"/.local/share"_s);
    // Unlike the path comparisons above, this asks about the real folder, so the home folder must
    // be writable during the run.
    EXPECT_TRUE(environment.isWritableFolder(home));
}

} // namespace
} // namespace uninstallertest
