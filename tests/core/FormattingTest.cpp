/*
 * Checks the text shown for file sizes, dates and containing folders. Size and date functions take
 * the locale as an argument, so the tests pass fixed locales and do not depend on the machine's
 * settings. Dates are built in UTC and compared as text.
 */
#include "core/Formatting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);
}

TEST(FormattingTest, FileSizeUsesDecimalUnitsByMagnitude)
{
    struct Case {
        qint64 bytes;
        const char *text;
    };
    // Units step by 1000, and the precision grows with the unit: none for KB, one decimal for MB,
    // two from GB on, with trailing zeros dropped. Halves round away from zero, so 1.25 MB becomes
    // 1.3 and -2.5 KB becomes -3. The unit is chosen after rounding: 999,999 bytes would round to
    // 1000 KB and so become 1 MB.
    const Case cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {123, "123 bytes"},
        {999, "999 bytes"},
        {1'000, "1 KB"},
        {1'499, "1 KB"},
        {1'500, "2 KB"},
        {999'499, "999 KB"},
        {999'999, "1 MB"},           // never "1,000 KB"
        {1'250'000, "1.3 MB"},
        {104'857'600, "104.9 MB"},
        {2'000'000'000, "2 GB"},
        {1'234'567'890, "1.23 GB"},
        {3'500'000'000'000, "3.5 TB"},
        {1'500'000'000'000'000, "1.5 PB"},
        {-2'500, "-3 KB"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fileSize(c.bytes, usEnglish), QString::fromUtf8(c.text)) << c.bytes;
    }
    // The smallest qint64 has no positive counterpart, so a plain negation would overflow. Only
    // some text is required here.
    EXPECT_FALSE(fileSize(std::numeric_limits<qint64>::min(), usEnglish).isEmpty());
}

TEST(FormattingTest, FileSizeFollowsTheLocaleDecimalSeparator)
{
    EXPECT_EQ(fileSize(1'250'000, QLocale(QLocale::German, QLocale::Germany)), u"1,3 MB"_s);
}

TEST(FormattingTest, ShortTimeNeverShowsSeconds)
{
    // C's own short format is "HH:mm:ss"; Finnish separates with a dot.
    const QDateTime afternoon(QDate(2026, 12, 17), QTime(15, 25, 40), Qt::UTC);
    for (const QLocale &locale :
         {QLocale::c(), usEnglish, QLocale(QLocale::German, QLocale::Germany),
          QLocale(QLocale::French, QLocale::France), QLocale(QLocale::Finnish, QLocale::Finland),
          QLocale(QLocale::Japanese, QLocale::Japan), QLocale(QLocale::Chinese, QLocale::China)}) {
        const QString text = compactDateTime(afternoon, locale);
        // The seconds are 40 and the minutes 25 because neither number occurs elsewhere in this
        // date and time, so a plain search for the digits is enough in each locale.
        EXPECT_FALSE(text.contains(u"40"_s)) << text.toStdString() << " " << locale.name().toStdString();
        EXPECT_TRUE(text.contains(u"25"_s)) << text.toStdString() << " " << locale.name().toStdString();
    }
    EXPECT_TRUE(compactDateTime(afternoon, QLocale::c()).endsWith(u"15:25"_s))
        << compactDateTime(afternoon, QLocale::c()).toStdString();
}

TEST(FormattingTest, CompactDateTimeIsAbbreviatedDateWithShortTime)
{
    const QDateTime afternoon(QDate(2026, 12, 17), QTime(15, 25, 40), Qt::UTC);
    const QString text = compactDateTime(afternoon, usEnglish);
    // Newer locale data puts a narrow no-break space before "PM".
    EXPECT_EQ(QString(text).replace(QChar(0x202F), u' '), u"Dec 17, 2026 at 3:25 PM"_s);
    // The Date overload has to give the same text as the QDateTime one.
    EXPECT_EQ(compactDateTime(Date::fromDateTime(afternoon), usEnglish), text);
    EXPECT_EQ(compactDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 5), Qt::UTC), usEnglish)
                  .replace(QChar(0x202F), u' '),
              u"Mar 5, 2024 at 9:05 AM"_s);
}

TEST(FormattingTest, ContainingFolderDropsTheLastComponent)
{
    EXPECT_EQ(containingFolder(u"/home/user/Library/Logs/a.log"_s), u"/home/user/Library/Logs"_s);
    // A trailing slash does not count as a component of its own, so the folder name before it is
    // dropped.
    EXPECT_EQ(containingFolder(u"/home/user/Library/Caches/Folder/"_s), u"/home/user/Library/Caches"_s);
    EXPECT_EQ(containingFolder(u"/a.log"_s), u"/"_s);
}
