#include "core/DiagnosticModels.h"

#include <gtest/gtest.h>

TEST(RawValueTest, ExactMatchOnlyAndCasesInOrder)
{
    EXPECT_EQ(fromRawValue<DiagnosticAction>(u"cleanupScan"), DiagnosticAction::cleanupScan);
    EXPECT_FALSE(fromRawValue<DiagnosticAction>(u"CleanupScan"));
    EXPECT_FALSE(fromRawValue<DiagnosticOutcome>(u""));
    EXPECT_EQ(rawValue(DiagnosticOutcome::unavailable), QStringLiteral("unavailable"));
    constexpr auto outcomes = allCases<DiagnosticOutcome>();
    EXPECT_EQ(outcomes.size(), 10u);
    EXPECT_EQ(outcomes.front(), DiagnosticOutcome::started);
    EXPECT_EQ(allCases<DiagnosticAction>().back(), DiagnosticAction::uninstall);
}
