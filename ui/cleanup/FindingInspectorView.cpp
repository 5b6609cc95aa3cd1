/*
 * Keeps two pages in a stacked layout, a placeholder and a scroll area with the details, and shows
 * one of them. Both are built once, in the constructor, with empty values. After that setFinding()
 * is the way in: it stores a copy of the finding, has showFinding() write it into the existing
 * widgets and turns the page. The buttons act on the stored copy, while the shown...() accessors
 * read the widgets themselves.
 */
#include "ui/cleanup/FindingInspectorView.h"

#include "state/AppViewModel.h"
#include "state/FollowMembers.h"
#include "core/Formatting.h"
#include "ui/kit/PageSwitch.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/TintedFrame.h"
#include "ui/kit/ContentUnavailableView.h"
#include "ui/kit/Divider.h"
#include "ui/cleanup/InspectorMetric.h"
#include "ui/cleanup/RecommendationBadge.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/SelectablePathText.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>

using namespace Qt::StringLiterals;

namespace {

// A caption over its content, 6 apart.
QVBoxLayout *captioned(const QString &caption, QWidget *content)
{
    // The layout has no parent yet. The caller passes it to addLayout(), which also gives the
    // label and the content their parent widget.
    auto *stack = new QVBoxLayout;
    stack->setSpacing(6);
    stack->addWidget(inspectorLabel(caption));
    stack->addWidget(content);
    return stack;
}

QWidget *recoveryNote()
{
    const QFont font = systemFont(12.5);
    auto *note = new QWidget;
    auto *row = new QHBoxLayout(note);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Top alignment keeps the symbol beside the first line when the text wraps.
    row->addWidget(new SymbolView(u"arrow.uturn.backward.circle"_s, 14, KitColor::secondaryText), 0,
                   Qt::AlignTop);
    auto *text =
        makeLabel(u"Removal is recoverable from the system Trash until Trash is emptied."_s, font,
                  KitColor::secondaryText);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return note;
}

} // namespace

FindingInspectorView::FindingInspectorView(AppViewModel &viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_pages(new QStackedLayout(this)),
      m_placeholder(new ContentUnavailableView(
          u"Select an item"_s, u"sidebar.right"_s,
          u"Its exact path, reason, and recovery details will appear here."_s))
{
    m_pages->addWidget(m_placeholder);
    // Fills the widget pointers that start as nullptr, so it has to run before setFinding() or an
    // accessor uses them.
    m_pages->addWidget(buildDetails());
    switchPage(m_pages, m_placeholder);
}

QWidget *FindingInspectorView::buildDetails()
{
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(18);

    // The category here and the recommendation below are only starting values; showFinding()
    // replaces both before the page is turned to.
    m_symbol = new SymbolView(symbol(CleanupCategory::developerCaches), 23, KitColor::blue);
    m_symbol->setTile(48, 12, 0.1);
    m_name = new SelectablePathText(QString());
    m_name->setFont(systemFont(17, QFont::DemiBold));
    m_name->setToolTip(QString());
    m_badge = new RecommendationBadge(FindingRecommendation::review);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(5);
    titles->addWidget(m_name);
    titles->addWidget(m_badge, 0, Qt::AlignLeft);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(m_symbol, 0, Qt::AlignTop);
    header->addLayout(titles, 1);
    stack->addLayout(header);

    m_size = new InspectorMetric(u"Size on disk"_s, QString());
    m_files = new InspectorMetric(u"Contained files"_s, QString());
    m_modified = new InspectorMetric(u"Last modified"_s, QString());
    for (InspectorMetric *metric : {m_size, m_files, m_modified}) {
        stack->addWidget(metric);
    }
    stack->addWidget(new Divider);

    m_reason = makeLabel(QString(), systemFont(13.5));
    m_reason->setWordWrap(true);
    stack->addLayout(captioned(u"Why it was found"_s, m_reason));

    m_path = new SelectablePathText(QString());
    m_path->setFont(monospacedFont(11.5));
    // Its height follows the width it gets; the hint for its narrowest
    // width would make the pane scroll for nothing.
    for (SelectablePathText *text : {m_name, m_path}) {
        // An explicit minimum takes the place of the widget's own minimum size hint in the layout:
        // 80 wide and one line high. The line is measured in the widget's font, so both fonts have
        // to be set before this loop.
        text->setMinimumSize(80, QFontMetrics(text->font()).height());
    }
    auto *pathBox = new TintedFrame(KitColor::quaternaryText, 0.4, 8, 10);
    pathBox->contentLayout()->addWidget(m_path);
    stack->addLayout(captioned(u"Exact path"_s, pathBox));

    stack->addWidget(recoveryNote());

    m_reveal = new QPushButton(u"Reveal in File Manager"_s);
    m_reveal->setObjectName(u"revealFindingButton"_s);
    m_copyPath = new QPushButton(u"Copy Path"_s);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (QPushButton *button : {m_reveal, m_copyPath}) {
        styleButton(button, ButtonStyle::bordered);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    stack->addLayout(buttons);
    // Takes the spare height in a tall pane, so the blocks above stay together at the top.
    stack->addStretch(1);

    // The buttons can be reached through the public accessors even while no finding is set, so
    // both handlers test the optional before using it.
    connect(m_reveal, &QPushButton::clicked, this, [this] {
        if (m_finding) {
            m_viewModel.reveal(*m_finding);
        }
    });
    connect(m_copyPath, &QPushButton::clicked, this, [this] {
        if (m_finding) {
            m_viewModel.copyPath(*m_finding);
        }
    });

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Its controls take the focus; the area itself would be a stop with nothing to show.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The content takes the viewport's width, so long texts wrap. With the horizontal scroll bar
    // off, a wider content would be cut off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(content);
    // The pane's canvas shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    // setWidget() turns this property on for the widget it is given, so it can be cleared only
    // after that call.
    content->setAutoFillBackground(false);
    // The callback uses m_reveal, so the button has to exist by now.
    followFolderOpening(m_viewModel, this, [this](bool canOpen) { m_reveal->setVisible(canOpen); });
    return m_scroll;
}

// A finding equal to the stored one changes nothing. One that differs but has the same id is
// written into the widgets again without moving the scroll position, so the reader keeps their
// place.
void FindingInspectorView::setFinding(const std::optional<CleanupFinding> &finding)
{
    if (finding == m_finding) {
        return;
    }
    // Has to be worked out before m_finding is overwritten, since it compares the two ids. It is
    // also true when the pane comes from the placeholder.
    const bool another = !finding || !m_finding || finding->id != m_finding->id;
    m_finding = finding;
    if (!finding) {
        switchPage(m_pages, m_placeholder);
        return;
    }
    // The widgets are filled before the page is turned, so the previous finding's values don't
    // appear first.
    showFinding(*finding);
    switchPage(m_pages, m_scroll);
    if (another) {
        // Scrolls back to the top, because the old position means nothing for a different finding.
        m_scroll->ensureVisible(0, 0);
    }
}

void FindingInspectorView::showFinding(const CleanupFinding &finding)
{
    m_symbol->setSymbol(symbol(finding.category));
    m_name->setPlainText(finding.displayName);
    m_name->setAccessibleName(finding.displayName);
    m_badge->setRecommendation(finding.recommendation);
    m_size->setValue(fileSize(finding.size));
    m_files->setValue(QLocale().toString(finding.fileCount));
    // With a count of 0 or 1 the line is hidden; 2 is the first count that shows.
    m_files->setVisible(finding.fileCount >= 2);
    m_modified->setValue(finding.modifiedAt ? compactDateTime(*finding.modifiedAt) : QString());
    m_modified->setVisible(finding.modifiedAt.has_value());
    m_reason->setText(finding.reason);
    m_path->setPath(finding.url);
    // The new texts may wrap to a different number of lines, so the layout has to ask both widgets
    // for their size again.
    m_name->updateGeometry();
    m_path->updateGeometry();
}

bool FindingInspectorView::showsPlaceholder() const
{
    return m_pages->currentWidget() == m_placeholder;
}

QList<InspectorMetric *> FindingInspectorView::shownMetrics() const
{
    QList<InspectorMetric *> shown;
    if (showsPlaceholder()) {
        return shown;
    }
    for (InspectorMetric *metric : {m_size, m_files, m_modified}) {
        // isHidden() tells whether the metric itself was hidden. isVisible() would also be false
        // whenever the pane around it is not on screen.
        if (!metric->isHidden()) {
            shown.append(metric);
        }
    }
    return shown;
}

// This and the next two read the widgets, which keep the last finding's texts after a return to
// the placeholder. Ask showsPlaceholder() first.
QString FindingInspectorView::shownName() const { return m_name->toPlainText(); }

QString FindingInspectorView::shownReason() const { return m_reason->text(); }

QString FindingInspectorView::shownPath() const { return m_path->toPlainText(); }

void FindingInspectorView::paintEvent(QPaintEvent *)
{
    // The details page leaves its background unfilled, so this colour is what lies behind it. It
    // is looked up at each paint, not stored.
    QPainter(this).fillRect(rect(), canvas(appTheme(this)));
}
