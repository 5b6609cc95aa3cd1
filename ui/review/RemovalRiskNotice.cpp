/*
 * Sets a warning symbol beside two wrapping labels and paints a tinted background behind them. The
 * labels hold the only copy of the texts, so title() and message() read back what is displayed.
 */
#include "ui/review/RemovalRiskNotice.h"

#include "ui/kit/KitColor.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/TintedFrame.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int padding = 12;
constexpr int symbolSize = 14;

} // namespace

RemovalRiskNotice::RemovalRiskNotice(const QString &title, const QString &message,
                                     QWidget *parent)
    : QWidget(parent),
      m_title(makeLabel(title, systemFont(13, QFont::DemiBold))),
      m_message(makeLabel(message, systemFont(12.5), KitColor::secondaryText))
{
    auto *symbol = new QLabel;
    symbol->setFixedSize(symbolSize, symbolSize);
    // Decoration only: the title says the same thing.
    symbol->setAccessibleName(QString());
    // The colour is part of the pixmap, so a theme change needs a newly drawn one; a palette
    // change would not recolour it.
    followTheme(symbol, [](QWidget *widget, AppTheme theme) {
        static_cast<QLabel *>(widget)->setPixmap(
            symbolPixmap(u"exclamationmark.triangle.fill", symbolSize,
                         kitColor(KitColor::orange, theme), widget->devicePixelRatioF()));
    });

    m_title->setWordWrap(true);
    m_message->setWordWrap(true);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    texts->addWidget(m_title);
    texts->addWidget(m_message);

    // The symbol and the labels are created without a parent. Adding them to this layout makes
    // them children of the notice, which then deletes them.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(10);
    // The symbol sits on the title's first line.
    row->addWidget(symbol, 0, Qt::AlignTop);
    // The stretch hands the texts all the width beside the symbol, and the labels wrap to it.
    row->addLayout(texts, 1);
    row->setAlignment(texts, Qt::AlignTop);
}

QString RemovalRiskNotice::title() const
{
    return m_title->text();
}

QString RemovalRiskNotice::message() const
{
    return m_message->text();
}

void RemovalRiskNotice::setMessage(const QString &message)
{
    m_message->setText(message);
}

void RemovalRiskNotice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Uses the current rectangle, so the box grows with a message that needs more lines.
    paintTinted(painter, QRectF(rect()), kitColor(KitColor::orange, appTheme(this)), 0.09, 10);
}
