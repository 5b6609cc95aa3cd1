#include "ui/uninstaller/ApplicationListView.h"

#include "state/AppViewModel.h"
#include "ui/uninstaller/ApplicationIconCache.h"
#include "ui/uninstaller/ApplicationListModel.h"
#include "ui/uninstaller/ApplicationListRow.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitTheme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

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
public:
    ApplicationListDelegate(ApplicationIconCache &icons, QListView *view)
        : QStyledItemDelegate(view), m_icons(icons), m_view(view)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *model = static_cast<const ApplicationListModel *>(index.model());
        const ApplicationListRow row{model->application(index),
                                     index.data(ApplicationListModel::SelectedRole).toBool()};
        row.paint(*painter, option.rect.marginsRemoved(itemGaps(index)), m_view, m_icons,
                  index.flags().testFlag(Qt::ItemIsEnabled));
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const QMargins gaps = itemGaps(index);
        return {m_view->viewport()->width(), gaps.top() + ApplicationListRow::height() + gaps.bottom()};
    }

private:
    ApplicationIconCache &m_icons;
    QListView *m_view;
};

QColor backdrop(AppTheme theme) { return withOpacity(kitColor(KitColor::controlBackground, theme), 0.3); }

} // namespace

ApplicationListView::ApplicationListView(AppViewModel &viewModel, ApplicationIconCache &icons, QWidget *parent)
    : QListView(parent), m_viewModel(viewModel), m_icons(icons), m_model(new ApplicationListModel(viewModel, this))
{
    setObjectName(QStringLiteral("applicationList"));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setResizeMode(QListView::Adjust);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setItemDelegate(new ApplicationListDelegate(icons, this));
    setModel(m_model);

    connect(&m_icons, &ApplicationIconCache::iconRead, viewport(), [this] { viewport()->update(); });
    connect(&m_viewModel, &AppViewModel::changed, this, [this](AppViewModel::Member member) {
        if (member == AppViewModel::Member::applicationSearch) {
            scrollToTop();
        }
    });
}

QRect ApplicationListView::rowRect(const QModelIndex &index) const
{
    return index.isValid() ? visualRect(index).marginsRemoved(itemGaps(index)) : QRect();
}

void ApplicationListView::mousePressEvent(QMouseEvent *event)
{
    // No current item and no selection of rows: only the state object's
    // inspected application.
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressed = event->button() == Qt::LeftButton && rowRect(index).contains(event->position().toPoint())
        ? QPersistentModelIndex(index)
        : QPersistentModelIndex();
    event->accept();
}

void ApplicationListView::mouseDoubleClickEvent(QMouseEvent *event) { mousePressEvent(event); }

void ApplicationListView::mouseMoveEvent(QMouseEvent *event) { event->accept(); }

void ApplicationListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool clicked = event->button() == Qt::LeftButton && index.isValid() && index == m_pressed
        && rowRect(index).contains(event->position().toPoint());
    m_pressed = QPersistentModelIndex();
    event->accept();
    if (!clicked || !index.flags().testFlag(Qt::ItemIsEnabled)) {
        return;
    }
    if (const InstalledApplication *application = m_model->application(index)) {
        m_viewModel.inspectApplication(*application);
    }
}

bool ApplicationListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const InstalledApplication *application = m_model->application(index);
        const QRect lock = ApplicationListRow::lockRect(rowRect(index)).adjusted(-4, -4, 4, 4);
        if (application != nullptr && !application->parentWritable && lock.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), ApplicationListRow::lockHelp(), viewport(), lock);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QListView::viewportEvent(event);
}

void ApplicationListView::paintEvent(QPaintEvent *event)
{
    QPainter(viewport()).fillRect(viewport()->rect(), backdrop(appTheme(this)));
    QListView::paintEvent(event);
}

void ApplicationListView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    scrollToTop();
}
