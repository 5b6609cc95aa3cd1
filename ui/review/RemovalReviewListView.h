#pragma once

#include <QListView>

#include <functional>

class RemovalReviewDelegate;

// One review list inside the sheet's scroll area. It never scrolls itself:
// it is as tall as its rows, and the scroll area around it scrolls, so the
// warnings and both lists move as one page. Only the rows on screen are
// painted, whatever the length of the list.
class RemovalReviewListView final : public QListView {
    Q_OBJECT

public:
    using RevealAction = std::function<void(const QString &path)>;

    explicit RemovalReviewListView(RevealAction reveal, QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // The sum of the row heights at the current width.
    int contentHeight() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rowsChanged();
    void updateHeight();

    RemovalReviewDelegate *m_delegate;
};
