#pragma once

#include "state/AppViewModel.h"
#include "core/DiagnosticsLog.h"
#include "platform/Pasteboard.h"
#include "platform/UserDefaults.h"
#include "support/RecordingWorkspace.h"
#include "support/TestSupport.h"

#include <QStringList>

#include <memory>

namespace testsupport {

// A state object's surroundings on a temporary home: settings in memory, a
// diagnostics file in the temporary folder, recording workspace and
// pasteboard, receipt stores and Trash below the home.
class AppFixture final {
public:
    AppFixture();
    // On a home folder that is already there, and stays.
    explicit AppFixture(const QString &home);

    QString homePath() const { return m_homePath; }
    QString path(const QString &relative) const { return m_homePath + QLatin1Char('/') + relative; }
    QString trashFilesPath() const;

    // The real services, all pointed into the temporary home.
    AppEnvironment environment();
    // A state object whose fold of the journal has ended.
    std::unique_ptr<AppViewModel> makeViewModel();

    // The recorded events as "action outcome [results] [issues] [category=code]" lines.
    QStringList eventLines() const;

    // The setup's folder check; the real one unless a test replaces it
    // before the check runs.
    std::function<FolderReadStatus(const QString &)> folderCheck = [](const QString &folder) {
        return FolderReadStatus::check(folder);
    };
    InMemoryUserDefaults defaults;
    RecordingWorkspace workspace;
    MemoryPasteboard pasteboard;
    std::unique_ptr<DiagnosticsLog> log;

private:
    AppFixture(std::unique_ptr<TempHome> ownHome, const QString &home);

    std::unique_ptr<TempHome> m_ownHome;
    QString m_homePath;
};

// Runs the event loop until the state object's fold of the journal ended;
// false when it had not after `msecs`.
bool waitForFold(const AppViewModel &model, int msecs = 30'000);
// Waits for all background work (a journal's lines dropped after a removal,
// a fold after a failed one) and delivers what it handed the main thread.
bool settleBackgroundWork(int msecs = 30'000);

} // namespace testsupport
