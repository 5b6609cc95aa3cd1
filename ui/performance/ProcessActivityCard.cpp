/*
 * Builds the process card and decides which processes its list shows. A new capture, a typed
 * search and a changed sort order meet in refilter(), which derives m_filtered from the stored
 * m_processes, picks one of three states to show and gives the model at most rowLimit rows. The
 * processes and busy marks are not read from the view model here but pushed in through
 * showProcesses(). The busy set is held twice, in m_busy for the accessible text and in the
 * delegate for the rows, and both must change together.
 */
#include "ui/performance/ProcessActivityCard.h"

#include "core/Formatting.h"
#include "state/AppViewModel.h"
#include "state/FollowMembers.h"
#include "ui/performance/ProcessRow.h"
#include "ui/performance/RevealListView.h"
#include "ui/kit/AppCardStyle.h"
#include "ui/kit/FilterField.h"
#include "ui/kit/KitAccessibility.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QLabel *emptyText(const QString &text, const QString &name)
{
    QLabel *label = makeLabel(text, systemFont(13.5), KitColor::secondaryText);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(80);
    return label;
}

QLabel *columnTitle(const QString &text, int width, Qt::Alignment alignment)
{
    QLabel *label = makeLabel(text, systemFont(10.5, QFont::DemiBold), KitColor::secondaryText);
    label->setAlignment(alignment | Qt::AlignVCenter);
    // Width 0 leaves the title free to stretch, as PROCESS does; the others are fixed to the width
    // of the column they head.
    if (width > 0) {
        label->setFixedWidth(width);
    }
    return label;
}

} // namespace

ProcessActivityCard::ProcessActivityCard(AppViewModel &viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_delegate(new ProcessRow), m_rows(new ProcessRow::Model(this))
{
    setObjectName(u"processActivity"_s);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(makeLabel(u"Process activity"_s, systemFont(17, QFont::DemiBold)));
    QLabel *subtitle = makeLabel(
        u"Search or sort running processes. A busy label means CPU stayed high for three readings."_s,
        systemFont(13), KitColor::secondaryText);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto *monitor = new QPushButton(u"Open System Monitor"_s);
    monitor->setObjectName(u"activityMonitorButton"_s);
    styleButton(monitor, ButtonStyle::bordered);
    connect(monitor, &QPushButton::clicked, this, [this] { m_viewModel.openActivityMonitor(); });
    header->addWidget(monitor);
    column->addLayout(header);
    // Once in the card: shown without a parent it would open as a window of
    // its own for a moment, and take the activation from the main window.
    monitor->setVisible(m_viewModel.hasSystemMonitor());

    auto *controls = new QHBoxLayout;
    m_search = new QLineEdit;
    m_search->setObjectName(u"processSearch"_s);
    makeFilterField(m_search, u"Search processes"_s, true);
    m_search->setMaximumWidth(260);
    connect(m_search, &QLineEdit::textChanged, this, [this] { refilter(false); });
    controls->addWidget(m_search, 1);
    // The picker with its label, 155 wide together.
    auto *picker = new QWidget;
    picker->setFixedWidth(155);
    auto *pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    QLabel *sortLabel = makeLabel(u"Sort by"_s, systemFont(13));
    pickerRow->addWidget(sortLabel);
    m_sortPicker = new QComboBox;
    kitaccessibility::nameComboBox(m_sortPicker, sortLabel->text());
    sortLabel->setBuddy(m_sortPicker);
    m_sortPicker->setObjectName(u"processSort"_s);
    for (const ProcessSort sort : allCases<ProcessSort>()) {
        m_sortPicker->addItem(rawValue(sort));
    }
    // Connected after the items are in: the first item added becomes the current one, and the slot
    // could then reach refilter() before the labels it writes exist. An index of -1, a box without
    // a selection, is taken as the first sort order.
    connect(m_sortPicker, &QComboBox::currentIndexChanged, this,
            [this](int index) { setProcessSort(allCases<ProcessSort>()[std::size_t(qMax(0, index))]); });
    pickerRow->addWidget(m_sortPicker, 1);
    controls->addWidget(picker);
    controls->addStretch(1);
    m_count = makeLabel(QString(), systemFont(12), KitColor::secondaryText);
    m_count->setObjectName(u"processCount"_s);
    controls->addWidget(m_count);
    column->addLayout(controls);

    m_unavailable = emptyText(u"Process activity is not available in this session."_s, u"processesUnavailable"_s);
    m_noMatch = emptyText(u"No processes match your search."_s, u"noProcessMatch"_s);
    m_table = new QWidget;
    auto *table = new QVBoxLayout(m_table);
    table->setContentsMargins(0, 0, 0, 0);
    table->setSpacing(0);
    auto *titlesRow = new QHBoxLayout;
    // ProcessRow's own spacing and widths place the titles, since the rows are painted rather than
    // laid out; changing one side alone moves the headings off their figures.
    titlesRow->setSpacing(ProcessRow::spacing);
    titlesRow->addWidget(columnTitle(u"PROCESS"_s, 0, Qt::AlignLeft), 1);
    titlesRow->addWidget(columnTitle(u"CPU"_s, ProcessRow::cpuWidth, Qt::AlignRight));
    titlesRow->addWidget(columnTitle(u"MEMORY"_s, ProcessRow::memoryWidth, Qt::AlignRight));
    titlesRow->addSpacing(ProcessRow::actionsWidth);
    table->addLayout(titlesRow);
    table->addSpacing(6);
    m_list = new RevealListView(m_delegate, u"Reveal executable in File Manager"_s);
    m_list->setObjectName(u"processList"_s);
    m_list->setModel(m_rows);
    // At most rowLimit rows: the list lies in its card, which scrolls with the page.
    m_list->setFitsContent(true);
    m_list->setAccessibleName(u"Processes"_s);
    // Row numbers here are those of m_rows, after filtering, sorting and the limit, so they must
    // not be used to index m_processes.
    m_list->setRevealHandler([this](int row) { m_viewModel.revealProcess(m_rows->value(row)); });
    followFolderOpening(m_viewModel, m_list, [list = m_list](bool canOpen) { list->setRevealShown(canOpen); });
    m_list->setRevealPaths([this](const QModelIndex &index) {
        return m_rows->value(index.row()).executablePath.value_or(QString());
    });
    // A refresh lists the processes anew: the focus stays on its process.
    m_list->setRowIdentities([this](const QModelIndex &index) { return m_rows->value(index.row()).processID; });
    // Gives assistive technology the texts that the delegate only paints. m_busy is read when a
    // role is asked for, not when the rows are set, so showProcesses() has to update it before the
    // rows.
    m_rows->setRoles([this](const ResourceProcess &process, int role) -> QVariant {
        switch (role) {
        case Qt::AccessibleTextRole:
            return process.name;
        case Qt::AccessibleDescriptionRole: {
            // The row's figures in the order of its columns.
            QString text = u"PID %1 \u00B7 CPU %2 \u00B7 Memory %3"_s.arg(process.processID)
                               .arg(ProcessRow::cpuText(process.cpuPercent), fileSize(process.memoryBytes));
            if (m_busy.contains(process.processID)) {
                text += u" \u00B7 Busy across 3 readings"_s;
            }
            return text;
        }
        default:
            return {};
        }
    });
    table->addWidget(m_list);
    m_footnote = makeLabel(u"Showing the first 30. Search to find another process."_s, systemFont(12),
                           KitColor::secondaryText);
    m_footnote->setObjectName(u"processFootnote"_s);
    table->addSpacing(8);
    table->addWidget(m_footnote);
    // One of the three shows; the hidden ones take no room.
    for (QWidget *state : {static_cast<QWidget *>(m_unavailable), static_cast<QWidget *>(m_noMatch), m_table}) {
        column->addWidget(state);
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(performanceCard(content, this));
    refilter(true);
}

QString ProcessActivityCard::processSearch() const { return m_search->text(); }

void ProcessActivityCard::setProcessSearch(const QString &search) { m_search->setText(search); }

void ProcessActivityCard::setProcessSort(ProcessSort sort)
{
    constexpr auto sorts = allCases<ProcessSort>();
    const int index = int(std::find(sorts.begin(), sorts.end(), sort) - sorts.begin());
    // Moving the picker emits currentIndexChanged, which calls this method again with the same
    // sort. The inner call finds the index already right, stores the sort and refilters; back here
    // sort equals m_sort, so the list is filtered once, not twice.
    if (m_sortPicker->currentIndex() != index) {
        m_sortPicker->setCurrentIndex(index);
    }
    if (sort != m_sort) {
        m_sort = sort;
        refilter(false);
    }
}

void ProcessActivityCard::showProcesses(const QList<ResourceProcess> &processes, const QSet<qint32> &busy)
{
    m_processes = processes;
    // Compared before m_busy is overwritten; afterwards the two would be equal and a new badge
    // would not force the rows to be laid out again.
    const bool busyChanged = busy != m_busy;
    m_busy = busy;
    // The delegate needs the new marks before refilter() sets the rows, because sizeHint() adds
    // the badge line from them.
    m_delegate->setBusyProcessIDs(busy);
    refilter(busyChanged);
}

void ProcessActivityCard::refilter(bool rowsChanged)
{
    // The leading :: picks the free function; without it the name would find this class's
    // accessor, which takes no arguments.
    m_filtered = ::filteredProcesses(m_processes, m_search->text(), m_sort);
    m_count->setText(u"%1 shown"_s.arg(m_filtered.size()));
    // The states exclude each other: an empty capture shows the unavailable text, a search without
    // a hit the no-match text, and a match the table.
    m_unavailable->setVisible(m_processes.isEmpty());
    m_noMatch->setVisible(!m_processes.isEmpty() && m_filtered.isEmpty());
    m_table->setVisible(!m_filtered.isEmpty());
    // m_filtered keeps the full result, and only the copy for the model is cut. With 45 matches
    // the count reads "45 shown", the list gets 30 and the footnote appears; with exactly 30 it
    // stays hidden.
    QList<ResourceProcess> shown = m_filtered.mid(0, rowLimit);
    // A badge changes a row's height, so new busy marks lay the rows out again.
    if (rowsChanged || shown != m_rows->values()) {
        m_rows->setValues(std::move(shown));
    }
    m_footnote->setVisible(m_filtered.size() > rowLimit);
}
