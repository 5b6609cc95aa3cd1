#include "platform/VolumeInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(VolumeInfoTest, ReadsTheRootVolumeAndGivesZeroForNoVolume)
{
    const VolumeCapacity root = VolumeInfo::capacity();
    EXPECT_GT(root.totalBytes, 0);
    EXPECT_GE(root.availableBytes, 0);
    EXPECT_LE(root.availableBytes, root.totalBytes);

    const VolumeCapacity none = VolumeInfo::capacity(QStringLiteral("/no/such/volume/orvelo"));
    EXPECT_EQ(none.availableBytes, 0);
    EXPECT_EQ(none.totalBytes, 0);
}

} // namespace
