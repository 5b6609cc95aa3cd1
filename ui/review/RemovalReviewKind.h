#pragma once

#include <QString>
#include <QStringList>

#include <array>

// What a removal review is about; each kind brings its own heading and warnings.
enum class RemovalReviewKind {
    cleanup,
    largeFiles,
    duplicates,
    uninstall,
};

inline constexpr std::array allRemovalReviewKinds{
    RemovalReviewKind::cleanup,
    RemovalReviewKind::largeFiles,
    RemovalReviewKind::duplicates,
    RemovalReviewKind::uninstall,
};

// The sheet's heading.
QString title(RemovalReviewKind kind);

// Four texts: the kind's two, then the two every removal shares.
QStringList warnings(RemovalReviewKind kind);
