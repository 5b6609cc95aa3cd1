/*
 * Draws two cards of outgoing links, and the text-like button they are made of. Each card hands
 * its configuration to the base class, picks the addresses it needs and lets buildLinkCard() lay
 * them out, keeping the returned buttons. A click passes the address to the opener the caller
 * supplied; nothing here opens a page itself.
 */
#include "ui/setup/LegalLinks.h"

#include "ui/kit/PaintRecorder.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/AdaptiveGridLayout.h"
#include "ui/kit/SymbolView.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int minimumColumnWidth = 150;
constexpr int columnSpacing = 8;
constexpr int rowSpacing = 9;
// Room for the focus outline around the text.
constexpr int linkInset = 2;

// An entry without an address still gets a button, only a disabled one, so the grid keeps the same
// titles whatever is configured.
struct LinkEntry {
    QString title;
    std::optional<QUrl> url;
};

// Label, caption and a grid of links, the same for both cards.
QList<ExternalLegalButton *> buildLinkCard(QWidget *card, const QString &symbol,
                                           const QString &title, const QString &caption,
                                           const std::vector<LinkEntry> &links,
                                           const UrlOpener &open)
{
    // Installs the card's layout, so it must run once for a card that has none yet.
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(symbolLabel(symbol, title, systemFont(16, QFont::DemiBold),
                                  KitColor::primaryText, card));
    auto *captionLabel = makeLabel(caption, systemFont(13.5), KitColor::secondaryText, card);
    captionLabel->setWordWrap(true);
    column->addWidget(captionLabel);

    // The grid's minimum is its one-column height. A scroll area treats the
    // page's minimum as a floor, so that height would leave blank space below
    // the content at any wider width; the grid's height for the width it
    // gets is what counts.
    auto *gridBox = new QWidget(card);
    gridBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto *grid = new AdaptiveGridLayout(minimumColumnWidth, columnSpacing, rowSpacing, {}, gridBox);
    QList<ExternalLegalButton *> buttons;
    for (const LinkEntry &link : links) {
        // Each button receives its own copy of the opener, so it does not depend on the caller's
        // object staying alive.
        auto *button = new ExternalLegalButton(link.title, link.url, open, gridBox);
        grid->addWidget(button);
        // Keeps the button at the size of its text instead of filling the cell; otherwise the
        // empty space beside a short title would be clickable too.
        grid->setAlignment(button, Qt::AlignLeft | Qt::AlignVCenter);
        buttons.append(button);
    }
    column->addWidget(gridBox);
    // The buttons belong to the grid's box as their parent; the list only points to them.
    return buttons;
}

} // namespace

ExternalLegalButton::ExternalLegalButton(const QString &title, std::optional<QUrl> url,
                                         UrlOpener open, QWidget *parent)
    : QAbstractButton(parent), m_url(std::move(url))
{
    setText(title);
    setFont(textStyleFont(TextStyle::body));
    // Focus comes by keyboard and not by clicking, so the outline does not appear after a mouse
    // click.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Reads the member because the parameter has already been moved from.
    setEnabled(m_url.has_value());
    setToolTip(m_url ? openHelp : configureHelp);
    setAccessibleName(title);
    connect(this, &QAbstractButton::clicked, this, [this, open = std::move(open)] {
        // What the desktop makes of the request is its own business.
        if (m_url) {
            open(*m_url);
        }
    });
}

// Adds on each side the inset that paintEvent() takes off again: a text 80 wide and 17 high asks
// for 84 by 21, leaving exactly the text's own size to draw in.
QSize ExternalLegalButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * linkInset, metrics.height() + 2 * linkInset};
}

void ExternalLegalButton::paintEvent(QPaintEvent *)
{
    const AppTheme theme = appTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = kitColor(KitColor::accent, theme);
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(accent, 0.5), 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel shift centres the 1-wide line within the outermost pixels, so it stays
        // sharp and is not cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    QColor colour = isEnabled() ? accent : kitColor(KitColor::tertiaryText, theme);
    if (isDown()) {
        // A factor of 130 divides the colour's brightness by 1.3, so 200 becomes about 154 while
        // the button is held down.
        colour = colour.darker(130);
    }
    // Works on a copy, since changing the widget's own font on hover would trigger further updates
    // from within painting.
    QFont drawn = font();
    drawn.setUnderline(isEnabled() && m_hovered);
    painter.setFont(drawn);
    painter.setPen(colour);
    paintrecord::drawText(painter, this, rect().adjusted(linkInset, linkInset, -linkInset, -linkInset),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

// The flag is what paintEvent() reads for the underline; update() is needed for the change to
// show.
void ExternalLegalButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ExternalLegalButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// The entries read m_configuration, which the base class has filled by now; the parameter itself
// has been moved from. The EULA entry goes through eulaURL(), so its target depends on the
// distribution channel.
LegalAndPrivacyLinks::LegalAndPrivacyLinks(UrlOpener open, LegalConfiguration configuration,
                                           QWidget *parent)
    : LinkGroup(std::move(configuration), parent)
{
    m_buttons = buildLinkCard(
        this, u"doc.text.magnifyingglass"_s, u"Legal & Privacy"_s,
        u"These links explain how Orvelo handles local scans and support information."_s,
        {
            {u"Privacy Policy"_s, m_configuration.privacyPolicyURL},
            {u"Privacy Choices"_s, m_configuration.privacyChoicesURL},
            {u"Terms of Use"_s, m_configuration.websiteTermsURL},
            {u"EULA"_s, m_configuration.eulaURL()},
            {u"Support"_s, m_configuration.supportURL},
        },
        open);
}

// The support address is the same one the other card uses, so without it both cards show a
// disabled support link.
OrveloOnlineResources::OrveloOnlineResources(UrlOpener open,
                                             LegalConfiguration configuration, QWidget *parent)
    : LinkGroup(std::move(configuration), parent)
{
    m_buttons = buildLinkCard(
        this, u"safari"_s, u"Orvelo Online"_s,
        u"Open Orvelo’s product information, safety guidance and support pages."_s,
        {
            {u"Orvelo Website"_s, m_configuration.websiteURL},
            {u"Safety & Privacy"_s, m_configuration.safetyURL},
            {u"Help & Support"_s, m_configuration.supportURL},
        },
        open);
}
