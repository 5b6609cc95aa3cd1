/*
 * Checks how volume sizes and labels are worked out. Sizes go from raw block figures to bytes in a
 * calculation that can be tested with made-up numbers, while one test also asks the running system
 * about its root volume. Labels are found by searching a directory of links for the one that leads
 * to a given device. Failures show as zeros or an empty label.
 */
#include "platform/VolumeInfo.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

TEST(VolumeInfoTest, ReadsTheRootVolumeAndGivesZeroForNoVolume)
{
    const VolumeCapacity root = VolumeInfo::capacity();
    EXPECT_GT(root.totalBytes, 0);
    // Zero is allowed here, since a full disk is still a valid volume.
    EXPECT_GE(root.availableBytes, 0);
    EXPECT_LE(root.availableBytes, root.totalBytes);

    const VolumeCapacity none = VolumeInfo::capacity(QStringLiteral("/no/such/volume/orvelo"));
    EXPECT_EQ(none.availableBytes, 0);
    EXPECT_EQ(none.totalBytes, 0);
    // The raw figures come back as an empty optional, so a failed query can be told apart from a
    // volume of size zero.
    EXPECT_FALSE(VolumeInfo::figures(QStringLiteral("/no/such/volume/orvelo")).has_value());
}

TEST(VolumeInfoTest, CapacityIsWhatAUserCanHaveSoUsedIsWhatDfShows)
{
    constexpr quint64 huge = std::numeric_limits<quint64>::max();
    struct Case {
        const char *name;
        VolumeFigures figures;
        qint64 available;
        qint64 total;
    };
    // Total is used plus available, not the raw block count. In the first row 25,600,000 -
    // 15,360,000 = 10,240,000 blocks are used; adding 14,080,000 available gives 24,320,000, times
    // 4096 is 99,614,720,000 bytes. Figures that contradict each other or overflow give zero for
    // both results.
    const Case cases[] = {
        // ext4's default: 5 % of the blocks kept for root.
        {"5 % reserved", {25'600'000, 15'360'000, 14'080'000, 4096}, 57'671'680'000, 99'614'720'000},
        {"nothing reserved", {1'000, 400, 400, 512}, 204'800, 512'000},
        {"most of the disk reserved", {1'000'000, 900'000, 100'000, 4096}, 409'600'000, 819'200'000},
        // Full for a user while root may still write: all of it is used.
        {"only the reserve left", {1'000'000, 50'000, 0, 4096}, 0, 3'891'200'000},
        {"no blocks", {0, 0, 0, 4096}, 0, 0},
        {"no fragment size", {1'000, 400, 400, 0}, 0, 0},
        {"more free blocks than blocks", {1'000, 1'001, 400, 4096}, 0, 0},
        {"beyond 64 bits", {huge, 0, 0, 4096}, 0, 0},
        {"available beyond 64 bits", {huge, huge, huge, 2}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const VolumeCapacity capacity = VolumeInfo::capacityOf(c.figures);
        EXPECT_EQ(capacity.availableBytes, c.available);
        EXPECT_EQ(capacity.totalBytes, c.total);
        // Rows that expect zero are left out because their figures would wrap or overflow in this
        // unsigned formula, as 1,000 - 1,001 does.
        if (c.total > 0) {
            EXPECT_EQ(quint64(capacity.totalBytes - capacity.availableBytes),
                      (c.figures.blocks - c.figures.freeBlocks) * c.figures.fragmentSize);
        }
    }
}

TEST(VolumeInfoTest, LabelComesFromTheLinkThatLeadsToTheDevice)
{
    testsupport::TempHome home;
    // Plain files serve as devices. Link names carry escaped bytes: \x20 is a space, and \xc3\xa9
    // are the two UTF-8 bytes of one accented letter, so they must be joined before decoding. The
    // broken link must not disturb the search.
    testsupport::makeTree(home.path(), {
        {.path = u"dev/sda1"_s, .content = "x"},
        {.path = u"dev/sda2"_s, .content = "x"},
        {.path = u"dev/sdb1"_s, .content = "x"},
        {.path = u"by-label/Home"_s, .linkTarget = u"../dev/sda2"_s},
        {.path = u"by-label/My\\x20Disk\\xc3\\xa9"_s, .linkTarget = u"../dev/sda1"_s},
        {.path = u"by-label/Broken"_s, .linkTarget = u"../dev/none"_s},
    });
    const QString labels = home.filePath(u"by-label"_s);
    struct Case {
        QString device;
        QString label;
    };
    const Case cases[] = {
        {u"dev/sda1"_s, u"My Disk\u00e9"_s},
        {u"dev/sda2"_s, u"Home"_s},
        {u"dev/sdb1"_s, {}},      // no label
        {u"dev/none"_s, {}},      // no such device (overlay, tmpfs)
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VolumeInfo::label(home.filePath(c.device), labels), c.label) << c.device.toStdString();
    }
    // A system without the label directory gives an empty label, even for a device that exists.
    EXPECT_EQ(VolumeInfo::label(home.filePath(u"dev/sda1"_s), home.filePath(u"missing"_s)), QString());
}

} // namespace
