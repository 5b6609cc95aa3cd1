/*
 * Takes locks in temporary folders and reads the variant that acquire returns: a FileLock on
 * success, a PlatformError on failure. The lock lasts as long as the returned object, so a closing
 * brace is the release. heldElsewhere then sorts failures into contention and other trouble.
 */
#include "platform/FileLock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

TEST(FileLockTest, OneHolderAtATimeAndFreeAgainOnceReleased)
{
    testsupport::TempHome home;
    const QString path = home.filePath(u"app.lock"_s);
    {
        // Has to stay in a named variable: its destruction at the closing brace frees the lock for
        // the acquire that follows the block.
        FileLock::Result first = FileLock::acquire(path, false);
        ASSERT_TRUE(std::holds_alternative<FileLock>(first));
        const FileLock::Result second = FileLock::acquire(path, false);
        ASSERT_TRUE(std::holds_alternative<PlatformError>(second));
        EXPECT_TRUE(FileLock::heldElsewhere(std::get<PlatformError>(second)));
    }
    EXPECT_TRUE(std::holds_alternative<FileLock>(FileLock::acquire(path, false)));
    EXPECT_TRUE(testsupport::isRegularFile(path));

    // A lock file that cannot be made is an error, not someone else's lock.
    testsupport::makeTree(home.path(), {{.path = u"file"_s, .content = "x"}});
    const FileLock::Result blocked = FileLock::acquire(home.filePath(u"file/app.lock"_s), false);
    ASSERT_TRUE(std::holds_alternative<PlatformError>(blocked));
    EXPECT_FALSE(FileLock::heldElsewhere(std::get<PlatformError>(blocked)));
}

TEST(FileLockTest, WhatIsNotARegularFileIsSetAsideNeverFollowed)
{
    testsupport::TempHome outside;
    const QString target = outside.filePath(u"target"_s);
    testsupport::makeTree(outside.path(), {{.path = u"target"_s, .content = "keep"}});
    for (const auto kind : testsupport::allNonRegular) {
        SCOPED_TRACE(testsupport::nameOf(kind));
        testsupport::TempHome home;
        const QString path = home.filePath(u"app.lock"_s);
        // A fresh home for each kind keeps the count of set-aside entries at exactly one.
        testsupport::makeNonRegular(path, kind, target);
        EXPECT_TRUE(std::holds_alternative<FileLock>(FileLock::acquire(path, false)));
        EXPECT_TRUE(testsupport::isRegularFile(path));
        EXPECT_EQ(testsupport::setAsideEntries(path).size(), 1);
    }
    // Read after the loop, so a write through a link of any kind would show up here.
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep");
}

} // namespace
