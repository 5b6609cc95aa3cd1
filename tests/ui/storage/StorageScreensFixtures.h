#pragma once

#include "ui/cleanup/CleanupReviewFixtures.h"
#include "state/AppViewModelStorageFixture.h"

#include "ui/storage/DuplicateFilesView.h"
#include "ui/storage/LargeFilesView.h"
#include "ui/storage/StorageFileListView.h"

#include <QTest>

#include <memory>

namespace storagescreens {

using cleanupreview::settle;

inline const Date scanDate = Date::fromSecondsSinceReferenceDate(800'000'000);

inline StorageFileItem fileItem(const QString &path, qint64 size,
                                std::optional<Date> modified = scanDate)
{
    return StorageFileItem{path, size, modified};
}

// A set of `copies` identical files of `size` bytes below /data/set<n>.
inline DuplicateFileGroup duplicateSet(int n, int copies, qint64 size)
{
    DuplicateFileGroup set{QString::number(size) + u':' + QString::number(n), {}};
    for (int copy = 0; copy < copies; ++copy) {
        set.files.append(fileItem(QStringLiteral("/data/set%1/copy-%2.bin").arg(n).arg(copy), size));
    }
    return set;
}

// A page of the given kind over a state object on a temporary home with the
// first-run setup done.
template <typename Page>
struct PageFixture {
    PageFixture() : model(home.makeViewModel()), view(std::make_unique<Page>(*model))
    {
        view->resize(1240, 820);
    }

    StorageFileListView *list() const { return view->fileList(); }
    StorageFileListModel *listModel() const { return view->fileList()->fileModel(); }

    // Clicks a file row's checkbox or "Reveal" through the mouse.
    void clickCheckbox(int row) const
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->checkboxRect(listModel()->index(row)).center());
        settle();
    }
    void clickReveal(int row) const
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->revealButtonRect(listModel()->index(row)).center());
        settle();
    }

    storagetest::StorageHome home;
    std::unique_ptr<AppViewModel> model;
    std::unique_ptr<Page> view;
};

} // namespace storagescreens
