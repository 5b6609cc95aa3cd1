#pragma once

#include "support/TestSupport.h"
#include "ui/uninstaller/ApplicationInspectorView.h"
#include "ui/uninstaller/ApplicationListModel.h"
#include "ui/uninstaller/ApplicationListView.h"
#include "ui/uninstaller/UninstallerView.h"
#include "support/AppFixture.h"
#include "support/UninstallerFixture.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTest>

#include <memory>

namespace uninstallerscreen {

using namespace Qt::StringLiterals;

inline InstalledApplication application(const QString &name, const QString &identifier,
                                        std::optional<QString> version = u"1.0"_s, bool userInstalled = true,
                                        bool parentWritable = true)
{
    return InstalledApplication{u"/Applications/"_s + name + u".app"_s, identifier, name, std::move(version),
                                userInstalled, parentWritable};
}

inline ApplicationLeftover leftover(const QString &path, const QString &kind, qint64 size = 4096)
{
    return ApplicationLeftover{path, path.section(u'/', -1), u"com.example.atlas"_s, kind, size, std::nullopt};
}

using testsupport::settle;

// A state object on a temporary home and the uninstaller screen over it.
struct ScreenFixture {
    ScreenFixture() : model(app.makeViewModel()) {}

    ~ScreenFixture()
    {
        view.reset();
        // Icon reads and scans report to objects that are about to go.
        background::waitForDone(10'000);
    }

    // Builds the screen, `width` wide, without showing it.
    UninstallerView &build(int width = 1004)
    {
        view = std::make_unique<UninstallerView>(*model);
        view->resize(width, 760);
        return *view;
    }

    // Builds and shows the screen, as when its destination is entered.
    UninstallerView &open(int width = 1004)
    {
        build(width);
        view->show();
        settle();
        return *view;
    }

    // A completed scan that found `applications`, without any scan running.
    void listed(const QList<InstalledApplication> &applications)
    {
        model->setInstalledApplications(applications);
        model->setHasScannedApplications(true);
    }

    // The first application inspected with `analysis` in place.
    void inspected(const InstalledApplication &application, const UninstallAnalysis &analysis)
    {
        model->setSelectedApplication(application);
        model->setUninstallAnalysis(analysis);
        settle();
    }

    [[nodiscard]] bool waitUntilIdle() const
    {
        return QTest::qWaitFor(
            [this] { return !model->isScanningApplications() && !model->isAnalyzingApplication(); }, 20'000);
    }

    QString applications() const { return app.path(u"Applications"_s); }
    QString library() const { return app.path(u"Library"_s); }

    ApplicationInspectorView &inspector() const { return *view->inspector(); }
    ApplicationListView &list() const { return *view->applicationList(); }
    ApplicationListModel &rows() const { return *view->applicationList()->applicationModel(); }

    // Clicks the middle of the row of the application at `row`.
    void clickRow(int row) const
    {
        const QRect rect = list().rowRect(rows().index(row));
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, rect.center());
        settle();
    }

    testsupport::AppFixture app;
    std::unique_ptr<AppViewModel> model;
    std::unique_ptr<UninstallerView> view;
};

} // namespace uninstallerscreen
