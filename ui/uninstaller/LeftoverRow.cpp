/*
 * Builds the row's checkbox, texts and reveal button, and leaves the decision about a toggle to
 * the owner. A toggle goes out through the callback while the box returns to m_selected, which
 * only setSelected() changes after construction. If the owner does not answer with setSelected(),
 * the row keeps its old tick.
 */
#include "ui/uninstaller/LeftoverRow.h"

#include "core/Formatting.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/SelectablePathText.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

LeftoverRow::LeftoverRow(ApplicationLeftover leftover, bool selected, SelectionChanged onSelectionChanged,
                         Reveal onReveal, QWidget *parent)
    : QWidget(parent), m_leftover(std::move(leftover)), m_selected(selected),
      m_onSelectionChanged(std::move(onSelectionChanged))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 7, 0, 7);
    row->setSpacing(10);

    m_checkbox = new QCheckBox;
    m_checkbox->setObjectName(u"leftoverCheckbox"_s);
    // Set before the connection is made, so the starting state is not reported as a toggle.
    m_checkbox->setChecked(m_selected);
    m_checkbox->setAccessibleName(m_leftover.kind);
    connect(m_checkbox, &QCheckBox::toggled, this, [this](bool checked) {
        // The box follows the state object, not the click: put it back and
        // let the next setSelected() show the outcome.
        {
            // Without the blocker the reset would emit toggled() again and report the old value
            // too. A click on an unselected row arrives as true: the box goes back to clear, then
            // the callback gets true.
            const QSignalBlocker blocker(m_checkbox);
            m_checkbox->setChecked(m_selected);
        }
        if (m_onSelectionChanged) {
            m_onSelectionChanged(checked);
        }
    });
    row->addWidget(m_checkbox, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(7);
    titleRow->addWidget(makeLabel(m_leftover.kind, systemFont(13, QFont::Medium)));
    titleRow->addWidget(makeLabel(fileSize(m_leftover.size), monospacedFont(11.5), KitColor::secondaryText));
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    m_path = new SelectablePathText(m_leftover.url);
    m_path->setObjectName(u"leftoverPath"_s);
    m_path->setFont(monospacedFont(11));
    m_path->setMaximumLines(2);
    setForeground(m_path, KitColor::secondaryText);
    // The font has to be set before this, as the height of one line is measured from it. The
    // explicit minimum lets a long path shrink to 80 pixels.
    m_path->setMinimumSize(80, QFontMetrics(m_path->font()).height());
    texts->addWidget(m_path);
    row->addLayout(texts, 1);

    m_reveal = new QPushButton;
    m_reveal->setObjectName(u"revealLeftoverButton"_s);
    styleSymbolButton(m_reveal, ButtonStyle::plain, u"magnifyingglass"_s, KitColor::primaryText);
    m_reveal->setToolTip(u"Reveal in File Manager"_s);
    m_reveal->setAccessibleName(revealName(m_leftover.kind + u", "_s + m_leftover.url));
    // No member keeps this callback, so the lambda owns it. An empty one is skipped, since calling
    // it would throw.
    connect(m_reveal, &QPushButton::clicked, this, [onReveal = std::move(onReveal)] {
        if (onReveal) {
            onReveal();
        }
    });
    row->addWidget(m_reveal, 0, Qt::AlignTop);
}

QString LeftoverRow::revealName(const QString &revealed) { return u"Reveal in File Manager: "_s + revealed; }

void LeftoverRow::setSelected(bool selected)
{
    m_selected = selected;
    // Otherwise a change from outside would run the toggled handler and go back to the owner as a
    // new toggle.
    const QSignalBlocker blocker(m_checkbox);
    m_checkbox->setChecked(selected);
}
