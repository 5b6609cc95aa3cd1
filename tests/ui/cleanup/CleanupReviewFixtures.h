#pragma once

#include "support/TestSupport.h"
#include "support/AppFixture.h"
#include "ui/cleanup/CleanupReviewView.h"
#include "ui/cleanup/FindingListModel.h"
#include "ui/cleanup/FindingListView.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QTest>

#include <memory>

namespace cleanupreview {

inline CleanupFinding finding(CleanupCategory category, const QString &name, qint64 size,
                              FindingRecommendation recommendation = FindingRecommendation::recommended,
                              qint64 fileCount = 1, std::optional<Date> modifiedAt = std::nullopt)
{
    CleanupFinding f;
    f.id = QUuid::createUuid();
    f.category = category;
    f.displayName = name;
    f.url = QStringLiteral("/home/user/Library/Logs/") + name;
    f.size = size;
    f.modifiedAt = modifiedAt;
    f.reason = QStringLiteral("Older than 30 days.");
    f.recommendation = recommendation;
    f.fileCount = fileCount;
    return f;
}

// Lets queued refreshes run: the screen and the list apply changes once per
// turn of the event loop.
using testsupport::settle;

// A state object on a temporary home and the review screen over it.
struct ReviewFixture {
    ReviewFixture() : model(app.makeViewModel()), view(std::make_unique<CleanupReviewView>(*model))
    {
        view->resize(1240, 820);
    }

    // Findings as a completed scan leaves them, with the given selection.
    void setFindings(const QList<CleanupFinding> &findings, const QList<int> &selected = {})
    {
        model->setFindings(findings);
        QSet<QUuid> ids;
        for (const int i : selected) {
            ids.insert(findings[i].id);
        }
        model->setSelectedFindingIDs(ids);
        model->setLastScanDate(Date::fromSecondsSinceReferenceDate(800'000'000));
        settle();
    }

    FindingListView *list() const { return view->findingList(); }
    FindingListModel *listModel() const { return view->findingList()->findingModel(); }

    // Clicks in the list at a point of an item.
    void click(const QPoint &point) const
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, point);
        settle();
    }

    testsupport::AppFixture app;
    std::unique_ptr<AppViewModel> model;
    std::unique_ptr<CleanupReviewView> view;
};

} // namespace cleanupreview
