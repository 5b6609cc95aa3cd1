#pragma once

#include "ui/kit/KitAccessibility.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QTest>

#include <functional>
#include <memory>
#include <tuple>

// Whether a screen reader's actions on a control do what a click does.
namespace accessibleactions {

// A fresh world holding one control, and what a click on it changes, read
// in words (stored settings, what the screen shows).
struct Scene {
    std::shared_ptr<void> world;
    QAbstractButton *control = nullptr;
    std::function<QString()> state;
};

// Clicks the control of one scene, then does each action its interface lists
// in a scene of its own. An action that activates (Toggle, Press) leaves the
// state the click left; any other leaves it as it was. The click must change
// the state, or the comparison shows nothing. The control has the interface
// the application puts in place at start.
inline void expectActionsDoWhatAClickDoes(const std::function<Scene()> &make)
{
    kitaccessibility::install();
    QString before;
    QString clicked;
    QStringList names;
    {
        const Scene scene = make();
        ASSERT_NE(scene.control, nullptr);
        before = scene.state();
        QAccessibleInterface *control = QAccessible::queryAccessibleInterface(scene.control);
        ASSERT_NE(control, nullptr);
        ASSERT_NE(control->actionInterface(), nullptr);
        names = control->actionInterface()->actionNames();
        scene.control->click();
        QCoreApplication::processEvents();
        clicked = scene.state();
        ASSERT_NE(clicked, before) << "the click changes nothing";
    }
    const QStringList activating{QAccessibleActionInterface::toggleAction(),
                                 QAccessibleActionInterface::pressAction()};
    ASSERT_TRUE(names.contains(activating[0]) || names.contains(activating[1])) << names.join(u", ").toStdString();
    for (const QString &name : std::as_const(names)) {
        SCOPED_TRACE(name.toStdString());
        const Scene scene = make();
        ASSERT_EQ(scene.state(), before);
        QAccessible::queryAccessibleInterface(scene.control)->actionInterface()->doAction(name);
        const QString expected = activating.contains(name) ? clicked : before;
        // A press clicks after a moment, as a key press shows it; the
        // comparison below tells whether it came.
        std::ignore = QTest::qWaitFor([&] { return scene.state() == expected; }, 1000);
        EXPECT_EQ(scene.state(), expected);
    }
}

} // namespace accessibleactions
