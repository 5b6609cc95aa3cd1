/*
 * Stacks a caption over a value label and lets the value be replaced later.
 */
#include "ui/cleanup/InspectorMetric.h"

#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"

#include <QBoxLayout>
#include <QLabel>

// The title is kept as given, because the caption shows it in upper case and title() must return
// the original. The layout makes both labels children of this widget.
InspectorMetric::InspectorMetric(const QString &title, const QString &value, QWidget *parent)
    : QWidget(parent), m_titleText(title),
      m_value(makeLabel(value, monospacedFont(13.5, QFont::DemiBold)))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(3);
    stack->addWidget(
        makeLabel(title.toUpper(), systemFont(10.5, QFont::DemiBold), KitColor::secondaryText));
    stack->addWidget(m_value);
}

QString InspectorMetric::value() const { return m_value->text(); }

void InspectorMetric::setValue(const QString &value) { m_value->setText(value); }
