/*
 * Pins the fixed wording of the removal kinds and the rule that lets a removal be confirmed. The
 * texts are compared with a table kept in the order of allRemovalReviewKinds, so a reordered,
 * added or reworded kind fails here. The acknowledgement is tested as a plain value, without a
 * sheet. No widget is created in these tests.
 */
#include "ui/review/RemovalAcknowledgement.h"
#include "ui/review/RemovalReviewKind.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Expected texts of one kind; first and second are the warnings that belong to that kind alone.
struct KindCase {
    RemovalReviewKind kind;
    QString title;
    QString first;
    QString second;
};

// The third and fourth warnings, which are the same for the four kinds.
const QString sharedCloud =
    u"Cloud-synced or shared files may be removed from other devices or affect other people."_s;
const QString sharedTrash = u"Trash is not a backup. Recovery is not guaranteed, particularly "
                            u"after Trash is emptied. Keep an independent backup of anything "
                            u"important."_s;

} // namespace

TEST(RemovalReviewKindTest, TitlesAndWarningsOfEveryKind)
{
    // The loop below pairs rows with allRemovalReviewKinds by index, so a new kind needs its row
    // at the same position.
    const KindCase cases[] = {
        {RemovalReviewKind::cleanup, u"Review cleanup removal"_s,
         u"Recommended does not mean unneeded. Logs, build files, and archives may still be "
         u"important to you. Review every selected path."_s,
         u"A scan is a snapshot. If an item or folder changed after scanning, cancel and scan "
         u"again. Core cleanup does not fully recheck file identity or changes before removal."_s},
        {RemovalReviewKind::largeFiles, u"Review large-file removal"_s,
         u"Large does not mean disposable. Removing a file can break a project, an app, or a "
         u"link that depends on its current location."_s,
         u"Basic path, size, and date checks are not a backup or a guarantee. If files changed "
         u"after scanning, cancel and scan again."_s},
        {RemovalReviewKind::duplicates, u"Review duplicate removal"_s,
         u"Identical content does not mean a copy is unnecessary. Different projects or apps may "
         u"depend on each copy's location."_s,
         u"Check the copies listed under Keep in place. This build does not reverify those "
         u"retained copies before removal. If any copy changed, moved, or disappeared after "
         u"scanning, cancel and scan again."_s},
        {RemovalReviewKind::uninstall, u"Review app and data removal"_s,
         u"Application Support and app containers can hold documents, databases, saved work, and "
         u"settings\u2014not just disposable leftovers. Support items are optional and start "
         u"unselected."_s,
         u"Quit the app and save your work first. Reinstalling an app does not necessarily "
         u"restore its data. Matching support paths does not prove that data is no longer "
         u"needed."_s},
    };
    // An assertion that stops the test, because the loop uses the table's length to index the
    // other list.
    ASSERT_EQ(std::size(cases), allRemovalReviewKinds.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const KindCase &c = cases[i];
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(allRemovalReviewKinds[i], c.kind) << "case order";
        EXPECT_EQ(title(c.kind), c.title);
        // List equality covers order and length too: the kind's own two warnings come first, and a
        // fifth would fail.
        EXPECT_EQ(warnings(c.kind), (QStringList{c.first, c.second, sharedCloud, sharedTrash}));
    }
    // The typography the texts depend on: an em dash, and a plain apostrophe.
    EXPECT_TRUE(warnings(RemovalReviewKind::uninstall).first().contains(QChar(0x2014)));
    // Fails if the straight apostrophe is replaced by a curly one.
    EXPECT_TRUE(warnings(RemovalReviewKind::duplicates).first().contains(u"copy's"_s));
}

TEST(RemovalReviewKindTest, KindsAreDistinctAndHashable)
{
    // A set drops equal values, so four entries mean four different kinds; filling it also needs a
    // working hash.
    QSet<RemovalReviewKind> kinds(allRemovalReviewKinds.begin(), allRemovalReviewKinds.end());
    EXPECT_EQ(kinds.size(), 4);
}

TEST(RemovalAcknowledgementTest, PermitsOnlyWithItemsAndBothAcknowledgements)
{
    // The count is signed, so the table can hold a negative one.
    struct Case {
        qsizetype items;
        bool reviewed;
        bool understands;
        bool permits;
    };
    // The four tick combinations are run with 0 items and with 1. With both ticks set, 0 and -1
    // are refused while 1 and 250 pass, so the count must be above zero.
    const Case cases[] = {
        {0, false, false, false}, {0, true, false, false}, {0, false, true, false},
        {0, true, true, false},   {1, false, false, false}, {1, true, false, false},
        {1, false, true, false},  {1, true, true, true},    {250, true, true, true},
        {-1, true, true, false},
    };
    for (const Case &c : cases) {
        RemovalAcknowledgement acknowledgement{c.reviewed, c.understands};
        EXPECT_EQ(acknowledgement.permitsConfirmation(c.items), c.permits)
            << c.items << ' ' << c.reviewed << ' ' << c.understands;
        // A reset returns the value to its default, after which even the row with 250 items is
        // refused.
        acknowledgement.reset();
        EXPECT_EQ(acknowledgement, RemovalAcknowledgement{});
        EXPECT_FALSE(acknowledgement.permitsConfirmation(c.items));
    }
}
