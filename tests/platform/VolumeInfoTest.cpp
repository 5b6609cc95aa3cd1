#include "platform/VolumeInfo.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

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

TEST(VolumeInfoTest, LabelComesFromTheLinkThatLeadsToTheDevice)
{
    testsupport::TempHome home;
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
    EXPECT_EQ(VolumeInfo::label(home.filePath(u"dev/sda1"_s), home.filePath(u"missing"_s)), QString());
}

} // namespace
