#include "ui/setup/DiagnosticsView.h"
#include "ui/support/MessageBoxButtons.h"

#include "core/DiagnosticsLog.h"
#include "platform/Pasteboard.h"
#include "support/AppFixture.h"
#include "support/RecordingWorkspace.h"
#include "ui/panels/SavePanel.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

const QString address = u"support@orvelo.example"_s;

// Gives an empty array both for a file that cannot be opened and for one with no content. Compare
// it with non-empty expected bytes, or a file that was never written would pass.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Member order matters here. The log takes its default path from home, the two references bind
// into app, and the model works with an environment that points at log. Members are destroyed in
// reverse, so the view goes first, then the model, and only then the log and the temporary home.
struct DiagnosticsSheetFixture {
    // Without an argument the log goes into the temporary home. A test passes its own path when it
    // wants writing to fail.
    explicit DiagnosticsSheetFixture(std::optional<QString> logFile = std::nullopt)
        : log(logFile ? logFile : std::optional<QString>(home.filePath(u"Diagnostics/recent-events.json"_s)))
    {
        // The environment gets a raw pointer to the fixture's log, so events a test records
        // through log are the ones the sheet reports. It has to be set before the environment is
        // moved into the model.
        AppEnvironment environment = app.environment();
        environment.diagnostics = &log;
        model = std::make_unique<AppViewModel>(std::move(environment));
        // The start of the state object is no event of this sheet's.
        log.clear();
        view = std::make_unique<DiagnosticsView>(*model);
        // The fixture keeps its share of the panel, so a test can change the scripted answer
        // between clicks and read the last request afterwards.
        view->setSavePanel(panel);
        view->setSupportEmail(address);
    }

    // A failed assertion in this helper returns from the helper only, and the calling test carries
    // on. A click on a disabled button has no effect, because Qt does not deliver mouse input to
    // disabled widgets.
    void click(const char *name)
    {
        auto *button = view->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    testsupport::TempHome home;
    testsupport::AppFixture app;
    DiagnosticsLog log;
    MemoryPasteboard &pasteboard = app.pasteboard;
    RecordingWorkspace &workspace = app.workspace;
    std::unique_ptr<AppViewModel> model;
    std::shared_ptr<ScriptedSavePanel> panel = std::make_shared<ScriptedSavePanel>();
    std::unique_ptr<DiagnosticsView> view;
};

} // namespace

TEST(DiagnosticsViewTest, IsAFixedSheetWhoseButtonsAreNeverDisabled)
{
    DiagnosticsSheetFixture f;
    EXPECT_EQ(f.view->size(), QSize(620, 500));
    // Equal minimum and maximum sizes are what keep the user from resizing the sheet.
    EXPECT_EQ(f.view->minimumSize(), f.view->maximumSize());
    EXPECT_EQ(f.view->windowModality(), Qt::WindowModal);
    QStringList texts;
    for (const QPushButton *button : f.view->findChildren<QPushButton *>()) {
        texts.append(button->text());
        // This holds because the fixture has set a support address. Without one the email button
        // is disabled, which a later test covers.
        EXPECT_TRUE(button->isEnabled());
    }
    EXPECT_EQ(texts, (QStringList{u"Refresh"_s, u"Clear Log…"_s, u"Done"_s, u"Copy Report"_s,
                                  u"Save Report…"_s, u"Email Support"_s}));
}

TEST(DiagnosticsViewTest, ShowsTheReportOnShowAndAgainOnlyOnRefresh)
{
    DiagnosticsSheetFixture f;
    // The report is built on opening, not in the constructor.
    EXPECT_TRUE(f.view->report().isEmpty());
    f.view->open();
    EXPECT_TRUE(f.view->report().startsWith(u"Orvelo diagnostic report · format 1\n"_s));
    EXPECT_TRUE(f.view->report().endsWith(u"Recent events (UTC)\nNo recent events.\n"_s));
    EXPECT_EQ(f.view->feedback(), std::nullopt);

    // The event arrives while the sheet is open, so the shown text must stay as it was until
    // Refresh is clicked.
    f.log.record(DiagnosticAction::cleanupScan, DiagnosticOutcome::completed, 12, 1);
    EXPECT_FALSE(f.view->report().contains(u"cleanupScan"_s));
    f.click("refresh");
    // The third and fourth arguments of record() come out as results=12 and issues=1. The two
    // spaces before and between the columns are part of the expected format.
    EXPECT_TRUE(f.view->report().contains(u"  cleanupScan  completed  results=12  issues=1\n"_s));
}

TEST(DiagnosticsViewTest, SaysWhenTheLogCouldOnlyKeepEventsInMemory)
{
    testsupport::TempHome blocker;
    // A regular file where the log's folder should be: every write fails,
    // even for root.
    testsupport::makeTree(blocker.path(), {{u"Diagnostics"_s, 10}});
    DiagnosticsSheetFixture f(blocker.filePath(u"Diagnostics/recent-events.json"_s));
    f.log.record(DiagnosticAction::launch, DiagnosticOutcome::started);
    // The rest of the test means nothing if the log could write after all, so it stops here. The
    // check follows record(), which is the call that tries to write.
    ASSERT_FALSE(f.log.canPersist());

    f.view->open();
    EXPECT_EQ(f.view->feedback(),
              std::optional<QString>(u"Orvelo could only keep this session’s events in memory."_s));
    // A failed write loses nothing for this session: the event is still listed in the report.
    EXPECT_TRUE(f.view->report().contains(u"  launch  started\n"_s));

    // A copy's line is replaced by the in-memory line at the next refresh.
    f.click("copyReport");
    EXPECT_EQ(f.view->feedback(), std::optional<QString>(u"Report copied."_s));
    f.click("refresh");
    EXPECT_EQ(f.view->feedback(),
              std::optional<QString>(u"Orvelo could only keep this session’s events in memory."_s));
}

TEST(DiagnosticsViewTest, CopySaysSoOnlyWhenThePasteboardAcceptedTheReport)
{
    DiagnosticsSheetFixture f;
    f.view->open();
    f.click("copyReport");
    // The copy must match the shown text exactly, not a report built afresh at the moment of the
    // click.
    EXPECT_EQ(f.pasteboard.text, f.view->report());
    EXPECT_EQ(f.view->feedback(), std::optional<QString>(u"Report copied."_s));
    f.click("refresh");
    // The log can be written here, so a refresh leaves no line at all, unlike the in-memory case
    // above.
    EXPECT_EQ(f.view->feedback(), std::nullopt);

    // A refused copy leaves whatever line was there.
    f.pasteboard.accepts = false;
    f.click("copyReport");
    EXPECT_EQ(f.view->feedback(), std::nullopt);
    // Makes opening the mail link fail, so that the email click leaves a sentence behind. The
    // refused copy is then tried again with a line present, since the first try could only show
    // that an empty line stays empty.
    f.workspace.result = false;
    f.click("emailSupport");
    const auto before = f.view->feedback();
    f.click("copyReport");
    EXPECT_EQ(f.view->feedback(), before);
}

TEST(DiagnosticsViewTest, SaveWritesTheReportOrSaysWhyNot)
{
    DiagnosticsSheetFixture f;
    f.log.record(DiagnosticAction::setup, DiagnosticOutcome::completed, 3);
    f.view->open();

    // Cancelled: nothing changes, not even an earlier line.
    f.click("copyReport");
    // No answer stands for a cancelled panel. The copy just before it put a line in place, so the
    // test can see that cancelling leaves it alone.
    f.panel->answer = std::nullopt;
    f.click("saveReport");
    // Shows that the panel was really asked. Otherwise a dead button would pass for a cancelled
    // save.
    EXPECT_EQ(f.panel->requests, 1);
    EXPECT_EQ(f.panel->lastOptions.proposedName, u"Orvelo-diagnostics.txt"_s);
    EXPECT_EQ(f.panel->lastOptions.nameFilters, QStringList{u"Plain text (*.txt)"_s});
    EXPECT_EQ(f.view->feedback(), std::optional<QString>(u"Report copied."_s));

    const QString target = f.home.filePath(u"Orvelo-diagnostics.txt"_s);
    f.panel->answer = target;
    f.click("saveReport");
    // Compared as bytes, so the file must hold the report in UTF-8 with its line ends and
    // non-ASCII characters unchanged.
    EXPECT_EQ(readFile(target), f.view->report().toUtf8());
    EXPECT_EQ(f.view->feedback(),
              std::optional<QString>(u"Report saved. You can attach it to your support email."_s));

    // A folder in the way cannot be replaced by a file.
    const QString folder = f.home.filePath(u"taken"_s);
    // The subfolder makes the target a folder with content. It is looked for again at the end, to
    // show that the failed save did not clear the way by deleting it.
    ASSERT_TRUE(QDir().mkpath(folder + u"/inside"_s));
    f.panel->answer = folder;
    f.click("saveReport");
    EXPECT_EQ(f.view->feedback(),
              std::optional<QString>(
                  u"Couldn’t save the report. Choose another folder or copy the report."_s));
    EXPECT_TRUE(QFileInfo(folder + u"/inside"_s).isDir());
}

TEST(DiagnosticsViewTest, EmailOpensAMessageToSupportThatNeverCarriesTheReport)
{
    DiagnosticsSheetFixture f;
    // Puts a recognisable word into the report, so the test can search the mail link for it
    // further down.
    f.log.record(DiagnosticAction::cleanupRemoval, DiagnosticOutcome::partial, 3, 1);
    f.view->open();
    f.click("emailSupport");

    ASSERT_EQ(f.workspace.openedUrls.size(), 1);
    const QUrl url = f.workspace.openedUrls.first();
    EXPECT_EQ(url.scheme(), u"mailto"_s);
    EXPECT_EQ(url.path(), address);
    // Full decoding lets the items be compared as plain text. The list keeps the order of the
    // query, so subject has to come before body.
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    const QString body = u"What happened?\n\nWhat were you doing when it happened?\n\n"
                         u"Attach the saved Orvelo diagnostic report or paste the copied report "
                         u"below.\n"_s;
    EXPECT_EQ(items, (QList<std::pair<QString, QString>>{{u"subject"_s, u"Orvelo diagnostics"_s},
                                                         {u"body"_s, body}}));
    const QString encoded = QString::fromLatin1(url.toEncoded());
    // Checks the encoded form too, as decoding hides how it was written. Spaces must be %20,
    // because a plus sign in a mailto link is a literal plus. The question mark becomes %3F and
    // the two line breaks %0A%0A.
    EXPECT_TRUE(encoded.contains(u"subject=Orvelo%20diagnostics&body=What%20happened%3F%0A%0A"_s))
        << encoded.toStdString();
    // Decodes the whole link first, so report text could not go unnoticed in percent-encoded form.
    // The phrase searched for includes "· format" because the body itself speaks of a "diagnostic
    // report".
    const QString decoded = QUrl::fromPercentEncoding(url.toEncoded());
    EXPECT_FALSE(decoded.contains(u"diagnostic report · format"_s));
    EXPECT_FALSE(decoded.contains(u"cleanupRemoval"_s));
    EXPECT_EQ(f.view->feedback(),
              std::optional<QString>(u"Attach your saved report or paste it into the email draft."_s));
}

TEST(DiagnosticsViewTest, EmailFallsBackToASentenceNamingTheAddress)
{
    {
        SCOPED_TRACE("no mail client");
        DiagnosticsSheetFixture f;
        // The address is good here, so the link is still handed over once. Only the refusal leads
        // to the sentence.
        f.workspace.result = false;
        f.view->open();
        f.click("emailSupport");
        EXPECT_EQ(f.workspace.openedUrls.size(), 1);
        EXPECT_EQ(f.view->feedback(),
                  std::optional<QString>(
                      u"Open your email app and send the report to support@orvelo.example."_s));
    }
    // None of these is a single plain address: no @, two addresses, two @ signs, a space, and a
    // query that would add a cc field to the link. No link may be opened, yet the sentence repeats
    // the text just as it was configured.
    for (const QString &invalid :
         {u"support"_s, u"support@orvelo.example, other@orvelo.example"_s,
          u"a@b@orvelo.example"_s, u"sup port@orvelo.example"_s,
          u"support@orvelo.example?cc=x@y.example"_s}) {
        SCOPED_TRACE(invalid.toStdString());
        DiagnosticsSheetFixture f;
        f.view->setSupportEmail(invalid);
        f.view->open();
        f.click("emailSupport");
        EXPECT_TRUE(f.workspace.openedUrls.isEmpty());
        EXPECT_EQ(f.view->feedback(),
                  std::optional<QString>(u"Open your email app and send the report to "_s
                                         + invalid + u'.'));
    }
}

TEST(DiagnosticsViewTest, EmailSupportWithoutAnAddressIsDisabledAndSaysWhy)
{
    // An address made only of spaces counts as none. This differs from a malformed address, where
    // the button still answers with a sentence.
    for (const QString &none : {u""_s, u"  "_s}) {
        DiagnosticsSheetFixture f;
        f.view->setSupportEmail(none);
        f.view->open();
        auto *button = f.view->findChild<QPushButton *>(u"emailSupport"_s);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isEnabled());
        // An address, not a web page, is what is missing.
        EXPECT_EQ(button->toolTip(), u"Configure the support email address before release."_s);
        // The click must go nowhere: no link is opened and no feedback line appears.
        f.click("emailSupport");
        EXPECT_TRUE(f.workspace.openedUrls.isEmpty());
        EXPECT_EQ(f.view->feedback(), std::nullopt);

        // The sheet is already open, so setting an address has to update the button at once and
        // take the explanation away again.
        f.view->setSupportEmail(address);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_TRUE(button->toolTip().isEmpty());
    }
}

TEST(DiagnosticsViewTest, ClearLogClearsOnlyAfterItsConfirmation)
{
    DiagnosticsSheetFixture f;
    f.log.record(DiagnosticAction::launch, DiagnosticOutcome::started);
    f.view->open();
    const QString full = f.view->report();
    ASSERT_TRUE(full.contains(u"launch  started"_s));

    // Cancelled: nothing changes.
    f.click("clearLog");
    EXPECT_TRUE(f.view->confirmsClear());
    // The click returns while the box is still open, which is what lets the test inspect and
    // answer it from the same thread.
    QMessageBox *box = f.view->clearConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), u"Clear local diagnostic events?"_s);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(f.view->confirmsClear());
    // Escape goes to the box and must not close the sheet behind it as well.
    EXPECT_TRUE(f.view->isVisible());
    // The refresh reads the log again. Without it the old snapshot would still show the event even
    // if the log had been emptied.
    f.click("refresh");
    EXPECT_TRUE(f.view->report().contains(u"launch  started"_s));

    f.click("clearLog");
    box = f.view->clearConfirmation();
    ASSERT_NE(box, nullptr);
    QAbstractButton *clear = buttonWithRole(*box, QMessageBox::DestructiveRole);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->text(), u"Clear Log"_s);
    clear->click();
    EXPECT_FALSE(f.view->confirmsClear());
    // No refresh is clicked here, so clearing has to renew the shown report by itself. The text
    // ends in a line break, so splitting yields seven lines and an empty eighth entry, lines[7].
    const QStringList lines = f.view->report().split(u'\n');
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[5], u"Recent events (UTC)"_s);
    EXPECT_EQ(lines[6], u"No recent events."_s);
    EXPECT_EQ(lines[7], QString());
    // The clear must reach the disk too: what is left is an empty JSON array, give or take white
    // space at the ends.
    EXPECT_EQ(readFile(*f.log.file()).trimmed(), QByteArray("[]"));
}

TEST(DiagnosticsViewTest, DoneAndEscapeCloseTheSheetWithoutChangingAnything)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "done");
        DiagnosticsSheetFixture f;
        f.log.record(DiagnosticAction::launch, DiagnosticOutcome::started);
        f.view->open();
        // The spy has to exist before the sheet is closed, or the signal would be missed. A size
        // of 1 also rules out a second emission.
        QSignalSpy finished(f.view.get(), &QDialog::finished);
        if (escape) {
            // From the report box, where the focus rests.
            auto *report = f.view->findChild<QPlainTextEdit *>(u"report"_s);
            ASSERT_NE(report, nullptr);
            // The key is sent to the text box, not the dialog, so this also checks that the box
            // does not swallow Escape.
            QTest::keyClick(report, Qt::Key_Escape);
        } else {
            f.click("done");
        }
        EXPECT_EQ(finished.size(), 1);
        EXPECT_FALSE(f.view->isVisible());
        // Asks the log itself, since the sheet's own text is a snapshot and could not show a
        // change made on closing.
        EXPECT_TRUE(f.log.report(Date::now()).contains(u"launch  started"_s));
        EXPECT_TRUE(f.workspace.openedUrls.isEmpty());
    }
}
