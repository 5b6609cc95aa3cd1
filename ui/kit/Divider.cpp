/*
 * Paints a one-pixel rule and builds bars topped by one. Colours are looked up from the theme at
 * each paint, so none is stored.
 */
#include "ui/kit/Divider.h"

#include "ui/kit/FilledArea.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitTheme.h"

#include <QBoxLayout>
#include <QPainter>

Divider::Divider(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::setLeadingInset(int inset)
{
    m_leadingInset = inset;
    // The inset changes only what is painted, not the size, so a repaint is enough.
    update();
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect().adjusted(m_leadingInset, 0, 0, 0),
                     kitColor(KitColor::separator, appTheme(this)));
}

QWidget *barBelowDivider(QLayout *content, QWidget *parent)
{
    // The function itself is passed, not its colour, and is called at each paint.
    auto *bar = new FilledArea(&barMaterial, parent);
    auto *outer = new QVBoxLayout(bar);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new Divider);
    outer->addLayout(content);
    return bar;
}
