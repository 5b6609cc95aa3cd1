/*
 * Checks that PlatformError::fromErrno yields a file-domain error whose code depends on the errno
 * value, with EACCES and EPERM sharing 257, and that the untouched errno stays reachable as the
 * underlying posix error.
 */
#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(PlatformErrorTest, ErrnoMapsToFileDomainOverPosix)
{
    struct Case { int err; int fileCode; };
    for (const Case c : {Case{EACCES, 257}, Case{EPERM, 257}, Case{ENOENT, 260}, Case{EIO, 256}}) {
        const PlatformError error = PlatformError::fromErrno(c.err);
        EXPECT_EQ(error.domain, PlatformError::Domain::file);
        EXPECT_EQ(error.code, c.fileCode);
        ASSERT_NE(error.underlyingError(), nullptr);
        EXPECT_EQ(error.underlyingError()->domain, PlatformError::Domain::posix);
        EXPECT_EQ(error.underlyingError()->code, c.err);
    }
}
