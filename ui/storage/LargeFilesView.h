#pragma once

#include "ui/storage/StorageToolPage.h"

// The page of the "Large Files" destination: the large-file scan of the
// approved folders, its results largest first, and their removal.
class LargeFilesView final : public StorageToolPage {
    Q_OBJECT

public:
    explicit LargeFilesView(AppViewModel &viewModel, QWidget *parent = nullptr);

    // "1 large file", "2 large files".
    static QString countLine(qsizetype files);
};
