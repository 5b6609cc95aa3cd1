#include "ui/setup/OnboardingFixture.h"
#include "ui/support/KeyboardDriver.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;
using keyboard::tabIn;
using keyboard::typeIn;
using onboarding::OnboardingTest;

namespace {

// Whether all of `widget` shows in the scroll area's viewport.
bool inView(const QScrollArea &scroll, const QWidget &widget)
{
    const QRect placed(widget.mapTo(scroll.viewport(), QPoint()), widget.size());
    return scroll.viewport()->rect().contains(placed);
}

QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

} // namespace

// Return, Tab and Space alone: from the welcome step through checking all
// five folders to the end, with the focus always on something shown.
TEST_F(OnboardingTest, TheSetupRunsByKeyboardAlone)
{
    OnboardingView &sheet = makeView();
    sheet.open();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    auto *scroll = child<QScrollArea>(u"stepContent"_s);
    ASSERT_NE(scroll, nullptr);
    // The scroll area is no stop of its own.
    EXPECT_EQ(scroll->focusPolicy(), Qt::NoFocus);

    typeIn(sheet, Qt::Key_Return);
    ASSERT_EQ(sheet.step(), 1);
    // The new step's heading has the focus, and a reader hears its text.
    EXPECT_EQ(sheet.focusWidget(), sheet.stepHeading(1));
    EXPECT_EQ(accessibleName(sheet.focusWidget()), u"Set up folder access"_s);

    QPushButton *checkAll = button("checkAllButton");
    ASSERT_TRUE(tabIn(sheet, checkAll));
    typeIn(sheet, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return !sheet.isChecking(); }));
    for (const SetupFolder folder : allCases<SetupFolder>()) {
        EXPECT_EQ(statusLabel(folder)->text(), u"Readable at last check"_s) << rawValue(folder).toStdString();
    }
    // The focus is back on the button, in view once the rows have settled.
    EXPECT_EQ(sheet.focusWidget(), checkAll);
    QCoreApplication::processEvents();
    EXPECT_TRUE(inView(*scroll, *checkAll));

    // Every other stop on the way to Continue is in view when it has the focus.
    QPushButton *primary = button("primaryButton");
    for (int presses = 0; presses < 40 && sheet.focusWidget() != primary; ++presses) {
        typeIn(sheet, Qt::Key_Tab);
        QWidget *focused = sheet.focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(focused->isVisible());
        if (scroll->widget()->isAncestorOf(focused)) {
            EXPECT_TRUE(inView(*scroll, *focused)) << focused->objectName().toStdString();
        }
        EXPECT_FALSE(accessibleName(focused).isEmpty()) << focused->objectName().toStdString();
    }
    ASSERT_EQ(sheet.focusWidget(), primary);
    typeIn(sheet, Qt::Key_Return);
    ASSERT_EQ(sheet.step(), 2);
    EXPECT_EQ(sheet.focusWidget(), sheet.stepHeading(2));
    EXPECT_EQ(accessibleName(sheet.focusWidget()), u"Ready to scan"_s);

    typeIn(sheet, Qt::Key_Return);
    EXPECT_EQ(finishCalls, 1);
    EXPECT_EQ(events().constLast(), u"setup completed 5"_s);
}
