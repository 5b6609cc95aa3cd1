#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include <algorithm>

// Whether a label inside `root` that the user can see reads exactly `text`.
inline bool hasVisibleLabel(const QWidget &root, const QString &text)
{
    const auto labels = root.findChildren<QLabel *>();
    return std::any_of(labels.begin(), labels.end(), [&](const QLabel *label) {
        return label->text() == text && label->isVisibleTo(&root);
    });
}
