#pragma once

#include <QString>
#include <QWidget>

// One row of "Velmor, backed by evidence": a purple icon tile beside a title
// and a wrapping text.
class VelmorCapability final : public QWidget {
    Q_OBJECT

public:
    VelmorCapability(const QString &symbol, const QString &title, const QString &text,
                     QWidget *parent = nullptr);
};
