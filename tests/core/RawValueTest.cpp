#include "core/AppTheme.h"
#include "core/DiagnosticModels.h"
#include "core/Models.h"
#include "core/SetupFolder.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

namespace {

// Every case's raw value reads back as that case, no two cases share one,
// and only the exact text is read: another case, padding or nothing is
// refused. The table lists the cases in their declared order.
template <typename E>
void expectRawValuesRoundTrip(const char *name)
{
    SCOPED_TRACE(name);
    QSet<QString> seen;
    int index = 0;
    for (const E value : allCases<E>()) {
        EXPECT_EQ(value, E(index++));
        const QString raw = rawValue(value);
        ASSERT_FALSE(raw.isEmpty());
        EXPECT_FALSE(seen.contains(raw)) << raw.toStdString();
        seen.insert(raw);
        EXPECT_EQ(fromRawValue<E>(raw), value) << raw.toStdString();
        QString otherCase = raw;
        otherCase[0] = raw[0].isUpper() ? raw[0].toLower() : raw[0].toUpper();
        for (const QString &near : QStringList{otherCase, u' ' + raw, raw + u' ', raw + raw}) {
            EXPECT_FALSE(fromRawValue<E>(near)) << near.toStdString();
        }
    }
    EXPECT_FALSE(fromRawValue<E>(u""));
    EXPECT_FALSE(fromRawValue<E>(QStringView()));
    EXPECT_FALSE(fromRawValue<E>(u"no such value"));
}

} // namespace

TEST(RawValueTest, EveryCaseRoundTripsAndAnythingElseIsRefused)
{
    expectRawValuesRoundTrip<AppTheme>("AppTheme");
    expectRawValuesRoundTrip<SetupFolder>("SetupFolder");
    expectRawValuesRoundTrip<DiagnosticAction>("DiagnosticAction");
    expectRawValuesRoundTrip<DiagnosticOutcome>("DiagnosticOutcome");
    expectRawValuesRoundTrip<SidebarDestination>("SidebarDestination");
    expectRawValuesRoundTrip<CleanupCategory>("CleanupCategory");
    expectRawValuesRoundTrip<FindingRecommendation>("FindingRecommendation");
}
