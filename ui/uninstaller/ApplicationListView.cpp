/*
 * Shows the application model's rows through a delegate and tells the base class about them: what
 * a click at a position does, what help it shows, where the focus frame lies. The gaps belong to
 * the items, so sizeHint(), the delegate's painting and rowRect() all take them from itemGaps(); a
 * different figure in one of them would part the drawn row from the clickable one. An activated
 * row goes to the view model, and whether it is the inspected one comes back through the model's
 * role.
 */
#include "ui/uninstaller/ApplicationListView.h"

#include "state/AppViewModel.h"
#include "ui/uninstaller/ApplicationIconCache.h"
#include "ui/uninstaller/ApplicationListModel.h"
#include "ui/uninstaller/ApplicationListRow.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitTheme.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// The list's own items hold the inset before the first row and after the
// last one and the spacing between rows, so all of it scrolls together.
QMargins itemGaps(const QModelIndex &index)
{
    const bool last = index.row() == index.model()->rowCount() - 1;
    return {ApplicationListView::inset, index.row() == 0 ? ApplicationListView::inset : ApplicationListView::rowSpacing,
            ApplicationListView::inset, last ? ApplicationListView::inset : 0};
}

class ApplicationListDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    ApplicationListDelegate(ApplicationIconCache &icons, QListView *view)
        : QStyledItemDelegate(view), m_icons(icons), m_view(view)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cast is unchecked: the view must hold the ApplicationListModel itself, not a proxy
        // over it.
        const auto *model = static_cast<const ApplicationListModel *>(index.model());
        const ApplicationListRow row{model->application(index),
                                     index.data(ApplicationListModel::SelectedRole).toBool()};
        row.paint(*painter, option.rect.marginsRemoved(itemGaps(index)), m_view, m_icons,
                  index.flags().testFlag(Qt::ItemIsEnabled));
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // With rows 48 pixels high, a list of three has items of 60, 52 and 64 pixels. A sole row
        // is both first and last, so it gets 12 above and 12 below.
        const QMargins gaps = itemGaps(index);
        return {0, gaps.top() + ApplicationListRow::height() + gaps.bottom()};
    }

private:
    ApplicationIconCache &m_icons;
    QListView *m_view;
};

QColor backdrop(AppTheme theme) { return withOpacity(kitColor(KitColor::controlBackground, theme), 0.3); }

} // namespace

ApplicationListView::ApplicationListView(AppViewModel &viewModel, ApplicationIconCache &icons, QWidget *parent)
    : PaintedListView(parent), m_viewModel(viewModel), m_icons(icons), m_model(new ApplicationListModel(viewModel, this))
{
    setObjectName(QStringLiteral("applicationList"));
    setAccessibleName(QStringLiteral("Applications"));
    setItemDelegate(new ApplicationListDelegate(icons, this));
    setModel(m_model);

    // The viewport is the receiver, so the connection ends with it. All of it is repainted,
    // whichever row the icon belongs to.
    connect(&m_icons, &ApplicationIconCache::iconRead, viewport(), [this] { viewport()->update(); });
    connect(&m_viewModel, &AppViewModel::changed, this, [this](AppViewModel::Member member) {
        if (member == AppViewModel::Member::applicationSearch) {
            scrollToTop();
        }
    });
}

QRect ApplicationListView::rowRect(const QModelIndex &index) const
{
    // An invalid index has no model for itemGaps() to ask, so it is answered with an empty
    // rectangle, which contains no point.
    return index.isValid() ? visualRect(index).marginsRemoved(itemGaps(index)) : QRect();
}

RowAction ApplicationListView::actionAt(const QModelIndex &index, const QPoint &position) const
{
    // A click on a row inspects its application; the gaps around rows do nothing.
    return rowRect(index).contains(position) ? RowAction::activate : RowAction::none;
}

void ApplicationListView::activateRow(const QModelIndex &index)
{
    // Not while an analysis runs: the model disables the rows then.
    if (!index.flags().testFlag(Qt::ItemIsEnabled)) {
        return;
    }
    if (const InstalledApplication *application = m_model->application(index)) {
        m_viewModel.inspectApplication(*application);
    }
}

PaintedListView::RowHelp ApplicationListView::helpAt(const QModelIndex &index, const QPoint &position) const
{
    const InstalledApplication *application = m_model->application(index);
    // Four pixels more on each side make the 10 pixel lock an 18 by 18 hover target; the same area
    // goes back with the text.
    const QRect lock = ApplicationListRow::lockRect(rowRect(index)).adjusted(-4, -4, 4, 4);
    if (application != nullptr && !application->parentWritable && lock.contains(position)) {
        return {ApplicationListModel::lockHelp(), lock};
    }
    return {};
}

void ApplicationListView::paintEvent(QPaintEvent *event)
{
    // The temporary painter ends with this statement, before the base class paints: a widget can
    // have only one active painter at a time.
    QPainter(viewport()).fillRect(viewport()->rect(), backdrop(appTheme(this)));
    PaintedListView::paintEvent(event);
}

void ApplicationListView::showEvent(QShowEvent *event)
{
    PaintedListView::showEvent(event);
    scrollToTop();
}

QList<RowAction> ApplicationListView::rowActions(const QModelIndex &index) const
{
    // A disabled row offers no action, in step with the check in activateRow().
    return index.flags().testFlag(Qt::ItemIsEnabled) && m_model->application(index) != nullptr
        ? QList<RowAction>{RowAction::activate}
        : QList<RowAction>{};
}

bool ApplicationListView::isRowSelected(const QModelIndex &index) const
{
    // The inspected application decides this, not the view's own selection model.
    return index.data(ApplicationListModel::SelectedRole).toBool();
}

QRect ApplicationListView::focusRect(const QModelIndex &index) const { return rowRect(index); }

// The same radius as cornerRadius in ApplicationListRow.cpp; change both together, or the focus
// frame leaves the highlight's corners.
qreal ApplicationListView::focusRadius(const QModelIndex &) const { return 10; }

#include "ApplicationListView.moc"
