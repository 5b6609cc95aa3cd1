/*
 * Checks how startup items are grouped by owner, filtered, and laid out as headings and
 * definitions in one scrolling list, and how clicks there become requests recorded by the
 * fixture's workspace. Grouping and filtering are tested as plain functions and again through
 * StartupItemsView. Items reach the view by way of the view model, so tests call setStartupItems
 * first and refresh afterwards, before they read anything. Rectangles and visibility need a shown
 * view, which StartupPage prepares in its constructor.
 */
#include "ui/performance/PerformanceFixture.h"

#include "ui/performance/StartupItemListModel.h"
#include "ui/performance/StartupItemGroup.h"
#include "ui/performance/StartupItemsView.h"
#include "ui/kit/ContentUnavailableView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace performancefixture;

namespace {

// Writes a group as its name, a space and its item count, so "App 2 2" means two items owned by
// App 2. One comparison then covers order, names and sizes.
QStringList groupNames(const QList<StartupItemGroup> &groups)
{
    QStringList names;
    for (const StartupItemGroup &group : groups) {
        names.append(group.name + u' ' + QString::number(group.items.size()));
    }
    return names;
}

// The section in a page of its own, shown, with `items` published.
struct StartupPage {
    explicit StartupPage(const QList<StartupItem> &items, QSize size = {1000, 800})
    {
        auto *column = new QVBoxLayout(&page);
        view = new StartupItemsView(*screen.viewModel);
        // Adding the view to the layout makes the page its parent, so the page deletes it and the
        // raw pointer is valid for as long as the page lives.
        column->addWidget(view);
        page.resize(size);
        page.show();
        // The order matters: items are published, the view takes them over, and the events are
        // processed so that layout is done before a test asks for rectangles.
        screen.viewModel->setStartupItems(items);
        view->refresh();
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the page and its view go before the screen whose
    // view model the view was built on.
    Screen screen;
    QWidget page;
    StartupItemsView *view = nullptr;
};

} // namespace

TEST(StartupItemsViewTest, GroupsByOwnerWithOtherServicesLast)
{
    // Two items end up in the last group: z-helper is given no owner, and odd has an owner spelled
    // like the group's own title. Zeta would follow "Other services" alphabetically, so its place
    // before it shows that the last position is a rule. App 2 precedes App 10 because numbers
    // compare by value.
    const QList<StartupItem> items{
        startupItem(u"z-helper"_s), startupItem(u"ten"_s, u"App 10"_s), startupItem(u"two"_s, u"App 2"_s),
        startupItem(u"odd"_s, u"Other services"_s), startupItem(u"zeta"_s, u"Zeta"_s),
        startupItem(u"two-b"_s, u"App 2"_s)};
    const QList<StartupItemGroup> groups = groupedStartupItems(items);
    EXPECT_EQ(groupNames(groups),
              (QStringList{u"App 2 2"_s, u"App 10 1"_s, u"Zeta 1"_s, u"Other services 2"_s}));
    // Items keep their order inside a group.
    EXPECT_EQ(groups[0].items[0].label, u"two"_s);
    EXPECT_EQ(groups[3].items[0].label, u"z-helper"_s);
}

TEST(StartupItemsViewTest, FilterLooksAtLabelPathExecutableScopeAndOwner)
{
    const QList<StartupItem> items{
        startupItem(u"Alpha"_s, std::nullopt, StartupItemScope::allUsers),
        startupItem(u"beta"_s, u"Mail Tools"_s, StartupItemScope::system),
        startupItem(u"systemd-helper"_s, std::nullopt, StartupItemScope::user)};
    const auto labels = [&](const QString &search) {
        QStringList result;
        for (const StartupItem &item : filteredStartupItems(items, search)) {
            result.append(item.label);
        }
        return result;
    };
    // The scope matches by its wording, with a space, and not by the enumerator's spelling.
    EXPECT_EQ(labels(u"all users"_s), QStringList{u"Alpha"_s});
    // The two results match for different reasons: beta through its scope, systemd-helper through
    // its label. Padding and case are ignored.
    EXPECT_EQ(labels(u" SYSTEM "_s), (QStringList{u"beta"_s, u"systemd-helper"_s}));
    EXPECT_EQ(labels(u"mail"_s), QStringList{u"beta"_s});
    // A search may run across directory separators in the definition's path.
    EXPECT_EQ(labels(u"xdg/autostart/alpha"_s), QStringList{u"Alpha"_s});
    EXPECT_EQ(labels(u"  "_s).size(), 3);
}

TEST(StartupItemsViewTest, EmptyStatesFollowTheFieldAsTyped)
{
    Screen screen;
    StartupItemsView view(*screen.viewModel);
    view.show();
    struct Case {
        QList<StartupItem> items;
        const char16_t *search;
        const char16_t *title;
        bool empty;
    };
    // Whether the empty state shows depends on the items left, but its title depends on the text
    // as typed. Two spaces filter nothing out, so a lone item stays in view; with no items at all,
    // the same two spaces still count as a search and select "No matching items".
    const Case cases[] = {
        {{}, u"", u"No readable autostart entries", true},
        {{}, u"  ", u"No matching items", true},
        {{startupItem(u"a"_s)}, u"  ", u"", false},
        {{startupItem(u"a"_s)}, u"nothing", u"No matching items", true},
    };
    // One view passes through all the cases, so the empty state also has to disappear and come
    // back between rounds.
    for (const Case &c : cases) {
        screen.viewModel->setStartupItems(c.items);
        view.setStartupSearch(QString::fromUtf16(c.search));
        view.refresh();
        EXPECT_EQ(view.emptyState()->isVisible(), c.empty) << QString::fromUtf16(c.search).toStdString();
        if (c.empty) {
            EXPECT_EQ(view.emptyState()->title(), QString::fromUtf16(c.title));
        }
    }
    // The last case leaves its search in the field, so this is the description that belongs to a
    // failed search.
    EXPECT_EQ(view.emptyState()->description(), u"Try a different label, path, or scope."_s);
}

TEST(StartupItemsViewTest, CardsCountTheirItemsAndRevealDefinitions)
{
    StartupPage p({startupItem(u"one"_s), startupItem(u"two"_s), startupItem(u"app"_s, u"Mail"_s)});
    StartupItemsView *view = p.view;
    // A heading and its definitions for each group, "Other services" last.
    StartupItemListModel *rows = view->rows();
    ASSERT_EQ(rows->rowCount(), 5);
    QStringList shown;
    for (int row = 0; row < rows->rowCount(); ++row) {
        shown.append((rows->isHeading(rows->index(row)) ? u"# "_s : u""_s) + rows->index(row).data().toString());
    }
    EXPECT_EQ(shown, (QStringList{u"# Mail"_s, u"app"_s, u"# Other services"_s, u"one"_s, u"two"_s}));
    // A card closes at the last definition of its group. Row 1 is the only one under Mail, while
    // row 3 is followed by another in row 4.
    EXPECT_TRUE(rows->closesCard(rows->index(1)));
    EXPECT_FALSE(rows->closesCard(rows->index(3)));
    EXPECT_EQ(StartupItemListModel::countText(1), u"1 entry"_s);
    EXPECT_EQ(StartupItemListModel::countText(2), u"2 entries"_s);

    // Headings have no button; a definition's reveals that definition.
    EXPECT_TRUE(view->revealButtonRect(2).isEmpty());
    const QRect button = view->revealButtonRect(4);
    ASSERT_FALSE(button.isEmpty());
    EXPECT_TRUE(view->viewport()->rect().contains(button));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
    ASSERT_EQ(p.screen.fixture.workspace.revealed.size(), 1);
    EXPECT_EQ(p.screen.fixture.workspace.revealed[0], QStringList{u"/etc/xdg/autostart/two.desktop"_s});
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(rows->index(4)).center());
    EXPECT_EQ(p.screen.fixture.workspace.revealed.size(), 1) << "only the button reveals";

    // The filter regroups and recounts.
    view->setStartupSearch(u"one"_s);
    // Mail has no match, so its heading goes too, leaving one heading and one definition.
    ASSERT_EQ(view->groups().size(), 1);
    EXPECT_EQ(view->groups()[0].name, u"Other services"_s);
    EXPECT_EQ(rows->rowCount(), 2);
}

TEST(StartupItemsViewTest, ThousandsOfDefinitionsScrollInOneList)
{
    QList<StartupItem> many;
    for (int i = 0; i < 5000; ++i) {
        // Even numbers give five owners, Tools 0, 2, 4, 6 and 8, with 500 items each; the 2500 odd
        // ones have no owner. With six headings that makes 5006 rows, and the last is a definition
        // and not a heading.
        many.append(startupItem(u"agent-%1"_s.arg(i), i % 2 == 0 ? std::optional<QString>(u"Tools %1"_s.arg(i % 10))
                                                                  : std::nullopt));
    }
    StartupPage p(many, {1000, 700});
    StartupItemsView *view = p.view;
    // The last row has to be scrolled into the viewport before its button can be clicked there.
    view->scrollToBottom();
    QApplication::processEvents();
    const int last = view->rows()->rowCount() - 1;
    EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(view->rows()->index(last))));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->revealButtonRect(last).center());
    ASSERT_EQ(p.screen.fixture.workspace.revealed.size(), 1);
    // The expected path is read from the clicked row itself, so the test does not fix which
    // definition comes last.
    EXPECT_EQ(p.screen.fixture.workspace.revealed[0],
              QStringList{view->rows()->item(view->rows()->index(last))->configurationURL});
}

TEST(StartupItemsViewTest, AutostartFolderButtonOpensTheFolder)
{
    Screen screen;
    StartupItemsView view(*screen.viewModel);
    view.show();
    auto *button = view.findChild<QPushButton *>(u"loginItemsButton"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), u"Open Autostart Folder"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    const QString folder = screen.fixture.path(u".config/autostart"_s);
    EXPECT_EQ(screen.fixture.workspace.openedFolders, QStringList{folder});
    // The folder has to exist on disk after the click, not merely be named in the request.
    EXPECT_TRUE(QFileInfo(folder).isDir());
}
