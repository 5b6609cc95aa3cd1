#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>

TEST(UserDefaultsTest, TypedReadsKeepStoredTypes)
{
    InMemoryUserDefaults defaults;
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("flag")));
    EXPECT_FALSE(defaults.stringListValue(QStringLiteral("list")));

    defaults.setValue(QStringLiteral("list"), QJsonValue(QStringLiteral("/not/a/list")));
    EXPECT_FALSE(defaults.stringListValue(QStringLiteral("list")));
    defaults.setValue(QStringLiteral("list"), QJsonArray{QStringLiteral("/a"), 3});
    EXPECT_FALSE(defaults.stringListValue(QStringLiteral("list")));
    defaults.setStringList(QStringLiteral("list"), {QStringLiteral("/a"), QStringLiteral("/a")});
    EXPECT_EQ(defaults.stringListValue(QStringLiteral("list")), QStringList({QStringLiteral("/a"), QStringLiteral("/a")}));

    defaults.setString(QStringLiteral("flag"), QStringLiteral("true"));
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("flag")));
    defaults.setBool(QStringLiteral("flag"), true);
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("flag")));
}

TEST(UserDefaultsTest, FileStoreSurvivesReopenAndIgnoresGarbage)
{
    testsupport::TempHome home;
    const QString path = home.filePath(QStringLiteral("config/defaults.json"));
    {
        FileUserDefaults defaults(path);
        QSignalSpy spy(&defaults, &UserDefaults::valueChanged);
        defaults.setString(QStringLiteral("appTheme"), QStringLiteral("dark"));
        EXPECT_EQ(spy.count(), 1);
    }
    EXPECT_EQ(FileUserDefaults(path).stringValue(QStringLiteral("appTheme")), QStringLiteral("dark"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[not an object");
    file.close();
    EXPECT_FALSE(FileUserDefaults(path).stringValue(QStringLiteral("appTheme")));
}
