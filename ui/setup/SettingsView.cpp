/*
 * Builds a scrolling column of cards in the constructor, then follows theme changes and presents
 * two sheets. A click on a swatch goes to the view model, whose themeChanged signal leads to
 * refreshSwatches, which marks the stored choice. The folder access and diagnostics buttons go
 * through setters that keep a flag and a QPointer for each sheet, create it on show and schedule
 * its deletion on hide. The column is filled through addItem, which remembers the previous item,
 * so the items must be added from top to bottom.
 */
#include "ui/setup/SettingsView.h"

#include "state/AppViewModel.h"
#include "ui/kit/AppCardStyle.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SymbolView.h"
#include "ui/setup/ApplicationBundle.h"
#include "ui/setup/DiagnosticsView.h"
#include "ui/setup/LegalLinks.h"
#include "ui/setup/OnboardingView.h"
#include "ui/setup/PolicyRow.h"
#include "ui/setup/ThemeSwatch.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The width, padding and spacing are all meant between visible edges; the code that uses them
// takes the cards' shadow margins into account.
constexpr int columnMaximumWidth = 760;
constexpr int outerPadding = 28;
constexpr int itemSpacing = 20;

// Plain pointers to literals, so the tables below can be constexpr; policyCard turns them into
// strings when it builds the rows.
struct PolicyText {
    const char16_t *symbol;
    const char16_t *title;
    const char16_t *text;
};

constexpr std::array cleanupPolicies{
    PolicyText{u"eye", u"Review first", u"No cleanup starts from the dashboard."},
    PolicyText{u"trash", u"Trash, not shred", u"Supported items move to the system Trash."},
    PolicyText{u"link", u"No symbolic links", u"Links are rejected during safety validation."},
    PolicyText{u"doc.text", u"Receipts", u"Each outcome is recorded locally."},
};

constexpr std::array performancePolicies{
    PolicyText{u"eye", u"Measure first",
               u"Resource readings are factual snapshots, not a synthetic health score."},
    PolicyText{u"memorychip", u"No RAM purge",
               u"Orvelo explains memory availability and leaves memory management to the system."},
    PolicyText{u"person.badge.clock", u"Protected changes stay protected",
               u"Autostart changes are left to the system settings."},
};

// A card opening with its label; the caller fills the returned column.
AppCardStyle *makeCard(const QString &symbol, const QString &title, int spacing,
                       QVBoxLayout **column)
{
    // Created without a parent, like the rows and the footer box: each gets one when it is wrapped
    // in a card or added to a layout.
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(
        symbolLabel(symbol, title, systemFont(16, QFont::DemiBold), KitColor::primaryText, content));
    *column = layout;
    return cardStyle(content);
}

QLabel *cardText(const QString &text, QWidget *parent)
{
    auto *label = makeLabel(text, systemFont(13.5), KitColor::secondaryText, parent);
    // Without wrapping, a long sentence would set the minimum width of the page, and there is no
    // horizontal scroll bar to reach the rest.
    label->setWordWrap(true);
    return label;
}

// The tables are arrays of different lengths and so of different types, which is why the parameter
// is generic.
AppCardStyle *policyCard(const QString &symbol, const QString &title,
                         const auto &policies)
{
    QVBoxLayout *column = nullptr;
    AppCardStyle *cardWidget = makeCard(symbol, title, 12, &column);
    for (const PolicyText &policy : policies) {
        column->addWidget(new PolicyRow(QString::fromUtf16(policy.symbol),
                                        QString::fromUtf16(policy.title),
                                        QString::fromUtf16(policy.text)));
    }
    return cardWidget;
}

QString textOrDash(const BundleInfo &bundle, const QString &key)
{
    return bundle.text(key).value_or(u"—"_s);
}

} // namespace

// With a short version of 1.4 and no build value this gives "Version 1.4 (—) • Local processing".
QString SettingsView::versionLine(const BundleInfo &bundle)
{
    return u"Version "_s + textOrDash(bundle, BundleInfo::shortVersionKey) + u" ("_s
        + textOrDash(bundle, BundleInfo::versionKey) + u") • Local processing"_s;
}

SettingsView::SettingsView(AppViewModel &viewModel, QWidget *parent)
    : SettingsView(viewModel, LegalConfiguration::shared(), applicationBundle(), parent)
{
}

// The two by-value arguments are moved into the members before the body runs, so the body has to
// read m_legal and m_bundle, not the parameters.
SettingsView::SettingsView(AppViewModel &viewModel, LegalConfiguration legal, BundleInfo bundle,
                           QWidget *parent)
    : QScrollArea(parent), m_viewModel(viewModel),
      m_legal(std::move(legal)), m_bundle(std::move(bundle))
{
    setObjectName(u"settingsView"_s);
    setFrameShape(QFrame::NoFrame);
    // Its controls take the focus; the area itself would be a stop with nothing to show.
    setFocusPolicy(Qt::NoFocus);
    // The page takes the viewport's width, so the texts wrap again as the window is resized.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    followTheme(this, [](QWidget *w, AppTheme theme) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, canvas(theme));
        w->setPalette(palette);
    });

    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    // Cards paint their shadow outside what they show; the padding is
    // measured to the cards' visible edges.
    const QMargins shadow = AppCardStyle::shadowMargins();
    // With a shadow of 12 on the left the margin is 16, and the card's visible edge still lands at
    // 28. The top and bottom stay whole because the first and last items, the heading and the
    // footer, are not cards.
    row->setContentsMargins(outerPadding - shadow.left(), outerPadding,
                            outerPadding - shadow.right(), outerPadding);
    row->setSpacing(0);

    auto *columnWidget = new QWidget(page);
    // Widened by both shadows so that the visible part of a card can reach the full 760.
    columnWidget->setMaximumWidth(columnMaximumWidth + shadow.left() + shadow.right());
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *heading = pageTitle(u"Settings"_s, columnWidget);
    heading->setObjectName(u"pageTitle"_s);
    addItem(column, heading, false);
    addItem(column, appearanceCard(), true);
    addItem(column, fileAccessCard(), true);
    addItem(column, policyCard(u"checkmark.shield"_s, u"Cleanup Policy"_s, cleanupPolicies), true);
    addItem(column, diagnosticsCard(), true);
    // Captures the model and not this view, so copies of the opener depend only on the model
    // staying alive.
    const UrlOpener open = [viewModel = &m_viewModel](const QUrl &url) { return viewModel->openUrl(url); };
    addItem(column, cardStyle(new OrveloOnlineResources(open, m_legal)), true);
    addItem(column, cardStyle(new LegalAndPrivacyLinks(open, m_legal)), true);
    addItem(column,
            policyCard(u"gauge.with.dots.needle.67percent"_s, u"Performance Policy"_s,
                       performancePolicies),
            true);
    addItem(column, footer(), false);
    // Takes up the spare height in a tall window, so the items stay together at the top.
    column->addStretch(1);

    row->addWidget(columnWidget, 1);
    // Leading-aligned: a wide window leaves its room on the trailing side.
    row->addStretch(0);
    setWidget(page);
    // Has to come after setWidget, which switches the page's own fill on. The viewport paints the
    // canvas colour behind the page instead.
    page->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(true);

    connect(&m_viewModel, &AppViewModel::themeChanged, this, &SettingsView::refreshSwatches);
    // The signal only reports later changes, so the first marking is done here, once
    // appearanceCard has filled m_swatches.
    refreshSwatches();
}

SettingsView::~SettingsView() = default;

// A QPointer turns null by itself if the sheet is destroyed some other way, for example together
// with its parent.
OnboardingView *SettingsView::accessSetup() const { return m_accessSetup; }

DiagnosticsView *SettingsView::diagnosticsSheet() const { return m_diagnostics; }

void SettingsView::addItem(QBoxLayout *column, QWidget *item, bool isCard)
{
    // Tests whether there was an item before, not whether it was a card: the first item gets no
    // gap above it.
    if (m_lastWasCard) {
        const QMargins shadow = AppCardStyle::shadowMargins();
        const int above = *m_lastWasCard ? shadow.bottom() : 0;
        const int below = isCard ? shadow.top() : 0;
        // Shadows already leave empty room, so they count towards the gap. With shadows of 6 above
        // and 10 below, two cards get 20 - 10 - 6 = 4, the heading and a card 14, a card and the
        // footer 10. Shadows larger than the gap give 0, not a negative spacing.
        column->addSpacing(qMax(0, itemSpacing - above - below));
    }
    if (!isCard) {
        // Lines up with the cards' visible edges.
        const QMargins shadow = AppCardStyle::shadowMargins();
        item->setContentsMargins(item->contentsMargins()
                                 + QMargins(shadow.left(), 0, shadow.right(), 0));
    }
    column->addWidget(item);
    m_lastWasCard = isCard;
}

QWidget *SettingsView::appearanceCard()
{
    QVBoxLayout *column = nullptr;
    AppCardStyle *cardWidget = makeCard(u"paintpalette"_s, u"Appearance"_s, 14, &column);
    // The card is only a provisional parent: adding the label to the column moves it to the card's
    // content widget.
    column->addWidget(cardText(u"Choose the look that feels best on your computer."_s, cardWidget));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    for (const AppTheme theme : allCases<AppTheme>()) {
        auto *swatch = new ThemeSwatch(theme, cardWidget);
        // Only the model is told here. The theme is captured by value, since the loop variable is
        // gone by the time of the click.
        connect(swatch, &QAbstractButton::clicked, this,
                [this, theme] { m_viewModel.setTheme(theme); });
        row->addWidget(swatch, 1, Qt::AlignVCenter);
        m_swatches.append(swatch);
    }
    column->addLayout(row);
    return cardWidget;
}

QWidget *SettingsView::fileAccessCard()
{
    QVBoxLayout *column = nullptr;
    AppCardStyle *cardWidget =
        makeCard(u"folder.badge.gearshape"_s, u"File Access"_s, 14, &column);
    column->addWidget(
        cardText(u"Orvelo starts with limited, user-space locations. If the system blocks a selected "
                 u"location, the scan continues with partial results and explains what is "
                 u"unavailable."_s,
                 cardWidget));
    auto *row = new QHBoxLayout;
    auto *review = new QPushButton(u"Review folder access"_s, cardWidget);
    review->setObjectName(u"reviewFolderAccess"_s);
    styleButton(review, ButtonStyle::prominent);
    // Going through the setter means that a request made while the setup is already shown does
    // nothing.
    connect(review, &QPushButton::clicked, this, [this] { setShowsAccessSetup(true); });
    // This desktop has no privacy settings for file access to open.
    row->addWidget(review);
    row->addStretch(1);
    column->addLayout(row);
    return cardWidget;
}

QWidget *SettingsView::diagnosticsCard()
{
    QVBoxLayout *column = nullptr;
    AppCardStyle *cardWidget = makeCard(u"stethoscope"_s, u"Diagnostics"_s, 12, &column);
    column->addWidget(cardText(u"Review the setup and scan events Orvelo recorded on this computer. "
                               u"Copy or save a report to share with support."_s,
                               cardWidget));
    auto *view = new QPushButton(u"View Diagnostic Report"_s, cardWidget);
    view->setObjectName(u"viewDiagnosticReport"_s);
    styleButton(view, ButtonStyle::bordered);
    connect(view, &QPushButton::clicked, this, [this] { setShowsDiagnostics(true); });
    // Without the alignment the button would stretch across the whole card.
    column->addWidget(view, 0, Qt::AlignLeft);
    return cardWidget;
}

QWidget *SettingsView::footer()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    // This inset adds to the widget margins that addItem sets, so the footer's text starts 4
    // inside the cards' visible edge.
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(6);
    column->addWidget(makeLabel(u"Orvelo Velmor Utility"_s, systemFont(15, QFont::DemiBold),
                                KitColor::primaryText, box));
    auto *version =
        makeLabel(versionLine(m_bundle), systemFont(12.5), KitColor::secondaryText, box);
    version->setObjectName(u"versionLine"_s);
    column->addWidget(version);
    return box;
}

QString SettingsView::themeName() const
{
    return m_viewModel.storedThemeName();
}

void SettingsView::refreshSwatches()
{
    // Compared as text, not as a theme: a stored name that matches no theme leaves every swatch
    // unselected.
    const QString stored = themeName();
    for (ThemeSwatch *swatch : std::as_const(m_swatches)) {
        swatch->setSelected(stored == rawValue(swatch->theme()));
    }
}

void SettingsView::setShowsAccessSetup(bool shows)
{
    if (shows == m_showsAccessSetup) {
        return;
    }
    // Set before any sheet is touched, so a nested call with the same value returns at the check
    // above.
    m_showsAccessSetup = shows;
    if (shows) {
        // As a child of this view the setup cannot outlive the `this` its callback captures. The
        // callback records the welcome as completed, then comes back through the setter to take
        // the sheet down.
        m_accessSetup = new OnboardingView(
            m_viewModel,
            [this] {
                m_viewModel.completeWelcome();
                setShowsAccessSetup(false);
            },
            this);
        m_accessSetup->setWindowModality(Qt::WindowModal);
        // Returns at once instead of waiting for the sheet, so the end of the setup arrives only
        // through the callback.
        m_accessSetup->open();
        return;
    }
    // The setup never closes itself; whoever presents it does.
    if (OnboardingView *sheet = m_accessSetup) {
        // Cleared first, so accessSetup() no longer hands out a sheet that is on its way out.
        m_accessSetup = nullptr;
        sheet->hide();
        // Deferred because this can run inside the sheet's own finish(), which is still on the
        // stack when it calls back.
        sheet->deleteLater();
    }
}

void SettingsView::setShowsDiagnostics(bool shows)
{
    if (shows == m_showsDiagnostics) {
        return;
    }
    m_showsDiagnostics = shows;
    if (shows) {
        auto *sheet = new DiagnosticsView(m_viewModel, this);
        sheet->setSupportEmail(DiagnosticsView::configuredSupportEmail(m_bundle));
        m_diagnostics = sheet;
        // However the sheet ends (Done, Escape), the flag follows.
        connect(sheet, &QDialog::finished, this, [this] { setShowsDiagnostics(false); });
        sheet->open();
        return;
    }
    // Reached from the sheet's finished signal or from a direct call with false. In the first case
    // the sheet is still emitting, so it must not be deleted on the spot; in the second it may
    // still be visible and is hidden first.
    if (DiagnosticsView *sheet = m_diagnostics) {
        m_diagnostics = nullptr;
        if (sheet->isVisible()) {
            sheet->hide();
        }
        sheet->deleteLater();
    }
}
