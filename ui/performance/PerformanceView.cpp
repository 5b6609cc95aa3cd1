/*
 * Builds the Performance screen, keeps it current and runs the dialogs for quitting a process.
 * Changes of the followed view model members schedule one coalesced refresh(), which redraws the
 * header and both sections, whichever is chosen. Showing and hiding the widget starts and stops
 * the refresh loop. In the quit flow setProcessToQuit() opens the question, its finished handler
 * leads to confirmQuit(), and that hands the outcome to setQuitMessage(). Both boxes are released
 * by their finished handlers, so code that closes one itself must disconnect the handler first.
 */
#include "ui/performance/PerformanceView.h"
#include "ui/kit/KitAlert.h"

#include "state/AppViewModel.h"
#include "ui/performance/PerformanceInsightsView.h"
#include "ui/performance/PerformanceRefreshLoop.h"
#include "ui/performance/StartupItemsView.h"
#include "ui/kit/Availability.h"
#include "ui/kit/BusySpinner.h"
#include "ui/kit/VerticalScrollArea.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/ScreenHeader.h"
#include "state/FollowMembers.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;
using Member = AppViewModel::Member;

namespace {

// What the screen reads; each change redraws it once, after the change.
constexpr std::array readMembers{
    Member::performanceSnapshot, Member::memoryHistory,   Member::startupItems,
    Member::performanceIssues,   Member::isRefreshingPerformance, Member::storage,
};

// The standard time style: hours, minutes and seconds, no time zone.
QString standardTime(const Date &date)
{
    // Takes the locale's long time format and strips the zone mark: "h:mm:ss AP t" becomes
    // "h:mm:ss AP ", and trimming drops the space left behind.
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(u't');
    return locale.toString(date.toDateTime().toLocalTime().time(), format.trimmed());
}

// The message comes from data (a process name): never read as rich text.
void setPlainInformativeText(QMessageBox *box, const QString &text)
{
    box->setInformativeText(text);
    // Qt creates this label when the informative text is set, so the lookup has to follow that
    // call. It goes by Qt's internal object name; if no such label is found, the format is left as
    // it was.
    if (auto *label = box->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s)) {
        label->setTextFormat(Qt::PlainText);
    }
}

QScrollArea *sectionScroll(QWidget *section)
{
    // The section keeps its maximum width at the leading edge.
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(section, 1);
    row->addStretch(0);
    QScrollArea *scroll = verticalScrollArea(holder);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return scroll;
}

} // namespace

PerformanceView::PerformanceView(AppViewModel &viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_loop(new PerformanceRefreshLoop(viewModel, this))
{
    setObjectName(u"performanceView"_s);
    QVBoxLayout *stack = screenColumn(this, buildHeader());
    // The picker is built before m_body exists, so building it must not call setSection(), which
    // switches the page there.
    stack->addWidget(buildSectionPicker());

    m_insights = new PerformanceInsightsView(viewModel);
    m_startup = new StartupItemsView(viewModel);
    m_body = new QStackedWidget;
    // The page order is fixed by setSection(): insights must be page 0 and startup page 1.
    m_body->addWidget(sectionScroll(m_insights));
    // The startup list scrolls itself, its header with it.
    auto *startupPage = new QWidget;
    auto *startupColumn = new QVBoxLayout(startupPage);
    startupColumn->setContentsMargins(0, 0, 0, 0);
    startupColumn->addWidget(m_startup);
    m_body->addWidget(startupPage);
    stack->addWidget(m_body, 1);

    followMembers(m_viewModel, this, readMembers, [this] { m_redraw.schedule(); });
    // Fills the screen at once from what the view model already holds; later redraws come through
    // the schedule above.
    refresh();
}

PerformanceView::~PerformanceView()
{
    // Leaving the screen drops a pending question without acting on it.
    for (QMessageBox *box : {m_quitConfirmation.data(), m_quitResult.data()}) {
        if (box != nullptr) {
            // Deletion must not reach the finished handlers, which write members of this view
            // while it is being destroyed.
            box->disconnect(this);
            delete box;
        }
    }
}

QWidget *PerformanceView::buildHeader()
{
    const ScreenHeader header = makeScreenHeader(
        u"Performance"_s, u"Real measurements and safe next steps\u2014no RAM purges or invented health score."_s,
        {QMargins(24, 16, 24, 16), 18, 4});
    QHBoxLayout *row = header.row;

    m_updated = makeLabel(QString(), systemFont(12.5), KitColor::secondaryText);
    m_updated->setObjectName(u"updatedLabel"_s);
    row->addWidget(m_updated);

    m_refresh = new QPushButton(u"Refresh"_s);
    m_refresh->setObjectName(u"refreshButton"_s);
    styleSymbolButton(m_refresh, ButtonStyle::bordered, u"arrow.clockwise"_s, KitColor::primaryText);
    m_refresh->setIconSize(QSize(16, 16));
    addBusySpinner(m_refresh, 16, KitColor::primaryText)->setObjectName(u"refreshSpinner"_s);
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_viewModel.refreshPerformance(); });
    row->addWidget(m_refresh);
    return header.bar;
}

QWidget *PerformanceView::buildSectionPicker()
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 14, 0, 14);
    auto *picker = new QWidget;
    picker->setObjectName(u"sectionPicker"_s);
    picker->setAccessibleName(u"Performance section"_s);
    picker->setMaximumWidth(390);
    auto *segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_sections = new QButtonGroup(this);
    m_sections->setExclusive(true);
    // Ids count up in allCases order, so the index from idClicked leads straight back to the
    // section. setSection() looks the buttons up by the same ids, so that order has to stay
    // insights, then startup.
    int id = 0;
    for (const PerformanceSection section : allCases<PerformanceSection>()) {
        auto *segment = new QPushButton(rawValue(section));
        segment->setObjectName(u"section."_s + rawValue(section));
        segment->setCheckable(true);
        // Announced as one choice of two (a radio button), not a toggle.
        segment->setAutoExclusive(true);
        segment->setChecked(section == m_section);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_sections->addButton(segment, id++);
        segments->addWidget(segment);
    }
    connect(m_sections, &QButtonGroup::idClicked, this,
            [this](int index) { setSection(allCases<PerformanceSection>()[std::size_t(index)]); });
    styleSegments();
    row->addStretch(1);
    row->addWidget(picker, 4);
    row->addStretch(1);
    return holder;
}

void PerformanceView::setSection(PerformanceSection section)
{
    m_section = section;
    const int index = section == PerformanceSection::startup ? 1 : 0;
    // setChecked() does not emit idClicked, so a call from code moves the picker without coming
    // back here. After a click the button is already checked and this changes nothing.
    m_sections->button(index)->setChecked(true);
    m_body->setCurrentIndex(index);
    styleSegments();
}

void PerformanceView::styleSegments()
{
    // A sunken Fusion button alone hardly tells the chosen segment in the
    // dark palette: its label is set in semibold too.
    for (QAbstractButton *segment : m_sections->buttons()) {
        styleButton(static_cast<QPushButton *>(segment), ButtonStyle::bordered);
        // Read back after styling, so only the weight differs from the font the segment has by
        // then.
        QFont font = segment->font();
        font.setWeight(segment->isChecked() ? QFont::DemiBold : QFont::Normal);
        segment->setFont(font);
    }
}

void PerformanceView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A repeated show event, such as when a minimised window is restored, changes nothing, because
    // start() returns at once while the loop runs.
    m_loop->start();
}

void PerformanceView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Only a real hide: a minimised window keeps the screen shown.
    if (!isVisible()) {
        m_loop->stop();
    }
}

void PerformanceView::refresh()
{
    refreshHeader();
    m_insights->refresh();
    m_startup->refresh();
}

void PerformanceView::refreshHeader()
{
    const Date capturedAt = m_viewModel.performanceSnapshot().capturedAt;
    const bool hasReading = capturedAt != Date::distantPast();
    m_updated->setVisible(hasReading);
    if (hasReading) {
        m_updated->setText(u"Updated %1"_s.arg(standardTime(capturedAt)));
    }
    const bool refreshing = m_viewModel.isRefreshingPerformance();
    // Unavailable for the moment a refresh runs, every 10 seconds: a user
    // who left the focus on it finds it there.
    setAvailable(m_refresh, !refreshing);
    showBusy(m_refresh, u"Refresh"_s, refreshing);
}

void PerformanceView::setProcessToQuit(std::optional<ResourceProcess> process)
{
    m_processToQuit = std::move(process);
    if (!m_processToQuit) {
        if (m_quitConfirmation) {
            // close() would emit finished, and the handler would treat the closing as an answer.
            // With the connection cut, the box is closed and deleted here instead.
            m_quitConfirmation->disconnect(this);
            m_quitConfirmation->close();
            m_quitConfirmation->deleteLater();
        }
        return;
    }
    if (m_quitConfirmation) {
        return;
    }
    QMessageBox *box = makeAlert(
        this, {u"Quit %1?"_s.arg(m_processToQuit ? m_processToQuit->name : u"this app"_s),
               u"Save any open work first. The app may ask you to confirm before it closes."_s});
    // The finished handler still reads clickedButton() from the box, so the box must outlive its
    // closing; deleteLater() there frees it.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setObjectName(u"quitConfirmation"_s);
    QPushButton *quit = box->addButton(u"Quit Normally"_s, QMessageBox::AcceptRole);
    QPushButton *cancel = box->addButton(u"Cancel"_s, QMessageBox::RejectRole);
    box->setDefaultButton(quit);
    box->setEscapeButton(cancel);
    // The pointer is cleared before confirmQuit() runs, so the setProcessToQuit(std::nullopt) at
    // its end finds no box to close and only clears the process. Leaving by Cancel or Escape drops
    // the process without a request.
    connect(box, &QMessageBox::finished, this, [this, box, quit] {
        const bool confirmed = box->clickedButton() == quit;
        m_quitConfirmation = nullptr;
        box->deleteLater();
        if (confirmed) {
            confirmQuit();
        } else {
            m_processToQuit.reset();
        }
    });
    m_quitConfirmation = box;
    // open() returns at once, so the answer arrives only through the finished handler.
    box->open();
}

void PerformanceView::confirmQuit()
{
    if (!m_processToQuit) {
        return;
    }
    // A copy, so the request and the message name the same process even if m_processToQuit changes
    // during the call.
    const ResourceProcess process = *m_processToQuit;
    const bool sent = m_viewModel.quitProcessNormally(process);
    setQuitMessage(sent ? u"Quit request sent to "_s + process.name + u". It may take a moment to close."_s
                        : u"Could not quit "_s + process.name
                              + u". It may have changed or stopped; check a system monitor."_s);
    setProcessToQuit(std::nullopt);
}

void PerformanceView::setQuitMessage(std::optional<QString> message)
{
    m_quitMessage = std::move(message);
    if (!m_quitMessage) {
        if (m_quitResult) {
            m_quitResult->disconnect(this);
            m_quitResult->close();
            m_quitResult->deleteLater();
        }
        return;
    }
    // An alert still open takes the new text in place, so a second result does not stack another
    // box on it.
    if (m_quitResult) {
        setPlainInformativeText(m_quitResult, *m_quitMessage);
        return;
    }
    QMessageBox *box = makeAlert(this, {u"Process action"_s, *m_quitMessage, false});
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setObjectName(u"quitResult"_s);
    QPushButton *ok = box->addButton(u"OK"_s, QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    // Dismissing the alert also clears m_quitMessage, so quitMessage() is empty again once the
    // user has closed it.
    connect(box, &QMessageBox::finished, this, [this, box] {
        m_quitResult = nullptr;
        box->deleteLater();
        m_quitMessage.reset();
    });
    m_quitResult = box;
    box->open();
}
