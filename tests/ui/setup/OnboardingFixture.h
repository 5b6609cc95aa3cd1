/*
 * Provides the shared base for tests of the onboarding sheet: an AppViewModel and an
 * OnboardingView running on fakes. Folder checks end in a ScriptedFolderCheck, whose mutex guards
 * the script because the test changes it while probes run on worker threads. A test scripts
 * statuses or the gate, calls makeView(), presses widgets found by object name, waits with
 * waitFor(), then compares the view, the model and events(). Teardown opens the gate and waits for
 * a running check before the view goes.
 */
#pragma once

#include "state/AppViewModel.h"
#include "core/DiagnosticsLog.h"
#include "core/SetupFolder.h"
#include "platform/Pasteboard.h"
#include "platform/StandardLocations.h"
#include "platform/UserDefaults.h"
#include "support/RecordingWorkspace.h"
#include "ui/panels/FolderPanel.h"
#include "support/TestSupport.h"
#include "ui/setup/OnboardingView.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace onboarding {

// The folder probe as the tests script it: a status per path (readable
// unless told), every path probed in order, and an optional gate that holds
// each probe on its worker thread until the test lets it through.
class ScriptedFolderCheck final {
public:
    void setStatus(const QString &path, FolderReadStatus status)
    {
        const std::lock_guard lock(m_mutex);
        m_statuses[path] = status;
    }

    // Every later probe throws, as a check that fails in an unforeseen way.
    void throwOnProbes()
    {
        const std::lock_guard lock(m_mutex);
        m_throws = true;
    }

    void holdProbes()
    {
        const std::lock_guard lock(m_mutex);
        m_gated = true;
    }

    // Lets one held probe (or every later one, with `all`) finish.
    void release(bool all = false)
    {
        const std::lock_guard lock(m_mutex);
        // A pass is counted, not just signalled: given while no probe waits, it stays and lets the
        // next gated one through.
        ++m_passes;
        m_gated = m_gated && !all;
        m_changed.notify_all();
    }

    QStringList probed() const
    {
        const std::lock_guard lock(m_mutex);
        return m_probed;
    }

    // The returned function shares ownership of self, so the script lives as long as a probe may
    // still call it, even on a worker thread.
    std::function<FolderReadStatus(const QString &)> function(const std::shared_ptr<ScriptedFolderCheck> &self) const
    {
        return [self](const QString &path) { return self->probe(path); };
    }

private:
    FolderReadStatus probe(const QString &path)
    {
        std::unique_lock lock(m_mutex);
        // Recorded before the gate, so a test can wait for probed() to grow and know that this
        // probe has begun.
        m_probed.append(path);
        if (m_gated) {
            // wait() gives up the mutex while it blocks, so probed() and release() still work from
            // the test. One release() wakes every waiter, but the first to take the pass sets the
            // count back to 0 and the others wait on.
            m_changed.wait(lock, [this] { return m_passes > 0 || !m_gated; });
            if (m_passes > 0) {
                --m_passes;
            }
        }
        if (m_throws) {
            throw std::runtime_error("/private/path");
        }
        const auto found = m_statuses.find(path);
        return found == m_statuses.end() ? FolderReadStatus(FolderReadStatus::readable)
                                         : found->second;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<QString, FolderReadStatus> m_statuses;
    QStringList m_probed;
    bool m_gated = false;
    bool m_throws = false;
    int m_passes = 0;
};

// A state object on fakes, the sheet over it with a scripted probe and
// panel, and the recorded events as "action outcome [results]" lines.
class OnboardingTest : public ::testing::Test {
protected:
    OnboardingTest()
    {
        AppEnvironment environment;
        environment.folderDefaults = &defaults;
        environment.diagnostics = &log;
        environment.workspace = &workspace;
        environment.pasteboard = &pasteboard;
        environment.homeDirectory = StandardLocations::homeDirectory();
        environment.downloadsFolder = StandardLocations::downloadsFolder();
        environment.scanService.homeDirectory = environment.homeDirectory;
        environment.scanService.downloadsDirectory = environment.downloadsFolder;
        environment.receiptStore = ReceiptStore(stores.path());
        environment.uninstallReceiptStore = UninstallReceiptStore(stores.path());
        environment.folderCheck = folderCheck->function(folderCheck);
        model = std::make_unique<AppViewModel>(std::move(environment));
        log.clear();
    }

    ~OnboardingTest() override
    {
        // A probe left waiting would hold a pool thread for the whole run.
        folderCheck->release(true);
        if (view) {
            EXPECT_TRUE(waitFor([this] { return !view->isChecking(); })) << "a folder check never ended";
        }
        // The view refers to the model, so it goes first; the short event loop run lets work it
        // left queued run while the model still exists.
        view.reset();
        QTest::qWait(0);
    }

    OnboardingView &makeView()
    {
        view = std::make_unique<OnboardingView>(*model, [this] {
            ++finishCalls;
            model->completeWelcome();
        });
        view->setFolderPanel(panel);
        return *view;
    }

    QStringList events()
    {
        QStringList lines;
        const QStringList report = log.report(Date::now()).split(u'\n');
        const qsizetype start = report.indexOf(QStringLiteral("Recent events (UTC)"));
        for (qsizetype index = start + 1; index < report.size(); ++index) {
            // The first field is skipped, the next two give action and outcome, and each further
            // one keeps only what follows its first "=". So "T  scan  done  files=3" becomes "scan
            // done 3".
            const QStringList fields = report[index].split(QStringLiteral("  "), Qt::SkipEmptyParts);
            if (fields.size() < 3) {
                continue;
            }
            QString line = fields[1] + u' ' + fields[2];
            for (qsizetype field = 3; field < fields.size(); ++field) {
                line += u' ' + fields[field].section(u'=', 1);
            }
            lines.append(line);
        }
        return lines;
    }

    // Without a parent the whole sheet is searched, so makeView() must have run. Names such as
    // removeButton occur in several rows and findChild returns one match, which is why the row
    // helpers pass their row.
    template <typename T = QWidget>
    T *child(const QString &name, QWidget *parent = nullptr) const
    {
        return (parent != nullptr ? parent : view.get())->template findChild<T *>(name);
    }

    QWidget *row(SetupFolder folder) const
    {
        return child(QStringLiteral("folderRow.") + rawValue(folder));
    }
    QLabel *statusLabel(SetupFolder folder) const
    {
        return child<QLabel>(QStringLiteral("status"), row(folder));
    }
    QPushButton *checkButton(SetupFolder folder) const
    {
        return child<QPushButton>(QStringLiteral("checkButton"), row(folder));
    }
    QPushButton *removeButton(SetupFolder folder) const
    {
        return child<QPushButton>(QStringLiteral("removeButton"), row(folder));
    }
    QPushButton *button(const char *name) const
    {
        return child<QPushButton>(QString::fromLatin1(name));
    }

    // Keeps the event loop running for up to 5 seconds, so results queued for the UI thread can
    // arrive while the test waits.
    [[nodiscard]] static bool waitFor(const std::function<bool()> &condition)
    {
        return QTest::qWaitFor(condition, 5000);
    }

    testsupport::TempHome stores;
    InMemoryUserDefaults defaults;
    DiagnosticsLog log{std::nullopt};
    RecordingWorkspace workspace;
    MemoryPasteboard pasteboard;
    // Declared after the fakes it was given pointers to, so it is destroyed before them.
    std::unique_ptr<AppViewModel> model;
    std::shared_ptr<ScriptedFolderCheck> folderCheck = std::make_shared<ScriptedFolderCheck>();
    std::shared_ptr<ScriptedFolderPanel> panel = std::make_shared<ScriptedFolderPanel>();
    std::unique_ptr<OnboardingView> view;
    int finishCalls = 0;
};

} // namespace onboarding
