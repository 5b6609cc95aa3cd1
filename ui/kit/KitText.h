#pragma once

#include "ui/kit/KitColor.h"

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// A plain-text label in `font`, drawn in `colour` in every theme.
QLabel *makeLabel(const QString &text, const QFont &font,
                  KitColor colour = KitColor::primaryText, QWidget *parent = nullptr);
// The same as a WrappingLabel: it wraps, within a word too long for a line.
QLabel *makeWrappingLabel(const QString &text, const QFont &font,
                          KitColor colour = KitColor::primaryText, QWidget *parent = nullptr);

// The shared text styles: screen titles, section titles and inspector captions
// (secondary colour, upper case).
QLabel *pageTitle(const QString &text, QWidget *parent = nullptr);
QLabel *sectionTitle(const QString &text, QWidget *parent = nullptr);
QLabel *inspectorLabel(const QString &text, QWidget *parent = nullptr);
