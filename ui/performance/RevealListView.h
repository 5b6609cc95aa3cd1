#pragma once

#include "ui/kit/PaintedListView.h"

#include <QAbstractListModel>
#include <QFontMetrics>
#include <QList>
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

    // What a row's value gives for a role (its accessible text and
    // description); nothing without it.
    void setRoles(std::function<QVariant(const T &, int role)> roles) { m_roles = std::move(roles); }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_values.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!m_roles || !index.isValid() || index.row() >= m_values.size()) {
            return {};
        }
        return m_roles(m_values.at(index.row()), role);
    }

private:
    QList<T> m_values;
    std::function<QVariant(const T &, int)> m_roles;
};

// Paints the rows of a RevealListView; a row may carry one reveal button.
class RevealRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The button's place in a row's rectangle; empty when the row has none.
    virtual QRect revealButtonRect(const QRect &row, const QModelIndex &index) const = 0;

    // Where the focus ring of a row goes: by default the row without its divider.
    virtual QRect focusRect(const QRect &row, const QModelIndex &index) const;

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

    // The magnifier of a plain-style button, centred in `rect`; nothing
    // where the list shows no Reveal.
    static void paintRevealButton(QPainter &painter, const QRect &rect, const QWidget *widget);
    // One line of plain text in `rect`, elided with `elide` when too long.
    // Recorded for the gallery's checks like every painted text.
    static void paintLine(QPainter &painter, const QWidget *widget, const QRect &rect, const QString &text,
                          const QFont &font,
                          const QColor &colour, Qt::Alignment alignment,
                          Qt::TextElideMode elide = Qt::ElideRight);
};

// A painted list whose rows may carry a reveal button: a click on it (whose
// hover help is `revealHelp`) calls the handler with that row.
class RevealListView : public PaintedListView {
    Q_OBJECT

public:
    RevealListView(RevealRowDelegate *delegate, QString revealHelp, QWidget *parent = nullptr);

    void setRevealHandler(std::function<void(int row)> handler) { m_onReveal = std::move(handler); }
    // The path a row's Reveal shows, for its accessibility label.
    void setRevealPaths(std::function<QString(const QModelIndex &)> paths) { m_revealPaths = std::move(paths); }
    // What identifies a row across a refresh (rowIdentity()).
    void setRowIdentities(std::function<QVariant(const QModelIndex &)> identities)
    {
        m_identities = std::move(identities);
    }

    QList<RowAction> rowActions(const QModelIndex &index) const override;
    QString revealPath(const QModelIndex &index) const override;
    QVariant rowIdentity(const QModelIndex &index) const override;
    // The button of `row` in viewport coordinates (tests click through it).
    QRect revealButtonRect(int row) const;

protected:
    RowAction actionAt(const QModelIndex &index, const QPoint &position) const override;
    void revealRow(const QModelIndex &index) override;
    RowHelp helpAt(const QModelIndex &index, const QPoint &position) const override;
    Qt::CursorShape cursorFor(RowAction action) const override;
    QRect focusRect(const QModelIndex &index) const override;

private:
    bool hasReveal(const QModelIndex &index) const;

    RevealRowDelegate *m_delegate;
    QString m_revealHelp;
    std::function<void(int)> m_onReveal;
    std::function<QString(const QModelIndex &)> m_revealPaths;
    std::function<QVariant(const QModelIndex &)> m_identities;
};
