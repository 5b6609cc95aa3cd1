/*
 * Lays out the footer as a divider over a filled bar, with an optional message line above a row
 * that holds the selection texts and the button. The click action is fixed at construction, while
 * whatever changes later arrives through setState(). No state is kept besides the widgets
 * themselves.
 */
#include "ui/storage/StorageRemovalBar.h"

#include "ui/kit/FilledArea.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/ResultFocus.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/Divider.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

StorageRemovalBar::StorageRemovalBar(const QString &buttonTitle, std::function<void()> action,
                                     QWidget *parent)
    : QWidget(parent), m_message(makeLabel(QString(), systemFont(12), KitColor::secondaryText)),
      m_selection(makeLabel(QString(), systemFont(13.5, QFont::DemiBold))),
      m_button(new QPushButton(buttonTitle))
{
    setObjectName(u"storageRemovalBar"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new Divider);
    auto *bar = new FilledArea(&barMaterial);
    outer->addWidget(bar);
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(18, 11, 18, 11);
    column->setSpacing(6);

    m_message->setObjectName(u"barMessage"_s);
    m_message->setWordWrap(true);
    makeResultLine(m_message);
    column->addWidget(m_message);

    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_selection->setObjectName(u"selectionText"_s);
    texts->addWidget(m_selection);
    texts->addWidget(
        makeLabel(u"Nothing is permanently erased; selected files move to the system Trash."_s,
                  systemFont(12), KitColor::secondaryText));
    row->addLayout(texts);
    // The stretch takes the spare width, which holds the texts at the left and the button at the
    // right edge.
    row->addStretch(1);
    m_button->setObjectName(u"removalButton"_s);
    styleButton(m_button, ButtonStyle::prominent);
    m_button->setIcon(symbolIcon(u"trash", Qt::white));
    // The callback is called unchecked, so it must not be empty: calling an empty std::function
    // throws.
    connect(m_button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    row->addWidget(m_button);
    column->addLayout(row);
}

void StorageRemovalBar::setState(const QString &selectionText,
                                 const std::optional<QString> &message, bool disabled)
{
    m_selection->setText(selectionText);
    // No message hides the label, and the layout then gives it no room. A message that is present
    // but empty still counts as one and keeps the line visible.
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message.has_value());
    m_button->setEnabled(!disabled);
}
