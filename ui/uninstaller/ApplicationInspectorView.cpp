/*
 * Builds the pane's widgets once, in the constructor, and afterwards mostly fills, shows and hides
 * them. A change to a member in readMembers leads to refresh(), which picks the placeholder or the
 * details page through shownApplication() and hands over to showHeading() and showAnalysis().
 * Issue lines and leftover rows are the exception: they are made anew, but only when their list
 * differs from the one last shown. Clicks go to the view model, and the pane shows their effect
 * when the changed members bring it back to refresh().
 */
#include "ui/uninstaller/ApplicationInspectorView.h"

#include "state/AppViewModel.h"
#include "ui/uninstaller/ApplicationIconCache.h"
#include "ui/uninstaller/LeftoverRow.h"
#include "ui/kit/PageSwitch.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/FilledArea.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/ReflowRow.h"
#include "ui/kit/SelectablePathText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/ListCard.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/TintedFrame.h"
#include "state/FollowMembers.h"
#include "ui/kit/ContentUnavailableView.h"
#include "ui/kit/Divider.h"
#include "ui/review/RemovalRiskNotice.h"
#include "ui/kit/SymbolView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

using Member = AppViewModel::Member;

// Everything refresh() and its helpers read from the view model. A member read there but left out
// here would leave the pane stale until some other member changed.
constexpr std::array readMembers{
    Member::installedApplications, Member::selectedApplication, Member::isAnalyzingApplication,
    Member::uninstallAnalysis,     Member::selectedLeftoverIDs, Member::isScanningApplications,
    Member::statusMessage,         Member::canOpenFolders,
};

// Half of ApplicationIconCache::pixelSize, so the cached image fills the icon at a device pixel
// ratio of 2.
constexpr int headingIconSize = 54;
constexpr int dividerInset = 41;
// Below this the selection texts of the bar take a line of their own.
constexpr int minimumBarTextWidth = 260;
// Below this the administrator notice goes under the application's name.
constexpr int minimumHeadingTextWidth = 220;

// The application's icon, drawn by the shared icon cache.
class ApplicationIconView final : public QWidget {
    Q_OBJECT

public:
    ApplicationIconView(ApplicationIconCache &icons, const QString &path)
        : m_icons(icons), m_path(path)
    {
        setFixedSize(headingIconSize, headingIconSize);
        // The cache is shared and signals for every bundle it reads, so the path is compared
        // before repainting. With this view as the context object, the connection ends when the
        // view is destroyed.
        connect(&icons, &ApplicationIconCache::iconRead, this, [this](const QString &read) {
            if (read == m_path) {
                update();
            }
        });
    }

    // The repaint is what asks the cache for the new path and so starts its read if needed; the
    // generic icon shows until iconRead arrives.
    void setPath(const QString &path)
    {
        m_path = path;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_icons.paint(painter, rect(), m_path, appTheme(this));
    }

private:
    ApplicationIconCache &m_icons;
    QString m_path;
};

// The card of the possible support files, in the kit's card material.
class OutlinedCard final : public QWidget {
    Q_OBJECT

public:
    OutlinedCard() = default;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme theme = appTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(listcard::outline(theme), 1));
        painter.setBrush(listcard::fill(theme));
        // A pen of width 1 is centred on the path, so the half-pixel inset keeps the whole outline
        // inside the widget instead of cutting off its outer half.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
    }
};

// A symbol beside a wrapping text, both in `tint`: the note and issue lines.
QWidget *wrappingSymbolLabel(const QString &symbol, QLabel *text, KitColor tint)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // Scales the symbol with the text: a line height of 20 gives an icon of 18 and a gap of 9. For
    // very small fonts the gap stays at 4.
    const int iconSize = qRound(QFontMetrics(text->font()).height() * 0.9);
    row->setSpacing(qMax(4, iconSize / 2));
    row->addWidget(new SymbolView(symbol, iconSize, tint), 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return box;
}

// Deletes the widgets at once, so pointers to them kept elsewhere must be dropped too. It handles
// widgets placed directly in the layout; those inside a nested layout would stay alive.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

ApplicationInspectorView::ApplicationInspectorView(AppViewModel &viewModel, ApplicationIconCache &icons,
                                                   QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_icons(icons)
{
    setObjectName(u"applicationInspector"_s);
    m_pages = new QStackedLayout(this);
    m_placeholder = new ContentUnavailableView(
        u"Choose an app to review"_s, u"app.badge.magnifyingglass"_s,
        u"System apps are excluded. Select an app to see its version, location, and possible support files."_s);
    m_placeholderPage = new QWidget;
    auto *placeholderColumn = new QVBoxLayout(m_placeholderPage);
    placeholderColumn->setContentsMargins(0, 0, 0, 0);
    placeholderColumn->addWidget(m_placeholder, 1);
    m_placeholderStatus = makeWrappingLabel(QString(), systemFont(12.5), KitColor::secondaryText);
    m_placeholderStatus->setObjectName(u"placeholderStatus"_s);
    m_placeholderStatus->setAlignment(Qt::AlignHCenter);
    makeResultLine(m_placeholderStatus);
    // Kept off the window's edges, with room for its focus ring.
    auto *statusRow = new QVBoxLayout;
    statusRow->setContentsMargins(18, 0, 18, 18);
    statusRow->addWidget(m_placeholderStatus);
    placeholderColumn->addLayout(statusRow);
    m_pages->addWidget(m_placeholderPage);
    m_details = buildDetails();
    m_pages->addWidget(m_details);

    followMembers(m_viewModel, this, readMembers, [this] { refresh(); });
    // Fills the pane for the first time, without waiting for a change. It touches widgets of both
    // pages, so it has to come after both are built.
    refresh();
}

QString ApplicationInspectorView::selectionSummary(qsizetype count)
{
    // A count of 0 gives "App only" and 2 gives "App + 2 support item(s)"; the application itself
    // is not part of the count.
    return count == 0 ? u"App only"_s : u"App + %1 support item(s)"_s.arg(count);
}

QWidget *ApplicationInspectorView::buildDetails()
{
    auto *details = new QWidget;
    auto *stack = new QVBoxLayout(details);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addWidget(applicationHeading());
    column->addWidget(matchingNote());
    column->addWidget(analysisPart());
    // Takes up the spare height, so short content stays at the top instead of spreading over the
    // pane.
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"inspectorScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // Its controls take the focus; the area itself would be a stop with nothing to show.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Makes the content follow the viewport's width, which is what lets the labels wrap. With the
    // horizontal bar off, anything that cannot shrink to that width is cut off, so the parts
    // inside must wrap or reflow.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // After setWidget(), which turns it on: the canvas shows through.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // The bar sits outside the scroll area, so its buttons stay in view however long the list of
    // support files is.
    stack->addWidget(scroll, 1);
    stack->addWidget(uninstallBar());
    return details;
}

QWidget *ApplicationInspectorView::applicationHeading()
{
    auto *heading = new QWidget;
    heading->setObjectName(u"applicationHeading"_s);
    auto *row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    // Starts without a path; showHeading() sets it in the same refresh that brings up the details
    // page.
    m_icon = new ApplicationIconView(m_icons, QString());
    row->addWidget(m_icon, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    m_name = makeWrappingLabel(QString(), systemFont(19, QFont::DemiBold));
    texts->addWidget(m_name);
    // Wraps anywhere: an identifier has no space to break at, and as one
    // line it would widen the pane past its scroll area.
    m_identifier = new SelectablePathText(QString());
    m_identifier->setObjectName(u"bundleIdentifier"_s);
    m_identifier->setFont(monospacedFont(11.5));
    setForeground(m_identifier, KitColor::secondaryText);
    // Selected with the mouse, as a label is: no Tab stop of its own.
    m_identifier->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_identifier->setFocusPolicy(Qt::ClickFocus);
    texts->addWidget(m_identifier);
    auto *details = new QHBoxLayout;
    details->setSpacing(7);
    m_version = makeLabel(QString(), systemFont(12.5), KitColor::secondaryText);
    details->addWidget(m_version);
    // This separator stays when the version is hidden, and detailLine() reproduces that by
    // starting with the bullet.
    details->addWidget(makeLabel(u"\u2022"_s, systemFont(12.5), KitColor::secondaryText));
    m_location = makeLabel(QString(), systemFont(12.5), KitColor::secondaryText);
    details->addWidget(m_location);
    details->addStretch(1);
    texts->addLayout(details);

    m_lock = symbolLabel(u"lock"_s, u"May need administrator access"_s, systemFont(11.5, QFont::Medium),
                         KitColor::orange);
    m_lock->setObjectName(u"adminAccessNotice"_s);
    m_lock->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // In a narrow pane the notice goes below the texts instead of widening
    // the pane past its scroll area.
    auto *notice = new QHBoxLayout;
    notice->setContentsMargins(0, 0, 0, 0);
    notice->addWidget(m_lock);
    auto *textsAndNotice = new ReflowRow(minimumHeadingTextWidth, Qt::AlignLeft);
    textsAndNotice->setSpacing(8);
    textsAndNotice->setTexts(texts);
    textsAndNotice->setControls(notice, Qt::AlignTop);
    row->addLayout(textsAndNotice, 1);
    return heading;
}

QWidget *ApplicationInspectorView::matchingNote()
{
    auto *note = new TintedFrame(KitColor::blue, 0.08, 10, 12);
    note->setObjectName(u"matchingNote"_s);
    note->contentLayout()->addWidget(wrappingSymbolLabel(
        u"info.circle"_s,
        makeWrappingLabel(u"Orvelo checks common support locations whose exact names match this app\u2019s bundle "
                      u"identifier. Shared group data and renamed folders may not appear. Review every path; app "
                      u"folders can contain personal data."_s,
                      systemFont(13), KitColor::secondaryText),
        KitColor::secondaryText));
    return note;
}

QWidget *ApplicationInspectorView::analysisPart()
{
    auto *part = new QWidget;
    auto *stack = new QVBoxLayout(part);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);

    // The progress part, the issue box and the leftover card share one column. showAnalysis()
    // shows either the progress or the results, and a hidden widget takes no room or spacing in
    // the layout.
    m_analyzing = new QWidget;
    m_analyzing->setObjectName(u"analysisProgress"_s);
    m_analyzing->setMinimumHeight(170);
    auto *progress = new QVBoxLayout(m_analyzing);
    progress->setSpacing(10);
    progress->addStretch(1);
    auto *spinner = new QProgressBar;
    // An equal minimum and maximum of 0 turns the bar into a busy indicator, as there is no
    // measure of how far the analysis has come.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 6);
    progress->addWidget(spinner, 0, Qt::AlignHCenter);
    progress->addWidget(makeLabel(u"Checking known support locations\u2026"_s, systemFont(13),
                                  KitColor::secondaryText),
                        0, Qt::AlignHCenter);
    progress->addStretch(1);
    stack->addWidget(m_analyzing);

    m_issueBox = new QWidget;
    m_issues = new QVBoxLayout(m_issueBox);
    m_issues->setContentsMargins(0, 0, 0, 0);
    m_issues->setSpacing(6);
    stack->addWidget(m_issueBox);

    stack->addWidget(leftoverSectionCard());
    return part;
}

QWidget *ApplicationInspectorView::leftoverSectionCard()
{
    m_section = new OutlinedCard;
    m_section->setObjectName(u"leftoverSection"_s);
    auto *stack = new QVBoxLayout(m_section);
    stack->setContentsMargins(15, 15, 15, 15);
    stack->setSpacing(9);
    stack->addWidget(makeLabel(u"Possible support files"_s, systemFont(16, QFont::DemiBold)));
    stack->addWidget(new RemovalRiskNotice(
        u"Keep your app data unless you intend to remove it"_s,
        u"Support folders can contain documents, databases, and saved work. Nothing here is selected "
        u"automatically. Removing the app alone keeps these support items in place."_s));
    m_noLeftovers = makeWrappingLabel(
        u"No matching files were found in the locations Orvelo can safely attribute to this app."_s,
        systemFont(13), KitColor::secondaryText);
    m_noLeftovers->setContentsMargins(0, 9, 0, 9);
    stack->addWidget(m_noLeftovers);
    // The rows have a layout of their own so that clearLayout() can empty it without touching the
    // title, the risk notice and the "no matching files" text above.
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    stack->addLayout(m_rowsLayout);
    return m_section;
}

QWidget *ApplicationInspectorView::uninstallBar()
{
    auto *stack = new QVBoxLayout;
    stack->setContentsMargins(18, 12, 18, 12);
    stack->setSpacing(7);
    QWidget *bar = barBelowDivider(stack);
    bar->setObjectName(u"uninstallBar"_s);

    m_status = makeWrappingLabel(QString(), systemFont(12.5), KitColor::secondaryText);
    m_status->setObjectName(u"statusMessage"_s);
    makeResultLine(m_status);
    stack->addWidget(m_status);

    // In a narrow pane the buttons move below the texts rather than
    // squeezing them into a column of single words.
    auto *row = new ReflowRow(minimumBarTextWidth, Qt::AlignRight);
    row->setSpacing(12);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Both texts wrap, so the buttons keep their full size in a narrow pane.
    m_summary = makeWrappingLabel(QString(), systemFont(13.5, QFont::DemiBold), KitColor::primaryText);
    m_summary->setObjectName(u"selectionSummary"_s);
    texts->addWidget(m_summary);
    texts->addWidget(makeWrappingLabel(u"Review exact paths and risks before confirming. Trash is not a backup."_s,
                                   systemFont(12), KitColor::secondaryText));
    row->setTexts(texts);

    m_reveal = new QPushButton(u"Reveal in File Manager"_s);
    m_reveal->setObjectName(u"revealApplicationButton"_s);
    styleButton(m_reveal, ButtonStyle::bordered);
    // The button is made once while the application changes, so the click looks up the one shown
    // at that moment. If it has dropped out of the list, nothing is revealed.
    connect(m_reveal, &QPushButton::clicked, this, [this] {
        if (const std::optional<InstalledApplication> shown = shownApplication()) {
            m_viewModel.revealItem(shown->url);
        }
    });
    buttons->addWidget(m_reveal);

    m_moveToTrash = new QPushButton(u"Move to Trash\u2026"_s);
    m_moveToTrash->setObjectName(u"moveToTrashButton"_s);
    styleButton(m_moveToTrash, ButtonStyle::prominent);
    m_moveToTrash->setIcon(symbolIcon(u"trash", Qt::white));
    connect(m_moveToTrash, &QPushButton::clicked, this, [this] { m_viewModel.requestUninstall(); });
    buttons->addWidget(m_moveToTrash);
    row->setControls(buttons);
    stack->addLayout(row);
    return bar;
}

// The selection can outlive its entry in the list, for example after a scan that no longer finds
// the application. Entries are matched by url alone, so changed details such as the version do not
// count as a disappearance; the value returned is then the selected copy, not the listed one.
std::optional<InstalledApplication> ApplicationInspectorView::shownApplication() const
{
    const std::optional<InstalledApplication> &selected = m_viewModel.selectedApplication();
    if (!selected) {
        return std::nullopt;
    }
    const QList<InstalledApplication> &listed = m_viewModel.installedApplications();
    const bool stillListed = std::any_of(listed.cbegin(), listed.cend(), [&](const InstalledApplication &app) {
        return app.url == selected->url;
    });
    return stillListed ? selected : std::nullopt;
}

bool ApplicationInspectorView::showsPlaceholder() const { return m_pages->currentWidget() == m_placeholderPage; }

// An uninstall publishes no message when it starts, and its summary may read
// as the last one did: any message once it has ended is its result.
void ApplicationInspectorView::focusNextResult(QWidget *holder) { m_resultFocus.arm(std::nullopt, holder); }

QString ApplicationInspectorView::detailLine() const
{
    const QString location = m_location->text();
    // isHidden() tells whether the label itself was hidden, whereas isVisible() would also be
    // false while the window or page is not on screen. Version 1.2 gives "Version 1.2 •
    // Applications", and no version gives "• Applications".
    return m_version->isHidden() ? QString(u"\u2022 "_s + location)
                                 : QString(m_version->text() + u" \u2022 "_s + location);
}

// m_shownIssues keeps the last list built even while the box is hidden, so the box decides whether
// those issues count as shown.
QStringList ApplicationInspectorView::shownIssues() const { return m_issueBox->isHidden() ? QStringList() : m_shownIssues; }

// Safe to run for each change: it sets every value again from the view model, and the costly
// rebuilding is skipped further down when the lists are the same.
void ApplicationInspectorView::refresh()
{
    const std::optional<InstalledApplication> shown = shownApplication();
    const std::optional<QString> &status = m_viewModel.statusMessage();
    if (!shown) {
        switchPage(m_pages, m_placeholderPage);
        m_placeholderStatus->setText(status.value_or(QString()));
        m_placeholderStatus->setVisible(status.has_value());
        // A message that stands while isScanningApplications() is set is not offered as a result,
        // so an armed focus request keeps waiting until the work has ended.
        if (!m_viewModel.isScanningApplications()) {
            m_resultFocus.offer(status, m_placeholderStatus);
        }
        // The details page keeps the last application's contents here. They are out of sight, and
        // the next refresh with an application fills them again.
        return;
    }
    switchPage(m_pages, m_details);
    showHeading(*shown);
    showAnalysis();

    m_status->setText(status.value_or(QString()));
    m_status->setVisible(status.has_value());
    if (!m_viewModel.isScanningApplications()) {
        m_resultFocus.offer(status, m_status);
    }
    m_summary->setText(selectionSummary(m_viewModel.selectedLeftoverIDs().size()));
    // Moving an application to the Trash takes an entry out of its parent folder, so that folder
    // must be writable. The same flag shows the administrator notice in the heading.
    m_moveToTrash->setEnabled(!m_viewModel.isScanningApplications() && shown->parentWritable);
    const bool canOpen = m_viewModel.canOpenFolders();
    m_reveal->setVisible(canOpen);
    // Runs after showAnalysis(), which may have just made new rows; their buttons have to follow
    // canOpenFolders() as well.
    for (LeftoverRow *row : std::as_const(m_rows)) {
        row->revealButton()->setVisible(canOpen);
    }
}

void ApplicationInspectorView::showHeading(const InstalledApplication &application)
{
    // The member is a plain QWidget because the view's class is local to this source file. The
    // cast holds as long as applicationHeading() is what creates it.
    static_cast<ApplicationIconView *>(m_icon)->setPath(application.url);
    m_name->setText(application.displayName);
    // The button's visible text is the same for every application, so the accessible name is
    // renewed to say which one it reveals.
    m_reveal->setAccessibleName(LeftoverRow::revealName(application.displayName));
    m_identifier->setPath(application.bundleIdentifier);
    m_version->setText(application.version ? QString(u"Version "_s + *application.version) : QString());
    // Hiding the label, rather than just emptying it, is what detailLine() checks.
    m_version->setVisible(application.version.has_value());
    m_location->setText(application.isUserInstalled ? u"User Applications"_s : u"Applications"_s);
    m_lock->setVisible(!application.parentWritable);
}

// There are three cases: an analysis under way shows the progress alone, a finished one shows the
// card and any issues, and with neither all three parts are hidden. While a new analysis runs, an
// older result still held by the view model stays hidden.
void ApplicationInspectorView::showAnalysis()
{
    const bool analyzing = m_viewModel.isAnalyzingApplication();
    const std::optional<UninstallAnalysis> &analysis = m_viewModel.uninstallAnalysis();
    m_analyzing->setVisible(analyzing);
    const bool showsAnalysis = !analyzing && analysis.has_value();
    // The order of the test matters: analysis is only dereferenced once showsAnalysis has
    // established that it holds a value.
    m_issueBox->setVisible(showsAnalysis && !analysis->issues.isEmpty());
    m_section->setVisible(showsAnalysis);
    if (!showsAnalysis) {
        return;
    }
    rebuildIssues(analysis->issues);
    rebuildLeftovers(analysis->leftovers);
    m_noLeftovers->setVisible(analysis->leftovers.isEmpty());
    // Needed even when the rows were kept: a change of selection alone does not rebuild them, so
    // their check marks are brought up to date here.
    showSelection();
}

void ApplicationInspectorView::rebuildIssues(const QStringList &issues)
{
    // The list starts empty, so a first analysis without issues returns here, with no lines to
    // build.
    if (issues == m_shownIssues) {
        return;
    }
    m_shownIssues = issues;
    clearLayout(m_issues);
    for (const QString &issue : issues) {
        m_issues->addWidget(wrappingSymbolLabel(u"exclamationmark.triangle"_s,
                                                makeWrappingLabel(issue, systemFont(12.5), KitColor::orange),
                                                KitColor::orange));
    }
}

void ApplicationInspectorView::rebuildLeftovers(const QList<ApplicationLeftover> &leftovers)
{
    // Ticking a row also ends in a refresh. Without this check that would delete and remake the
    // very row being used, losing its keyboard focus. The optional is unset at first, which
    // differs from an empty list.
    if (m_shownLeftovers == leftovers) {
        return;
    }
    m_shownLeftovers = leftovers;
    clearLayout(m_rowsLayout);
    // clearLayout() has just deleted these widgets, so both lists would otherwise hold dangling
    // pointers, which leftoverRows() and leftoverDividers() hand out.
    m_rows.clear();
    m_dividers.clear();
    if (leftovers.isEmpty()) {
        return;
    }
    // Dividers go between rows, not after the last: three leftovers with different paths get two
    // dividers.
    const QString lastPath = leftovers.constLast().url;
    for (const ApplicationLeftover &leftover : leftovers) {
        // The callbacks capture copies, since the loop variable refers into the view model's list
        // and a row lives on after this loop. The initial check mark is read from the view model,
        // so a rebuild keeps the selection.
        auto *row = new LeftoverRow(
            leftover, m_viewModel.selectedLeftoverIDs().contains(leftover.id()),
            [this, leftover](bool selected) { m_viewModel.setLeftover(leftover, selected); },
            [this, path = leftover.url] { m_viewModel.revealItem(path); });
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
        if (leftover.url != lastPath) {
            auto *divider = new Divider;
            divider->setLeadingInset(dividerInset);
            m_rowsLayout->addWidget(divider);
            m_dividers.append(divider);
        }
    }
    // Reached with at least one row, as orderRowTabs() takes the last one without checking.
    orderRowTabs();
}

void ApplicationInspectorView::orderRowTabs()
{
    // Rows made after the bar would follow it in the tab order: they come
    // before it, as they stand above it.
    LeftoverRow *lastRow = m_rows.constLast();
    QWidget *last = lastRow;
    // Walks the focus chain from the row through its descendants, so that the bar is linked after
    // the row's last inner control and not in the middle of the row. The row is not its own
    // ancestor, so the walk also ends if the chain comes back round to it.
    for (QWidget *next = last->nextInFocusChain(); lastRow->isAncestorOf(next); next = next->nextInFocusChain()) {
        last = next;
    }
    // Each step hangs the next widget behind the previous one, giving last row, status line,
    // reveal button, trash button. The status line is included because it can take the focus when
    // a result arrives.
    for (QWidget *next : {static_cast<QWidget *>(m_status), static_cast<QWidget *>(m_reveal),
                          static_cast<QWidget *>(m_moveToTrash)}) {
        QWidget::setTabOrder(last, next);
        last = next;
    }
}

// Matches rows to the selection by leftover id, not by position, so the order of the selected set
// does not matter.
void ApplicationInspectorView::showSelection()
{
    const QSet<QString> &chosen = m_viewModel.selectedLeftoverIDs();
    for (LeftoverRow *row : std::as_const(m_rows)) {
        row->setSelected(chosen.contains(row->leftover().id()));
    }
}

#include "ApplicationInspectorView.moc"
