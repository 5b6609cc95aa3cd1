/*
 * Builds and runs a modal three-step setup sheet in which the user picks the folders a scan may
 * search. The model holds the approved folders, while the sheet keeps the step, the results of its
 * own checks, a message line and a flag for a running check. Handlers change that state and then
 * call refresh(), which writes it into the widgets. Checks go through the model and answer in
 * callbacks, one folder at a time, with the sheet's buttons disabled meanwhile. The constructor
 * must build all parts before its first refresh(), because refresh() uses pointers that the
 * building methods store. A non-spontaneous show starts over at the first step, and the sheet
 * stays open on Escape or a close request unless the application is quitting.
 */
#include "ui/setup/OnboardingView.h"

#include "state/AppViewModel.h"
#include "core/DiagnosticsLog.h"
#include "platform/PathUtils.h"
#include "ui/panels/FolderPanel.h"
#include "ui/kit/AppBrandIcon.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/KitAccessibility.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/TintedFrame.h"
#include "ui/kit/SelectablePathText.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The sheet's own texts, together.
namespace text {
const QString sheetTitle = u"Orvelo setup"_s;
// Indexed by step number in stepIndicator(), so this needs an entry for each index below
// stepCount, in the same order as m_pages.
const std::array steps{u"Welcome"_s, u"Folder access"_s, u"Ready"_s};
const QString back = u"Back"_s;
const QString skipSetup = u"Skip setup"_s;
const QString finishLater = u"Finish later"_s;
const QString openOrvelo = u"Open Orvelo"_s;
const QString continueSetup = u"Continue"_s;
const QString setUpFolderAccess = u"Set up folder access"_s;

const QString folderAccessSubtitle =
    u"Choose which folders Orvelo can scan."_s;
const QString checkAll = u"Check all five folders"_s;
const QString addAnother = u"Add another folder\u2026"_s;
const QString checkAccess = u"Check access"_s;
const QString checkAgain = u"Check again"_s;
const QString checkingNow = u"Checking\u2026"_s;
const QString remove = u"Remove"_s;

const QString panelTitle = u"Add a folder to Orvelo scans"_s;
const QString panelPrompt = u"Add Folder"_s;
const QString refused =
    u"Choose a specific personal folder. Home, system and Library folders, and entire drives cannot be added."_s;
const QString checkingFolderAccess = u"Checking folder access\u2026"_s;
const QString folderAdded = u"Folder added."_s;
const QString couldNotRead = u"This folder could not be read. Check its access and try again."_s;

const QString noFolders =
    u"No file search folders have been added. You can add them later from File Access Setup."_s;
} // namespace text

// The sheet has a fixed size. With 24 of padding on both sides, the parts inside it get 540 - 48 =
// 492 of width, and longer texts must wrap.
constexpr int sheetWidth = 540;
constexpr int sheetHeight = 575;
constexpr int sheetPadding = 24;
constexpr int symbolFrameWidth = 22;
constexpr int symbolSize = 16;
constexpr int stepSymbolSize = 20;
// Takes the place of the focus ring's margin on the right of the step's content while the vertical
// scroll bar is there.
constexpr int scrollBarGap = 10;

// How one check result is shown in a folder row. An empty status stands for a folder with no
// result at all. The text is a plain UTF-16 literal so that the table can be constexpr; it becomes
// a QString only when a row is refreshed.
struct StatusLook {
    std::optional<FolderReadStatus::Value> status;
    const char16_t *text;
    KitColor colour;
};

// The entry without a status must stay last, because lookOf() also falls back to the last entry
// for a status that has no entry here.
constexpr std::array statusLooks{
    StatusLook{FolderReadStatus::readable, u"Readable at last check", KitColor::green},
    StatusLook{FolderReadStatus::blocked, u"Access blocked", KitColor::orange},
    StatusLook{FolderReadStatus::missing, u"Folder not found", KitColor::secondaryText},
    StatusLook{FolderReadStatus::unavailable, u"Could not read", KitColor::secondaryText},
    StatusLook{std::nullopt, u"Not checked", KitColor::secondaryText},
};

// A known status is compared by value, and the entry with an empty status never equals one.
// Without a status, only that empty entry matches. So blocked gives "Access blocked" in orange,
// and no status gives "Not checked".
const StatusLook &lookOf(std::optional<FolderReadStatus> status)
{
    for (const StatusLook &look : statusLooks) {
        if (status ? look.status == FolderReadStatus::Value(*status) : !look.status) {
            return look;
        }
    }
    return statusLooks.back();
}

// An empty status counts as not readable, and it is tested first so that an empty optional is
// never dereferenced.
bool isReadable(std::optional<FolderReadStatus> status)
{
    return status && *status == FolderReadStatus::readable;
}

QFont withWeight(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

// A symbol in a label, redrawn when the theme changes.
void showSymbol(QLabel *label, const QString &name, KitColor colour, int size)
{
    // The callback gets the label back as a plain QWidget; the cast holds because it is registered
    // on a QLabel here. The pixmap is drawn for the widget's own pixel ratio, which keeps it sharp
    // on scaled displays.
    followTheme(label, [name, colour, size](QWidget *widget, AppTheme theme) {
        static_cast<QLabel *>(widget)->setPixmap(
            symbolPixmap(name, size, kitColor(colour, theme), widget->devicePixelRatioF()));
    });
}

// The blue symbol column of points and folder rows. Decoration only.
QLabel *symbolColumn(const QString &name, Qt::Alignment alignment)
{
    auto *label = new QLabel;
    label->setFixedWidth(symbolFrameWidth);
    label->setAlignment(Qt::AlignHCenter | alignment);
    label->setAccessibleName(QString());
    showSymbol(label, name, KitColor::blue, symbolSize);
    return label;
}

// Colours only change on a real change; setForeground restyles every time.
void setTextColour(QLabel *label, KitColor colour)
{
    // The last colour is kept on the label itself as a dynamic property. A new label has no such
    // property, so the invalid QVariant lets the first call through whatever the colour is.
    const QVariant current = label->property("orveloTextColour");
    if (current.isValid() && current.toInt() == int(colour)) {
        return;
    }
    label->setProperty("orveloTextColour", int(colour));
    setForeground(label, colour);
}

// A button's text is shown as written: "&" is not a mnemonic marker here.
void setButtonTitle(QPushButton *button, const QString &title)
{
    // Qt draws "&&" as a single ampersand, so "A & B" is stored as "A && B" and appears as "A &
    // B". Reading text() back gives the doubled form.
    button->setText(QString(title).replace(u'&', u"&&"_s));
}

QPushButton *makeButton(const QString &title, ButtonStyle style, const QString &name)
{
    auto *button = new QPushButton;
    setButtonTitle(button, title);
    button->setObjectName(name);
    // Return presses the focused button, and the primary one (the sheet's
    // default) when the focus is on no button.
    button->setAutoDefault(true);
    styleButton(button, style);
    return button;
}

TintedFrame *divider()
{
    auto *line = new TintedFrame([](AppTheme theme) { return kitColor(KitColor::separator, theme); },
                                 1.0, 0, 0);
    line->setFixedHeight(1);
    return line;
}

// The margins are zeroed because a new layout otherwise takes the style's default ones, and the
// spacing in this sheet is set by hand.
QVBoxLayout *stack(QWidget *owner, int spacing)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// The order matters here. The pages, header, step indicator and button row fill the member
// pointers that refresh() reads, so refresh() comes last. The default button is also set only
// after buttonRow() has put it into the sheet.
OnboardingView::OnboardingView(AppViewModel &model, std::function<void()> onFinish,
                               QWidget *parent)
    : QDialog(parent), m_model(model), m_onFinish(std::move(onFinish)),
      m_folderPanel(std::make_shared<DialogFolderPanel>())
{
    setWindowTitle(text::sheetTitle);
    setWindowModality(Qt::WindowModal);
    kitaccessibility::markAsModal(this);
    setFixedSize(sheetWidth, sheetHeight);

    // The step's content reaches into the sheet's padding by the focus ring's
    // margin and keeps that much inside, so the ring of a control at its edge
    // is whole; everything lines up with the padding as before.
    const int ring = focusring::margin;
    auto *content = new QWidget;
    auto *contentLayout = stack(content, 12);
    contentLayout->setContentsMargins(ring, 18, ring, 18);
    // The position in this list is the step number: refresh() shows the page at m_step, and each
    // page stores its heading in the slot of m_stepHeadings with the same number.
    m_pages = {welcome(), folderAccess(), ready()};
    for (QWidget *page : m_pages) {
        contentLayout->addWidget(page);
    }
    // Takes up the spare height, so a page shorter than the scroll area stays at the top instead
    // of being spread out.
    contentLayout->addStretch();

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"stepContent"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Its controls take the focus; the area itself would be a stop with nothing to show.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(content);
    // setWidget() turns the fill on; the sheet's canvas shows through instead.
    content->setAutoFillBackground(false);
    auto *stepRow = new QHBoxLayout;
    stepRow->setContentsMargins(0, 0, 0, 0);
    stepRow->addWidget(m_scroll);
    // Keep the step's boxes clear of the scroll bar whenever it is there; the
    // bar itself stays at the padding's edge, and the gap leaves the ring room.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, content,
            [contentLayout, stepRow, ring](int, int maximum) {
                // A maximum above 0 means that the content is taller than the visible area. The
                // row then gives up the ring's width on the right, which puts the bar's outer edge
                // exactly at the sheet's padding, and the content swaps its ring margin for the
                // gap beside the bar.
                const bool bar = maximum > 0;
                stepRow->setContentsMargins(0, 0, bar ? ring : 0, 0);
                contentLayout->setContentsMargins(ring, 18, bar ? scrollBarGap : ring, 18);
            });

    auto *sheet = stack(this, 0);
    // The sides give up the ring's margin, and padded() adds it back for the parts that do not
    // scroll: (24 - ring) + ring = 24. The scrolling row is added without padded(), since its
    // content carries that margin inside itself.
    sheet->setContentsMargins(sheetPadding - ring, sheetPadding, sheetPadding - ring, sheetPadding);
    const auto padded = [sheet, ring](QWidget *part) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(ring, 0, ring, 0);
        row->addWidget(part);
        sheet->addLayout(row);
    };
    padded(header());
    padded(stepIndicator());
    padded(divider());
    sheet->addLayout(stepRow, 1);
    padded(divider());
    padded(buttonRow());
    // Only a button already in the sheet becomes its default for good: the
    // one Return presses when the focus is on no other button.
    m_primaryButton->setDefault(true);

    // Approvals can change in the model without a handler here calling refresh(). The Remove
    // button of a custom folder relies on this connection to make its row disappear.
    connect(&m_model, &AppViewModel::changed, this, [this](AppViewModel::Member member) {
        if (member == AppViewModel::Member::approvedFolders) {
            refresh();
        }
    });
    // Quitting closes every window; only then may this one close.
    qApp->installEventFilter(this);
    refresh();
}

OnboardingView::~OnboardingView() = default;

// Replaces the dialog panel made in the constructor. addFolder() calls through the pointer without
// a test, so the new panel must not be null.
void OnboardingView::setFolderPanel(std::shared_ptr<FolderPanel> panel)
{
    m_folderPanel = std::move(panel);
}

// Counts the model's approved folders, standard and custom alike. Results in m_checks are not
// looked at, so the number also holds just after the sheet has been reopened and its checks
// cleared.
qsizetype OnboardingView::readableCount() const
{
    return m_model.approvedFolders().size();
}

// The approved folders that are none of the standard ones. The paths are compared as plain
// strings, so the standard locations are first brought into standardized form. The order is the
// model's own, and refreshCustomFolders() rebuilds its rows when that order changes.
QStringList OnboardingView::customFolders() const
{
    QStringList standard;
    for (const SetupFolder folder : allCases<SetupFolder>()) {
        standard.append(PathUtils::standardized(location(folder)));
    }
    QStringList custom;
    for (const QString &folder : m_model.approvedFolders()) {
        if (!standard.contains(folder)) {
            custom.append(folder);
        }
    }
    return custom;
}

// A result from this presentation wins over the model's approval. Without one, an approved folder
// counts as readable, and one that is not approved has no status. Right after reopening, a folder
// approved earlier therefore shows "Readable at last check", while one that was blocked shows "Not
// checked" again.
std::optional<FolderReadStatus> OnboardingView::status(SetupFolder folder) const
{
    if (const auto found = m_checks.find(folder); found != m_checks.end()) {
        return found->second;
    }
    if (m_model.hasFolderAccess(location(folder))) {
        return FolderReadStatus::readable;
    }
    return std::nullopt;
}

// Layout --------------------------------------------------------------------

QWidget *OnboardingView::title(const QString &title, const QString &subtitle,
                               QLabel **subtitleLabel, QLabel **headingLabel)
{
    // The two label pointers are optional outputs. A page passes them when a label is needed
    // later: the heading for setStep() to focus, the subtitle for refresh() to rewrite. The labels
    // belong to the returned block through Qt's parent ownership.
    auto *block = new QWidget;
    auto *layout = stack(block, 6);
    QLabel *heading = makeLabel(title, systemFont(25, QFont::Bold));
    heading->setWordWrap(true);
    QLabel *detail = makeLabel(subtitle, textStyleFont(TextStyle::callout), KitColor::secondaryText);
    detail->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(detail);
    if (subtitleLabel != nullptr) {
        *subtitleLabel = detail;
    }
    if (headingLabel != nullptr) {
        *headingLabel = heading;
    }
    return block;
}

QWidget *OnboardingView::point(const QString &symbol, const QString &title, const QString &detail)
{
    auto *frame = new TintedFrame(KitColor::secondaryText, 0.08, 9, 12);
    auto *row = frame->contentLayout();
    row->setDirection(QBoxLayout::LeftToRight);
    row->setSpacing(10);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    QLabel *heading = makeLabel(title, withWeight(textStyleFont(TextStyle::subheadline), QFont::DemiBold));
    heading->setWordWrap(true);
    QLabel *body = makeLabel(detail, textStyleFont(TextStyle::callout), KitColor::secondaryText);
    body->setWordWrap(true);
    texts->addWidget(heading);
    texts->addWidget(body);

    row->addWidget(symbolColumn(symbol, Qt::AlignTop), 0, Qt::AlignTop);
    // The stretch gives the texts all the width beside the symbol, which their word wrap needs to
    // break lines at the right place.
    row->addLayout(texts, 1);
    return frame;
}

QWidget *OnboardingView::header()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 18);
    row->setSpacing(12);

    auto *icon = new AppBrandIcon(42);
    icon->setAccessibleName(QString());
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    texts->addWidget(makeLabel(text::sheetTitle, textStyleFont(TextStyle::headline)));
    // Empty until refresh() writes "Step 1 of 3" or the like into it.
    m_stepCaption = makeLabel(QString(), textStyleFont(TextStyle::caption), KitColor::secondaryText);
    m_stepCaption->setObjectName(u"stepCaption"_s);
    texts->addWidget(m_stepCaption);

    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addLayout(texts);
    row->setAlignment(texts, Qt::AlignVCenter);
    row->addStretch();
    return box;
}

QWidget *OnboardingView::stepIndicator()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 18);
    row->setSpacing(8);
    for (int index = 0; index < stepCount; ++index) {
        StepItem &item = m_stepItems[std::size_t(index)];
        // The tint function reads m_step whenever it is asked for the colour, rather than holding
        // a colour from the time of building. A change of step therefore needs no new frame, only
        // the update() in refreshStepIndicator().
        item.frame = new TintedFrame(
            [this, index](AppTheme theme) {
                return index == m_step ? withOpacity(kitColor(KitColor::accent, theme), 0.1)
                                       : withOpacity(kitColor(KitColor::secondaryText, theme), 0.07);
            },
            1.0, 8, 9);
        item.frame->setObjectName(u"stepItem%1"_s.arg(index));
        item.frame->setAccessibleName(text::steps[std::size_t(index)]);
        auto *label = item.frame->contentLayout();
        label->setDirection(QBoxLayout::LeftToRight);
        label->setSpacing(6);
        item.symbol = new QLabel;
        item.symbol->setFixedSize(stepSymbolSize, stepSymbolSize);
        item.title = makeLabel(text::steps[std::size_t(index)], systemFont(12, QFont::Medium));
        label->addWidget(item.symbol);
        label->addWidget(item.title);
        label->addStretch();
        row->addWidget(item.frame, 1);
    }
    return box;
}

QWidget *OnboardingView::buttonRow()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 16, 0, 0);

    m_backButton = makeButton(text::back, ButtonStyle::bordered, u"backButton"_s);
    m_secondaryButton = makeButton(text::skipSetup, ButtonStyle::bordered, u"secondaryButton"_s);
    m_primaryButton = makeButton(text::setUpFolderAccess, ButtonStyle::prominent, u"primaryButton"_s);

    // No lower bound is tested here because refresh() hides this button on step 0, so a click
    // leads from 2 to 1 or from 1 to 0.
    connect(m_backButton, &QPushButton::clicked, this, [this] { setStep(m_step - 1); });
    // The same handler serves "Skip setup" on the first step and "Finish later" on the others, so
    // leaving this way on the last step is also recorded as skipped.
    connect(m_secondaryButton, &QPushButton::clicked, this,
            [this] { finish(DiagnosticOutcome::skipped); });
    // The button's meaning follows the step: 0 goes to 1, 1 goes to 2, and 2 finishes the setup.
    // refresh() sets its title by the same steps, so the two must change together.
    connect(m_primaryButton, &QPushButton::clicked, this, [this] {
        if (m_step > 1) {
            finish(DiagnosticOutcome::completed);
        } else {
            setStep(m_step + 1);
        }
    });

    row->addWidget(m_backButton);
    row->addWidget(m_secondaryButton);
    row->addStretch();
    row->addWidget(m_primaryButton);
    return box;
}

QWidget *OnboardingView::welcome()
{
    auto *page = new QWidget;
    auto *layout = stack(page, 12);
    layout->addWidget(title(u"Get Orvelo ready"_s,
                            u"Review what uses storage, with folder access you control."_s, nullptr,
                            &m_stepHeadings[0]));
    layout->addWidget(point(u"eye"_s, u"Read-only scans"_s,
                            u"A scan reads information. You review and confirm every move to Trash."_s));
    layout->addWidget(point(u"lock.shield"_s, u"Scan results stay on your computer"_s,
                            u"Folder checks and scans don\u2019t upload your file names or results."_s));
    layout->addWidget(point(u"folder"_s, u"Choose the folders you want to use"_s,
                            u"You can continue with limited access."_s));
    return page;
}

QWidget *OnboardingView::ready()
{
    auto *page = new QWidget;
    auto *layout = stack(page, 12);
    layout->addWidget(title(u"Ready to scan"_s, readySubtitle(), &m_readySubtitle, &m_stepHeadings[2]));
    m_readySubtitle->setObjectName(u"readySubtitle"_s);
    layout->addWidget(point(u"magnifyingglass"_s, u"Start with Cleanup Review"_s,
                            u"Look for older reports, logs, installers and development caches. A scan can finish without finding anything."_s));
    layout->addWidget(point(u"exclamationmark.triangle"_s, u"Review any skipped locations"_s,
                            u"File searches use only the folders you checked. If access changes, return here to check it again."_s));
    layout->addWidget(point(u"gearshape"_s, u"Change access any time"_s,
                            u"Reopen this setup from Orvelo Settings \u2192 File Access."_s));
    return page;
}

QWidget *OnboardingView::folderAccess()
{
    auto *page = new QWidget;
    auto *layout = stack(page, 10);
    layout->addWidget(title(text::setUpFolderAccess, text::folderAccessSubtitle, nullptr,
                            &m_stepHeadings[1]));

    m_checkAllButton = makeButton(text::checkAll, ButtonStyle::prominent, u"checkAllButton"_s);
    connect(m_checkAllButton, &QPushButton::clicked, this, [this] {
        const auto all = allCases<SetupFolder>();
        check(QList<SetupFolder>(all.begin(), all.end()));
    });
    layout->addWidget(m_checkAllButton, 0, Qt::AlignLeft);

    for (const SetupFolder folder : allCases<SetupFolder>()) {
        layout->addWidget(folderRow(folder));
    }

    // The custom rows get a container of their own, so that refreshCustomFolders() can empty and
    // refill its layout without touching the standard rows, and can hide it whole when there are
    // none.
    auto *custom = new QWidget;
    custom->setObjectName(u"customFolders"_s);
    m_customRows = stack(custom, 10);
    layout->addWidget(custom);

    m_addButton = makeButton(text::addAnother, ButtonStyle::bordered, u"addFolderButton"_s);
    connect(m_addButton, &QPushButton::clicked, this, [this] { addFolder(); });
    layout->addWidget(m_addButton, 0, Qt::AlignLeft);

    m_messageLabel = makeLabel(QString(), textStyleFont(TextStyle::caption), KitColor::secondaryText);
    m_messageLabel->setObjectName(u"folderMessage"_s);
    m_messageLabel->setWordWrap(true);
    layout->addWidget(m_messageLabel);
    // No privacy settings exist here to send an already refused folder to,
    // so neither their button nor the sentence leading to it is shown.
    return page;
}

// Builds the fixed row of one standard folder and records its changing parts in m_folderRows. The
// status text and the visibility of Remove are left to refreshFolderRows(). These rows are built
// once and never replaced, unlike the custom ones.
QWidget *OnboardingView::folderRow(SetupFolder folder)
{
    const QString name = rawValue(folder);
    auto *frame = new TintedFrame(KitColor::secondaryText, 0.08, 9, 10);
    frame->setObjectName(u"folderRow."_s + name);
    auto *row = frame->contentLayout();
    row->setDirection(QBoxLayout::LeftToRight);
    row->setSpacing(10);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    texts->addWidget(makeLabel(name, withWeight(textStyleFont(TextStyle::subheadline), QFont::DemiBold)));
    QLabel *explains = makeLabel(explanation(folder), textStyleFont(TextStyle::caption),
                                 KitColor::secondaryText);
    explains->setWordWrap(true);
    texts->addWidget(explains);

    FolderRow entry{folder};
    entry.status = makeLabel(QString(), withWeight(textStyleFont(TextStyle::caption), QFont::Medium));
    entry.status->setObjectName(u"status"_s);
    texts->addWidget(entry.status);

    entry.checkButton = makeButton(text::checkAccess, ButtonStyle::bordered, u"checkButton"_s);
    connect(entry.checkButton, &QPushButton::clicked, this, [this, folder] { check({folder}); });

    // The button shows only a symbol, so its accessible name and its tooltip have to say what it
    // does and to which folder.
    entry.removeButton = makeButton(QString(), ButtonStyle::bordered, u"removeButton"_s);
    entry.removeButton->setAccessibleName(u"Remove "_s + name + u" from scans"_s);
    entry.removeButton->setToolTip(entry.removeButton->accessibleName());
    styleSymbolButton(entry.removeButton, ButtonStyle::bordered, u"minus.circle"_s, KitColor::primaryText);
    connect(entry.removeButton, &QPushButton::clicked, this,
            [this, folder] { removeStandardFolder(folder); });

    row->addWidget(symbolColumn(symbol(folder), Qt::AlignVCenter));
    row->addLayout(texts, 1);
    row->addWidget(entry.checkButton);
    row->addWidget(entry.removeButton);
    m_folderRows.append(entry);
    return frame;
}

// Behaviour -----------------------------------------------------------------

void OnboardingView::setStep(int step)
{
    // Taken before m_step is overwritten; afterwards the two would always be equal. refresh() must
    // also run before the focus moves, because the new step's page is hidden until then and a
    // hidden heading cannot take the focus at once.
    const bool moved = step != m_step;
    m_step = step;
    refresh();
    m_scroll->verticalScrollBar()->setValue(0);
    // The new step's heading takes the focus, so a screen reader reads
    // where the user now is; Return still presses the primary button.
    QWidget *focused = focusWidget();
    // The focus moves only on a real change of step in a visible sheet that already holds it.
    // Starting over at step 0 when already there leaves the focus alone.
    if (moved && isVisible() && focused != nullptr && isAncestorOf(focused)) {
        QLabel *heading = m_stepHeadings[std::size_t(qBound(0, m_step, stepCount - 1))];
        heading->setFocus(Qt::OtherFocusReason);
    }
}

void OnboardingView::startPresentation()
{
    // A check still running from before finishes into the new presentation.
    m_checks.clear();
    m_folderMessage.reset();
    setStep(0);
    m_model.diagnostics().record(DiagnosticAction::setup, DiagnosticOutcome::started);
}

// Records the outcome with the number of approved folders and then hands over to the callback. The
// sheet does not hide itself here; that is left to the callback, and without one it stays on
// screen.
void OnboardingView::finish(DiagnosticOutcome outcome)
{
    m_model.diagnostics().record(DiagnosticAction::setup, outcome, readableCount());
    if (m_onFinish) {
        m_onFinish();
    }
}

// Starts a run over the given folders and is ignored while another check is running. The flag is
// set before refresh(), so the buttons are disabled before the first folder is checked.
void OnboardingView::check(const QList<SetupFolder> &folders)
{
    if (m_isChecking) {
        return;
    }
    m_isChecking = true;
    refresh();
    checkNext(folders, 0);
}

// Works through the list one folder at a time, each answer starting the next. For two folders,
// index 0 checks the first, its answer stores the status and calls index 1, and that answer calls
// index 2, which is past the end and closes the run. An empty list ends at once. The list is
// passed by value because the callback needs it after this call has returned.
void OnboardingView::checkNext(QList<SetupFolder> folders, qsizetype index)
{
    if (index >= folders.size()) {
        m_checking.reset();
        m_isChecking = false;
        refresh();
        return;
    }
    const SetupFolder folder = folders[index];
    // Marks the single row that shows "Checking…", whereas m_isChecking covers the whole run and
    // disables the buttons.
    m_checking = folder;
    refresh();
    checkLocation(location(folder), diagnosticAction(folder),
                  [this, folders, index, folder](FolderReadStatus status) {
                      m_checks[folder] = status;
                      checkNext(folders, index + 1);
                  });
}

void OnboardingView::checkLocation(const QString &folder, DiagnosticAction action,
                                   std::function<void(FolderReadStatus)> then)
{
    // The state object outlives the sheet, so a check that ends after the
    // sheet is gone still approves or withdraws its folder and logs it.
    m_model.checkFolderAccess(folder, action, this, std::move(then));
}

void OnboardingView::addFolder()
{
    if (m_isChecking) {
        return;
    }
    // The panel may answer after the sheet has been destroyed, so the callback holds a guarded
    // pointer and drops the answer in that case. An empty answer changes nothing, not even the
    // message.
    const QPointer<OnboardingView> self(this);
    m_folderPanel->chooseFolder(this, {text::panelTitle, text::panelPrompt},
                                [self](std::optional<QString> chosen) {
                                    if (self && chosen && !chosen->isEmpty()) {
                                        self->addChosenFolder(*chosen);
                                    }
                                });
}

void OnboardingView::addChosenFolder(const QString &chosen)
{
    // The panel answers later; a check may have begun meanwhile.
    if (m_isChecking) {
        return;
    }
    // The canonical path is used for the permission test, for the comparison with the standard
    // folders and for the check itself, so all three work on the same string.
    const QString folder = PathUtils::canonical(chosen);
    if (!m_model.canAddScanFolder(folder)) {
        m_folderMessage = text::refused;
        refresh();
        return;
    }
    // m_checking stays empty on this path, so no row shows "Checking…"; the message line reports
    // the progress instead.
    m_isChecking = true;
    m_folderMessage = text::checkingFolderAccess;
    refresh();

    // The user may pick one of the standard folders by hand. The check is then logged under that
    // folder's own action and its result goes to its row. Without a match the result is kept only
    // as the message, and an approved folder appears through customFolders().
    std::optional<SetupFolder> match;
    for (const SetupFolder standard : allCases<SetupFolder>()) {
        if (PathUtils::standardized(location(standard)) == folder) {
            match = standard;
            break;
        }
    }
    checkLocation(folder, match ? diagnosticAction(*match) : DiagnosticAction::customFolderAccess,
                  [this, match](FolderReadStatus status) {
                      if (match) {
                          m_checks[*match] = status;
                      }
                      // Blocked, missing and unavailable all give the same message here; the finer
                      // difference shows only in the row of a standard folder.
                      m_folderMessage = status == FolderReadStatus::readable ? text::folderAdded
                                                                             : text::couldNotRead;
                      m_isChecking = false;
                      refresh();
                  });
}

// The stored result goes first because status() prefers it to the model's answer: a leftover
// readable result would keep the row looking approved. The closing refresh() is needed for that
// erased result, which the model knows nothing about.
void OnboardingView::removeStandardFolder(SetupFolder folder)
{
    m_checks.erase(folder);
    m_model.setFolderAccess(location(folder), false);
    refresh();
}

// Showing the state ---------------------------------------------------------

QString OnboardingView::readySubtitle() const
{
    // 0 gives the text about no folders, 1 gives "1 folder is ready for file searches." and 3
    // gives "3 folders are ready for file searches."
    const qsizetype count = readableCount();
    if (count == 0) {
        return text::noFolders;
    }
    return QString::number(count) + u" folder"_s + (count == 1 ? u" is"_s : u"s are"_s)
        + u" ready for file searches."_s;
}

// Brings all widgets in line with the current state and can be called at any time after
// construction. A handler that changes the step, the checks, the message or the checking flag has
// to end up here, or the sheet goes on showing the old state.
void OnboardingView::refresh()
{
    m_stepCaption->setText(u"Step "_s + QString::number(m_step + 1) + u" of "_s
                           + QString::number(stepCount));
    refreshStepIndicator();

    const int shownPage = qBound(0, m_step, stepCount - 1);
    for (int index = 0; index < stepCount; ++index) {
        m_pages[std::size_t(index)]->setVisible(index == shownPage);
    }

    m_backButton->setVisible(m_step >= 1);
    setButtonTitle(m_secondaryButton, m_step == 0 ? text::skipSetup : text::finishLater);
    setButtonTitle(m_primaryButton, m_step == 2   ? text::openOrvelo
                                    : m_step == 1 ? text::continueSetup
                                                  : text::setUpFolderAccess);
    // Must come before the loop below and before the rows are refreshed, since both disable
    // controls and one of them may hold the focus.
    holdFocusWhileChecking();
    for (QPushButton *button : {m_backButton, m_secondaryButton, m_primaryButton,
                                m_checkAllButton, m_addButton}) {
        button->setEnabled(!m_isChecking);
    }

    refreshFolderRows();
    refreshCustomFolders();
    m_messageLabel->setText(m_folderMessage.value_or(QString()));
    m_messageLabel->setVisible(m_folderMessage.has_value());
    m_readySubtitle->setText(readySubtitle());
    // The focus goes back only after the rows above have been enabled again. The remembered
    // control may have been hidden by the result, as Remove is when its folder is no longer
    // readable; the focus then stays where it is.
    if (!m_isChecking && m_focusBeforeCheck && m_focusBeforeCheck->isEnabled()
        && m_focusBeforeCheck->isVisible()) {
        m_focusBeforeCheck->setFocus(Qt::OtherFocusReason);
        keepInView(m_focusBeforeCheck);
    }
    // Forgotten at the end of a check even when the focus could not be given back, because
    // holdFocusWhileChecking() records nothing new while an old entry remains.
    if (!m_isChecking) {
        m_focusBeforeCheck.clear();
    }
}

void OnboardingView::keepInView(QWidget *widget)
{
    // Scrolled only as far as the control and its focus ring need: the list
    // otherwise stays where the user left it.
    const auto show = [this](QWidget *target) {
        // A control outside the list (the sheet's buttons) needs no scroll.
        if (!m_scroll->viewport()->isAncestorOf(target)) {
            return;
        }
        // A control already in view keeps the list still, even where its
        // ring touches the edge.
        const QRect shown(target->mapTo(m_scroll->viewport(), QPoint(0, 0)), target->size());
        if (!m_scroll->viewport()->rect().contains(shown)) {
            m_scroll->ensureWidgetVisible(target, focusring::margin, focusring::margin);
        }
    };
    show(widget);
    // The rows' new statuses may change their heights once laid out.
    QTimer::singleShot(0, this, [show, target = QPointer<QWidget>(widget)] {
        // By the time the timer fires the control may be gone or the user may have moved on.
        // Scrolling then would pull the list away from where they are now.
        if (target && target->hasFocus()) {
            show(target);
        }
    });
}

void OnboardingView::holdFocusWhileChecking()
{
    // Disabling the focused control hands focus to the next one, and the
    // scroll area scrolls to each in turn: the list ran to its bottom. The
    // sheet itself keeps the focus while a check runs instead.
    QWidget *focused = focusWidget();
    // refresh() runs several times during one check, and only the first pass may record the
    // control. Later passes would find the sheet itself focused and lose the place to return to.
    // Focus on the sheet, or on nothing, leaves nothing to restore.
    if (!m_isChecking || m_focusBeforeCheck || focused == nullptr || focused == this
        || !isAncestorOf(focused)) {
        return;
    }
    m_focusBeforeCheck = focused;
    setFocus(Qt::OtherFocusReason);
}

// Steps already passed get a check mark, the others their number. At m_step 1 the symbols are
// "checkmark.circle.fill", "2.circle" and "3.circle", and only the second has the accent colour.
void OnboardingView::refreshStepIndicator()
{
    for (int index = 0; index < stepCount; ++index) {
        const StepItem &item = m_stepItems[std::size_t(index)];
        const bool current = index == m_step;
        const QString symbolName = index < m_step ? u"checkmark.circle.fill"_s
                                                  : QString::number(index + 1) + u".circle"_s;
        const KitColor colour = current ? KitColor::accent : KitColor::secondaryText;
        showSymbol(item.symbol, symbolName, colour, stepSymbolSize);
        item.title->setFont(systemFont(12, current ? QFont::DemiBold : QFont::Medium));
        setTextColour(item.title, colour);
        item.symbol->setProperty("symbolName", symbolName);
        item.frame->setAccessibleDescription(current ? u"Selected"_s : QString());
        // The frame's tint depends on m_step but is not told of a change, so it has to be
        // repainted explicitly.
        item.frame->update();
    }
}

void OnboardingView::refreshFolderRows()
{
    for (const FolderRow &row : std::as_const(m_folderRows)) {
        const std::optional<FolderReadStatus> current = status(row.folder);
        const StatusLook &look = lookOf(current);
        // An empty m_checking equals no folder, so outside a run each row shows its status. During
        // its check a row changes only its text and keeps the colour of its previous status.
        row.status->setText(m_checking == row.folder ? text::checkingNow
                                                     : QString::fromUtf16(look.text));
        setTextColour(row.status, look.colour);
        // Any earlier result, including blocked or missing, turns the title into "Check again";
        // only a folder without a status keeps "Check access".
        setButtonTitle(row.checkButton, current ? text::checkAgain : text::checkAccess);
        // The name begins with what the button shows, then says which folder.
        const QString name = rawValue(row.folder);
        row.checkButton->setAccessibleName(current ? QString(text::checkAgain + u", "_s + name)
                                                   : QString(u"Check access to "_s + name));
        row.checkButton->setEnabled(!m_isChecking);
        row.removeButton->setVisible(isReadable(current));
        row.removeButton->setEnabled(!m_isChecking);
    }
}

// Rows are rebuilt only when the list differs from the one last shown. Otherwise each refresh(),
// and a check causes several, would throw away a text selection or the focus inside a row.
void OnboardingView::refreshCustomFolders()
{
    const QStringList folders = customFolders();
    if (folders != m_shownCustomFolders) {
        while (QLayoutItem *item = m_customRows->takeAt(0)) {
            // The row's own Remove button may be what got us here, so the
            // row goes away once its click is over.
            QWidget *row = item->widget();
            row->hide();
            row->setParent(nullptr);
            row->deleteLater();
            // Deletes only the layout's item. takeAt() has handed that over to the caller, while
            // the widget is a separate object already marked for deletion.
            delete item;
        }
        for (const QString &folder : folders) {
            auto *rowWidget = new QWidget;
            rowWidget->setObjectName(u"customFolderRow"_s);
            auto *row = new QHBoxLayout(rowWidget);
            row->setContentsMargins(0, 0, 0, 0);
            auto *path = new SelectablePathText(folder);
            path->setObjectName(u"path"_s);
            path->setFont(textStyleFont(TextStyle::caption));
            QPushButton *remove = makeButton(text::remove, ButtonStyle::bordered, u"removeButton"_s);
            // The visible titles are all "Remove", so the accessible name adds the folder's last
            // path component to tell the buttons apart.
            remove->setAccessibleName(u"Remove "_s + PathUtils::lastComponent(folder)
                                      + u" from scans"_s);
            connect(remove, &QPushButton::clicked, this,
                    [this, folder] { m_model.setFolderAccess(folder, false); });
            row->addWidget(path, 0, Qt::AlignVCenter);
            row->addStretch();
            row->addWidget(remove, 0, Qt::AlignVCenter);
            m_customRows->addWidget(rowWidget);
        }
        m_shownCustomFolders = folders;
    }
    m_customRows->parentWidget()->setVisible(!folders.isEmpty());
    // Done on each refresh(), outside the rebuild, because a check can start or end while the list
    // of folders stays the same. Disabling the row also disables its Remove button.
    for (int index = 0; index < m_customRows->count(); ++index) {
        m_customRows->itemAt(index)->widget()->setEnabled(!m_isChecking);
    }
}

// Window --------------------------------------------------------------------

void OnboardingView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window-system show (un-minimizing) is not a new presentation.
    if (!event->spontaneous()) {
        startPresentation();
    }
}

// Left empty on purpose: QDialog sends Escape here and would hide the sheet. The user leaves
// through the buttons that call finish().
void OnboardingView::reject()
{
}

void OnboardingView::closeEvent(QCloseEvent *event)
{
    // QDialog would turn the close into reject(), which does nothing here.
    event->setAccepted(m_quitting);
}

// A filter on the application object sees the events of other objects too, hence the test for the
// watched object. The quit event is only noted and then passed on, so quitting runs its normal
// course and closeEvent() lets the sheet close.
bool OnboardingView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::Quit) {
        m_quitting = true;
        // The windows are closed while the quit event is handled; should
        // another window refuse and the quit stop, this sheet stays modal.
        QTimer::singleShot(0, this, [this] { m_quitting = false; });
    }
    return QDialog::eventFilter(watched, event);
}

// Fills the whole sheet with the theme's canvas colour. The scroll area's viewport and content
// have their own fill turned off, so this is the background seen behind the steps.
void OnboardingView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), canvas(appTheme(this)));
}
