#pragma once

#include <QFont>

// The platform's named text styles.
enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2,
};

// The application's default family at `size` pixels (rounded to whole pixels)
// and `weight`. There is no rounded face on Linux, so "rounded" uses this too.
QFont systemFont(qreal size, QFont::Weight weight = QFont::Normal);
QFont monospacedFont(qreal size, QFont::Weight weight = QFont::Normal);
QFont textStyleFont(TextStyle style);

QFont pageTitleFont();
QFont sectionTitleFont();
QFont inspectorLabelFont();
