#include "support/AppFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace testsupport {

AppFixture::AppFixture()
{
    QDir().mkpath(m_home.filePath(QStringLiteral(".local/share")));
    log = std::make_unique<DiagnosticsLog>(m_home.filePath(QStringLiteral("diagnostics/recent-events.json")));
}

QString AppFixture::trashFilesPath() const { return m_home.filePath(QStringLiteral(".local/share/Trash/files")); }

AppEnvironment AppFixture::environment()
{
    AppEnvironment environment;
    environment.folderDefaults = &defaults;
    environment.diagnostics = log.get();
    environment.workspace = &workspace;
    environment.pasteboard = &pasteboard;
    environment.homeDirectory = m_home.path();
    environment.downloadsFolder = m_home.filePath(QStringLiteral("Downloads"));
    environment.autostartFolder = m_home.filePath(QStringLiteral(".config/autostart"));
    environment.folderCheck = [this](const QString &folder) { return folderCheck(folder); };
    TrashLocation trash = TrashLocation::standard();
    trash.dataHome = m_home.filePath(QStringLiteral(".local/share"));
    environment.trashLocation = trash;

    environment.scanService.homeDirectory = m_home.path();
    environment.scanService.downloadsDirectory = environment.downloadsFolder;
    environment.scanService.isApplicationRunning = [](const QString &) { return false; };

    environment.cleanupService.homeDirectory = m_home.path();
    environment.cleanupService.downloadsDirectory = environment.downloadsFolder;
    environment.cleanupService.trashLocation = trash;

    const QString support = m_home.filePath(QStringLiteral(".local/share"));
    environment.receiptStore = ReceiptStore(support);
    environment.uninstallReceiptStore = UninstallReceiptStore(support);
    environment.storageTrashService = StorageTrashService(trash);

    UninstallerEnvironment uninstaller = UninstallerEnvironment::standard();
    uninstaller.personalApplications = m_home.filePath(QStringLiteral("Applications"));
    uninstaller.systemApplications = m_home.filePath(QStringLiteral("SystemApplications"));
    uninstaller.library = m_home.filePath(QStringLiteral("Library"));
    uninstaller.trash = trash;
    environment.uninstallService = UninstallerService(uninstaller);
    return environment;
}

std::unique_ptr<AppViewModel> AppFixture::makeViewModel()
{
    return std::make_unique<AppViewModel>(environment());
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
