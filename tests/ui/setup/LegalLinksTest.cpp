/*
 * Exercises the two groups of external legal links, once without any address and once with a full
 * configuration, by pressing their real buttons. A press reaches the opener the test handed in,
 * which passes the URL to a RecordingWorkspace, so its openedUrls list shows what was opened and
 * in which order. Each test creates that workspace before the groups, because the opener only
 * refers to it. The last test checks label text and the column layout at two widths.
 */
#include "ui/setup/LegalLinks.h"

#include "support/RecordingWorkspace.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList titles(const QList<ExternalLegalButton *> &buttons)
{
    QStringList list;
    for (const ExternalLegalButton *button : buttons) {
        list.append(button->text());
    }
    return list;
}

LegalConfiguration fullConfiguration()
{
    LegalConfiguration configuration;
    configuration.distributionChannel = LegalConfiguration::DistributionChannel::appStore;
    configuration.appleStandardEULAURL = QUrl(u"https://store.example/eula"_s);
    configuration.privacyPolicyURL = QUrl(u"https://orvelo.example/privacy"_s);
    configuration.privacyChoicesURL = QUrl(u"https://orvelo.example/choices"_s);
    configuration.websiteTermsURL = QUrl(u"https://orvelo.example/terms"_s);
    configuration.supportURL = QUrl(u"https://orvelo.example/support"_s);
    configuration.websiteURL = QUrl(u"https://orvelo.example"_s);
    configuration.safetyURL = QUrl(u"https://orvelo.example/safety"_s);
    return configuration;
}

// The lambda holds a reference, so the workspace has to outlive each object given the opener. The
// tests declare it first, and locals are destroyed in reverse order.
UrlOpener opener(RecordingWorkspace &workspace)
{
    return [&workspace](const QUrl &url) { return workspace.openUrl(url); };
}

} // namespace

TEST(LegalLinksTest, WithoutAddressesEveryButtonIsDisabledAndSaysWhy)
{
    RecordingWorkspace workspace;
    LegalAndPrivacyLinks legal(opener(workspace), LegalConfiguration());
    OrveloOnlineResources online(opener(workspace), LegalConfiguration());
    EXPECT_EQ(titles(legal.buttons()), (QStringList{u"Privacy Policy"_s, u"Privacy Choices"_s,
                                                    u"Terms of Use"_s, u"EULA"_s, u"Support"_s}));
    EXPECT_EQ(titles(online.buttons()),
              (QStringList{u"Orvelo Website"_s, u"Safety & Privacy"_s, u"Help & Support"_s}));

    for (ExternalLegalButton *button : legal.buttons() + online.buttons()) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->toolTip(), u"Configure this public HTTPS URL before release."_s);
        // click() does nothing on a disabled button, so the workspace must still be empty after
        // all eight presses.
        button->click();
    }
    EXPECT_TRUE(workspace.openedUrls.isEmpty());
}

TEST(LegalLinksTest, EnabledButtonsOpenTheirPageAndBothSupportButtonsTheSameOne)
{
    RecordingWorkspace workspace;
    // The answer of the desktop is not looked at.
    workspace.result = false;
    const LegalConfiguration configuration = fullConfiguration();
    LegalAndPrivacyLinks legal(opener(workspace), configuration);
    OrveloOnlineResources online(opener(workspace), configuration);

    // Follows the click order: five URLs from the legal buttons, then three from the online ones.
    // The support page is at index 4 and again at index 7, so it must be recorded twice, not
    // merged.
    const QList<QUrl> expected{
        QUrl(u"https://orvelo.example/privacy"_s), QUrl(u"https://orvelo.example/choices"_s),
        QUrl(u"https://orvelo.example/terms"_s),   QUrl(u"https://store.example/eula"_s),
        QUrl(u"https://orvelo.example/support"_s), QUrl(u"https://orvelo.example"_s),
        QUrl(u"https://orvelo.example/safety"_s),  QUrl(u"https://orvelo.example/support"_s),
    };
    for (ExternalLegalButton *button : legal.buttons() + online.buttons()) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(button->toolTip(), u"Open in your browser"_s);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_EQ(workspace.openedUrls, expected);
}

TEST(LegalLinksTest, CardsCarryTheirLabelsAndLayTheLinksOutInColumnsOfAtLeast150)
{
    RecordingWorkspace workspace;
    LegalAndPrivacyLinks legal(opener(workspace), fullConfiguration());
    bool hasTitle = false;
    for (const QLabel *label : legal.findChildren<QLabel *>()) {
        hasTitle = hasTitle || label->text() == u"Legal & Privacy"_s;
    }
    EXPECT_TRUE(hasTitle);

    // Three columns fit 480 (3 × 150 + spacing), one fits 200.
    for (const auto &[width, perRow] : {std::pair{480, 3}, std::pair{200, 1}}) {
        legal.resize(width, 400);
        legal.show();
        // Resizing and showing can leave layout work in the event queue; without this the
        // positions read below could be those of the previous width.
        QCoreApplication::processEvents();
        const auto buttons = legal.buttons();
        int firstRow = 0;
        for (const ExternalLegalButton *button : buttons) {
            // A button is in the first row when its y equals that of the first button, which
            // counts itself. At 480 a fourth column would need 600, so 3 is expected; at 200 a
            // second would need 300, so 1 is.
            firstRow += button->y() == buttons.first()->y() ? 1 : 0;
            // Leading-aligned in their cells: as wide as their text, no wider.
            EXPECT_EQ(button->width(), button->sizeHint().width());
        }
        EXPECT_EQ(firstRow, perRow) << width;
    }
}
