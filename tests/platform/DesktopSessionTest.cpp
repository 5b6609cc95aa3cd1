#include "platform/DesktopSession.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using DesktopSession::ProgramSearch;
using testsupport::TempHome;

namespace {

// "tool" executable in the second of three folders, beside a file that is
// not executable and a folder.
struct Programs {
    TempHome root;
    QStringList searchPath{root.filePath(QStringLiteral("a")), QString(), root.filePath(QStringLiteral("b")),
                           root.filePath(QStringLiteral("c"))};

    Programs()
    {
        testsupport::makeTree(root.path(), {{.path = QStringLiteral("a"), .directory = true},
                                            {.path = QStringLiteral("b/tool"), .content = "#!/bin/sh\n"},
                                            {.path = QStringLiteral("b/plain"), .content = "text\n"},
                                            {.path = QStringLiteral("b/folder"), .directory = true},
                                            {.path = QStringLiteral("c/late"), .content = "#!/bin/sh\n"}});
        // Even root may run a file only when some execute bit is set.
        for (const char *name : {"b/tool", "c/late"}) {
            EXPECT_TRUE(QFile::setPermissions(root.filePath(QString::fromUtf8(name)),
                                              QFile::ReadOwner | QFile::ExeOwner));
        }
        EXPECT_TRUE(QFile::setPermissions(root.filePath(QStringLiteral("b/plain")), QFile::ReadOwner));
    }
};

} // namespace

TEST(DesktopSessionTest, ProgramsAreFoundAsTheAutostartLooksForThem)
{
    Programs p;
    struct Case {
        QString program;
        std::optional<bool> executable;
    };
    const Case cases[] = {
        {QStringLiteral("tool"), true},
        {QStringLiteral("late"), true},
        {p.root.filePath(QStringLiteral("b/tool")), true},
        {QStringLiteral("absent"), false},
        {QStringLiteral("plain"), false},
        {QStringLiteral("folder"), false},
        {p.root.filePath(QStringLiteral("a")), false},
        // A relative path is looked for below each folder, never here.
        {QStringLiteral("b/tool"), false},
        {QString(), false},
    };
    for (const Case &c : cases) {
        ProgramSearch search(p.searchPath, 100);
        EXPECT_EQ(search.isExecutable(c.program), c.executable) << c.program.toStdString();
        EXPECT_FALSE(search.isExhausted());
    }
}

TEST(DesktopSessionTest, EachNameIsDecidedOnceAndTheFilesExaminedAreBounded)
{
    Programs p;
    // Three folders (the empty piece is none): a name costs up to three files.
    struct Step {
        QString program;
        std::optional<bool> executable;
    };
    struct Case {
        const char *name;
        qsizetype probes;
        QList<Step> steps;
        bool exhausted;
    };
    const QString absolute = p.root.filePath(QStringLiteral("c/late"));
    const Case cases[] = {
        {"a decided name costs nothing more", 3,
         {{QStringLiteral("absent"), false}, {QStringLiteral("absent"), false}, {QStringLiteral("absent"), false}},
         false},
        // "tool", found in the second folder, took two and the absolute
        // path one: two left are too few for a name.
        {"what a found name left", 5,
         {{QStringLiteral("tool"), true}, {QStringLiteral("tool"), true}, {absolute, true},
          {QStringLiteral("late"), std::nullopt}},
         true},
        {"too few for a name", 2, {{QStringLiteral("tool"), std::nullopt}, {absolute, true}}, true},
        {"none", 0, {{absolute, std::nullopt}, {QString(), false}}, true},
    };
    for (const Case &c : cases) {
        ProgramSearch search(p.searchPath, c.probes);
        for (const Step &step : c.steps) {
            EXPECT_EQ(search.isExecutable(step.program), step.executable)
                << c.name << ": " << step.program.toStdString();
        }
        EXPECT_EQ(search.isExhausted(), c.exhausted) << c.name;
    }
}
