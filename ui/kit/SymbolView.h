#pragma once

#include "core/AppTheme.h"
#include "ui/kit/KitColor.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

// A system symbol drawn in a theme colour, optionally centred on a rounded
// tile of that colour (the icon squares of the dashboard's cards). It reads
// the theme when it paints, so a theme change needs only a repaint.
class SymbolView final : public QWidget {
    Q_OBJECT

public:
    using Tint = std::function<QColor(AppTheme)>;

    SymbolView(const QString &symbol, int symbolSize, Tint tint, QWidget *parent = nullptr);
    SymbolView(const QString &symbol, int symbolSize, KitColor tint, QWidget *parent = nullptr);

    // A `frame` square holding a rounded tile of the tint at `opacity`.
    void setTile(int frame, qreal radius, qreal opacity);
    // A frame around the symbol without a tile.
    void setFrame(QSize frame);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    QColor tint() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    int m_symbolSize;
    Tint m_tint;
    QSize m_frame;
    qreal m_tileRadius = 0;
    qreal m_tileOpacity = 0;
};

// A symbol beside a text, both in `tint` (a label with an icon).
QWidget *symbolLabel(const QString &symbol, const QString &text, const QFont &font, KitColor tint,
                     QWidget *parent = nullptr);
