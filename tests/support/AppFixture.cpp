/*
 * Builds a whole application environment under one home folder and reads back what the application
 * recorded there. The public constructors delegate to the private one, which settles the home path
 * before any other path is derived from it. environment() hands out raw pointers to the fixture's
 * members and a callback that holds this, so the fixture must outlive every environment and state
 * object made from it. The free functions wait for background work, which tests need before they
 * look at results.
 */
#include "support/AppFixture.h"

#include <QCoreApplication>
#include <QTest>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace testsupport {

AppFixture::AppFixture() : AppFixture(std::make_unique<TempHome>(), {}) {}

AppFixture::AppFixture(const QString &home) : AppFixture(nullptr, home) {}

// m_ownHome is declared before m_homePath and so is set first, which lets the path be read from
// it. With a null ownHome the given folder is used and the fixture owns none.
AppFixture::AppFixture(std::unique_ptr<TempHome> ownHome, const QString &home)
    : m_ownHome(std::move(ownHome)), m_homePath(m_ownHome ? m_ownHome->path() : home)
{
    QDir().mkpath(path(QStringLiteral(".local/share")));
    log = std::make_unique<DiagnosticsLog>(path(QStringLiteral("diagnostics/recent-events.json")));
}

QString AppFixture::trashFilesPath() const { return path(QStringLiteral(".local/share/Trash/files")); }

AppEnvironment AppFixture::environment()
{
    AppEnvironment environment;
    environment.folderDefaults = &defaults;
    environment.diagnostics = log.get();
    environment.workspace = &workspace;
    environment.pasteboard = &pasteboard;
    environment.homeDirectory = homePath();
    environment.downloadsFolder = path(QStringLiteral("Downloads"));
    environment.autostartFolder = path(QStringLiteral(".config/autostart"));
    // Looks the member up at each call, so a check replaced after the environment was made still
    // takes effect.
    environment.folderCheck = [this](const QString &folder) { return folderCheck(folder); };
    // Only the data folder is redirected. The same location goes to the scan's surroundings,
    // cleanup, storage and uninstall, so they agree on one Trash.
    TrashLocation trash = TrashLocation::standard();
    trash.dataHome = path(QStringLiteral(".local/share"));
    environment.trashLocation = trash;

    environment.scanService.homeDirectory = homePath();
    environment.scanService.downloadsDirectory = environment.downloadsFolder;
    // No application counts as running, so results don't depend on the machine's processes.
    environment.scanService.isApplicationRunning = [](const QString &) { return false; };

    environment.cleanupService.homeDirectory = homePath();
    environment.cleanupService.downloadsDirectory = environment.downloadsFolder;
    environment.cleanupService.trashLocation = trash;

    const QString support = path(QStringLiteral(".local/share"));
    environment.receiptStore = ReceiptStore(support);
    environment.uninstallReceiptStore = UninstallReceiptStore(support);
    environment.removalJournal = RemovalJournal::pathIn(support);
    environment.storageTrashService = StorageTrashService(trash);

    UninstallerEnvironment uninstaller = UninstallerEnvironment::standard();
    uninstaller.personalApplications = path(QStringLiteral("Applications"));
    uninstaller.systemApplications = path(QStringLiteral("SystemApplications"));
    uninstaller.library = path(QStringLiteral("Library"));
    uninstaller.trash = trash;
    environment.uninstallService = UninstallerService(uninstaller);
    return environment;
}

std::unique_ptr<AppViewModel> AppFixture::makeViewModel()
{
    auto model = std::make_unique<AppViewModel>(environment());
    (void)waitForFold(*model);
    return model;
}

bool settleBackgroundWork(int msecs)
{
    // Workers must finish first: what they post while running is then already queued when the
    // posted events are sent. After a timeout the events are still delivered, and the result is
    // false.
    const bool idle = background::waitForDone(msecs);
    QCoreApplication::sendPostedEvents();
    return idle;
}

bool waitForFold(const AppViewModel &model, int msecs)
{
    return QTest::qWaitFor([&model] { return !model.isFoldingJournal(); }, msecs);
}

QStringList AppFixture::eventLines() const
{
    QStringList lines;
    QFile file(*log->file());
    if (!file.open(QIODevice::ReadOnly)) {
        return lines;
    }
    for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).array()) {
        const QJsonObject event = value.toObject();
        QString line = event.value(QStringLiteral("action")).toString() + QLatin1Char(' ')
            + event.value(QStringLiteral("outcome")).toString();
        for (const char *key : {"results", "issues"}) {
            // An absent key adds nothing, while a recorded 0 is printed: action "scan", outcome
            // "done" and results 0 without issues give "scan done 0".
            const QJsonValue count = event.value(QLatin1String(key));
            if (!count.isUndefined()) {
                line += QLatin1Char(' ') + QString::number(count.toInteger());
            }
        }
        if (event.contains(QStringLiteral("errorCategory"))) {
            line += QLatin1Char(' ') + event.value(QStringLiteral("errorCategory")).toString() + QLatin1Char('=')
                + QString::number(event.value(QStringLiteral("errorCode")).toInteger());
        }
        lines.append(line);
    }
    return lines;
}

} // namespace testsupport
