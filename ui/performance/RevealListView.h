#pragma once

#include <QAbstractListModel>
#include <QFontMetrics>
#include <QList>
#include <QListView>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include <functional>

class QPainter;

// A list model over a copy of plain values, for the painted lists below.
template <typename T>
class ValueListModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const QList<T> &values() const { return m_values; }
    const T &value(int row) const { return m_values.at(row); }
    void setValues(QList<T> values)
    {
        beginResetModel();
        m_values = std::move(values);
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_values.size());
    }
    QVariant data(const QModelIndex &, int) const override { return {}; }

private:
    QList<T> m_values;
};

// Paints the rows of a RevealListView; a row may carry one reveal button.
class RevealRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The button's place in a row's rectangle; empty when the row has none.
    virtual QRect revealButtonRect(const QRect &row, const QModelIndex &index) const = 0;

    // The side of the square a reveal button takes.
    static constexpr int revealButtonSize = 24;

protected:
    // The value a row of a ValueListModel<T> shows; null for another model.
    template <typename T>
    static const T *valueAt(const QModelIndex &index)
    {
        const auto *model = dynamic_cast<const ValueListModel<T> *>(index.model());
        return model != nullptr ? &model->value(index.row()) : nullptr;
    }
    // The last row closes the list: no divider follows it.
    static bool isLastRow(const QModelIndex &index) { return index.row() == index.model()->rowCount() - 1; }
    static int lineHeight(const QFont &font) { return QFontMetrics(font).height(); }

    // The magnifier of a plain-style button, centred in `rect`.
    static void paintRevealButton(QPainter &painter, const QRect &rect, const QWidget *widget);
    // One line of plain text in `rect`, elided with `elide` when too long.
    // Recorded for the gallery's checks like every painted text.
    static void paintLine(QPainter &painter, const QWidget *widget, const QRect &rect, const QString &text,
                          const QFont &font,
                          const QColor &colour, Qt::Alignment alignment,
                          Qt::TextElideMode elide = Qt::ElideRight);
};

// A list as tall as its rows, placed in a card that scrolls with its page:
// it never scrolls itself, only the rows on screen are painted, and a click
// on a row's reveal button (whose hover help is `revealHelp`) calls the
// handler with that row.
class RevealListView final : public QListView {
public:
    RevealListView(RevealRowDelegate *delegate, QString revealHelp, QWidget *parent = nullptr);

    void setRevealHandler(std::function<void(int row)> handler) { m_onReveal = std::move(handler); }
    // The button of `row` in the list's coordinates (tests click through it).
    QRect revealButtonRect(int row) const;
    // Sets the height to the rows' total; call after the model changed.
    void fitToRows();

protected:
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int buttonRowAt(const QPoint &position) const;

    RevealRowDelegate *m_delegate;
    QString m_revealHelp;
    std::function<void(int)> m_onReveal;
    int m_pressedRow = -1;
};
