#pragma once

#include "ui/storage/StorageToolPage.h"

// The page of the "Duplicate Files" destination: the duplicate scan of the
// approved folders, one card per set of identical files, and the removal of
// chosen copies while every set keeps one.
class DuplicateFilesView final : public StorageToolPage {
    Q_OBJECT

public:
    explicit DuplicateFilesView(AppViewModel &viewModel, QWidget *parent = nullptr);

    // "1 duplicate set", "2 duplicate sets".
    static QString countLine(qsizetype sets);
};
