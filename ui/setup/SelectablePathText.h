#pragma once

#include <QTextEdit>

// A path the user can select and copy whole. A label cannot break a path
// that has no spaces, so a long one would push the row's buttons out of the
// sheet; this wraps anywhere instead and grows in height to show all of it.
class SelectablePathText final : public QTextEdit {
public:
    explicit SelectablePathText(const QString &path, QWidget *parent = nullptr);

    QString path() const { return toPlainText(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
