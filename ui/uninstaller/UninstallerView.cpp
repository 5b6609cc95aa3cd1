/*
 * Builds the uninstaller screen once, a header over a stack of three pages, and then only follows
 * the view model. Input such as typing, a scan or a confirmed removal goes to the view model; when
 * one of readMembers changes, refresh() reads the state again, picks the page and updates the
 * review sheet. The list and the inspector share one icon cache and sit in SplitArea, which places
 * them by the static width functions instead of a layout. The first show queues a scan if none has
 * been done.
 */
#include "ui/uninstaller/UninstallerView.h"

#include "state/AppViewModel.h"
#include "ui/uninstaller/ApplicationIconCache.h"
#include "ui/uninstaller/ApplicationInspectorView.h"
#include "ui/uninstaller/ApplicationListView.h"
#include "ui/kit/PageSwitch.h"
#include "ui/kit/FilledArea.h"
#include "ui/kit/FilterField.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/ScreenHeader.h"
#include "state/FollowMembers.h"
#include "ui/kit/ContentUnavailableView.h"
#include "ui/review/RemovalReviewSheet.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using Member = AppViewModel::Member;

// The state that refresh() reads. If it comes to read another member, add that here too, or the
// screen will not follow its changes.
constexpr std::array readMembers{
    Member::installedApplications, Member::isScanningApplications, Member::hasScannedApplications,
    Member::applicationSearch,     Member::showsUninstallConfirmation,
};

QColor verticalRule(AppTheme theme) { return kitColor(KitColor::separator, theme); }

// The list, a one-pixel rule and the inspector, sized by the width rule
// whatever width the screen gets.
class SplitArea final : public QWidget {
    Q_OBJECT

public:
    SplitArea(QWidget *list, QWidget *inspector) : m_list(list), m_rule(new FilledArea(&verticalRule)), m_inspector(inspector)
    {
        setObjectName(u"applicationSplit"_s);
        for (QWidget *child : {m_list, m_rule, m_inspector}) {
            child->setParent(this);
        }
    }

    QSize sizeHint() const override { return {960, 600}; }
    // Lets the screen become narrower than its two panes would ask for; resizeEvent() deals with
    // the lack of room.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // At a width of 960 the list gets 345 pixels, the rule sits at 345 and the inspector takes
        // 614 from 346, which adds up to 960. At 280 the list keeps its 300 and is cut off at the
        // right edge.
        const int list = UninstallerView::listWidth(width());
        m_list->setGeometry(0, 0, list, height());
        m_rule->setGeometry(list, 0, 1, height());
        const int inspector = UninstallerView::inspectorWidth(width());
        m_inspector->setGeometry(list + 1, 0, inspector, height());
        // Zero width alone would not do: setGeometry() does not go below a widget's minimum size.
        m_inspector->setVisible(inspector > 0);
    }

private:
    QWidget *m_list;
    QWidget *m_rule;
    QWidget *m_inspector;
};

} // namespace

UninstallerView::UninstallerView(AppViewModel &viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_icons(new ApplicationIconCache(viewModel, this)),
      m_review(this, RemovalReviewKind::uninstall, viewModel,
               [this] {
                   // Runs when the removal is confirmed. The removal comes first, then the
                   // inspector is asked to move the focus, with the list handed to it. Both
                   // pointers are still null when this lambda is made; buildSplit() sets them
                   // before it can run.
                   m_viewModel.performUninstall();
                   m_inspector->focusNextResult(m_list);
               },
               [&viewModel] { viewModel.setShowsUninstallConfirmation(false); })
{
    setObjectName(u"uninstallerView"_s);
    QVBoxLayout *stack = screenColumn(this, buildHeader());

    m_content = new QStackedWidget;
    m_progress = buildProgress();
    m_empty = new ContentUnavailableView(QString(), u"app.badge.checkmark"_s, QString());
    m_empty->setObjectName(u"emptyState"_s);
    m_split = buildSplit();
    for (QWidget *page : {m_progress, m_split, static_cast<QWidget *>(m_empty)}) {
        m_content->addWidget(page);
    }
    stack->addWidget(m_content, 1);

    followMembers(m_viewModel, this, readMembers, [this] { refresh(); });
    // Fills the texts and picks the first page now, without waiting for a change. It has to come
    // last, as it uses the search field, the scan button and all the pages.
    refresh();
}

UninstallerView::~UninstallerView() = default;

int UninstallerView::listWidth(int contentWidth)
{
    // The 36 % applies between widths of about 834 and 1055: 800 would give 288 and is raised to
    // 300, 960 gives 345.6 and is rounded down to 345, and 1200 would give 432 and is lowered to
    // 380.
    return int(std::floor(std::min(380.0, std::max(300.0, contentWidth * 0.36))));
}

int UninstallerView::inspectorWidth(int contentWidth)
{
    // The 1 is the rule between the panes. Up to a width of 301 nothing is left for the inspector.
    return std::max(0, contentWidth - listWidth(contentWidth) - 1);
}

QWidget *UninstallerView::buildHeader()
{
    const ScreenHeader header =
        makeScreenHeader(u"App Uninstaller"_s, u"Review an app and its likely support files before moving anything."_s,
                         {QMargins(22, 16, 22, 16)});
    QHBoxLayout *row = header.row;

    m_search = new QLineEdit;
    m_search->setObjectName(u"applicationSearchField"_s);
    makeFilterField(m_search, u"Find an app"_s, false);
    m_search->setFixedWidth(210);
    // Set before connecting, so that copying the state into the field does not write it back.
    m_search->setText(m_viewModel.applicationSearch());
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_viewModel.setApplicationSearch(text); });
    row->addWidget(m_search);

    m_scan = new QPushButton;
    m_scan->setObjectName(u"scanAppsButton"_s);
    styleSymbolButton(m_scan, ButtonStyle::bordered, u"arrow.clockwise"_s, KitColor::primaryText);
    connect(m_scan, &QPushButton::clicked, this, [this] { m_viewModel.scanInstalledApplications(); });
    row->addWidget(m_scan);
    return header.bar;
}

QWidget *UninstallerView::buildProgress()
{
    auto *page = new QWidget;
    page->setObjectName(u"scanProgress"_s);
    auto *column = new QVBoxLayout(page);
    column->setSpacing(10);
    column->addStretch(1);
    auto *spinner = new QProgressBar;
    // Equal limits of 0 make this a busy bar, which shows activity without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(160, 6);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addWidget(makeLabel(u"Finding installed apps\u2026"_s, systemFont(13), KitColor::secondaryText), 0,
                      Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget *UninstallerView::buildSplit()
{
    m_list = new ApplicationListView(m_viewModel, *m_icons);
    m_inspector = new ApplicationInspectorView(m_viewModel, *m_icons);
    return new SplitArea(m_list, m_inspector);
}

RemovalReviewSheet *UninstallerView::reviewSheet() const { return m_review.sheet(); }

UninstallerView::Content UninstallerView::content() const
{
    // Read from the stack itself, so there is no second record of the page to keep in step.
    const QWidget *page = m_content->currentWidget();
    if (page == m_progress) {
        return Content::progress;
    }
    return page == m_split ? Content::split : Content::empty;
}

void UninstallerView::refresh()
{
    const bool scanning = m_viewModel.isScanningApplications();
    const bool scanned = m_viewModel.hasScannedApplications();
    m_scan->setText(scanning ? u"Scanning\u2026"_s : scanned ? u"Rescan"_s : u"Scan Apps"_s);
    m_scan->setEnabled(!scanning);
    // setText() moves the cursor to the end and emits textChanged(). While the user types, the
    // state already holds the same text, so the check leaves the field alone; only a search
    // changed elsewhere is copied in.
    if (m_search->text() != m_viewModel.applicationSearch()) {
        m_search->setText(m_viewModel.applicationSearch());
    }

    // Asks for all installed applications, not the filtered ones, so a search without matches
    // keeps the list page and its empty list. A rescan keeps that page too; the progress page is
    // for a scan with nothing to list yet.
    const bool listed = !m_viewModel.installedApplications().isEmpty();
    if (scanning && !listed) {
        switchPage(m_content, m_progress);
    } else if (listed) {
        switchPage(m_content, m_split);
    } else {
        switchPage(m_content, m_empty);
        if (scanned) {
            m_empty->setContent(u"No third-party apps found"_s, u"app.badge.checkmark"_s,
                                u"Orvelo searched Applications and your personal Applications folder."_s);
        } else {
            m_empty->setContent(u"Scan for installed apps"_s, u"app.badge.checkmark"_s,
                                u"Choose Scan Apps to find applications you can inspect."_s);
        }
    }
    followConfirmation();
}

void UninstallerView::followConfirmation()
{
    // Runs on each refresh, with the flag as it is now. The items are passed as functions, so this
    // call does not itself build the list. When the sheet's other callback clears the flag in the
    // view model, that change leads back here.
    m_review.follow(
        m_viewModel.showsUninstallConfirmation(),
        [this] { return m_viewModel.uninstallRemovalReviewItems(); },
        [] { return QList<RemovalReviewItem>(); });
}

void UninstallerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared) {
        return;
    }
    // Set before the call is queued, so later shows of the same screen do not queue another.
    m_appeared = true;
    // Tied to the screen: gone before the event loop comes round, no scan.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Checked when the queued call runs, not when the screen is shown, so a scan that has
            // finished in between is not repeated.
            if (!m_viewModel.hasScannedApplications()) {
                m_viewModel.scanInstalledApplications();
            }
        },
        Qt::QueuedConnection);
}

void UninstallerView::paintEvent(QPaintEvent *)
{
    // The theme is looked up at each paint, so no stored colour has to be updated when it changes.
    QPainter(this).fillRect(rect(), canvas(appTheme(this)));
}

#include "UninstallerView.moc"
