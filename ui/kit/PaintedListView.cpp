#include "ui/kit/PaintedListView.h"

#include "ui/kit/FocusRing.h"
#include "ui/kit/KitAccessibility.h"
#include "ui/kit/RowHighlight.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>
#include <QTextDocument>
#include <QWheelEvent>

namespace {

// On a list's header host: the list.
constexpr char headerListProperty[] = "orveloHeaderList";

} // namespace

PaintedListView::PaintedListView(QWidget *parent) : QListView(parent)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The rows are reached with the keyboard as with the mouse.
    setFocusPolicy(Qt::StrongFocus);
    kitaccessibility::install();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The wheel moves the page as a scroll area does, not a row at a time:
    // rows may be tall.
    verticalScrollBar()->setSingleStep(20);
    setAutoScroll(false);
    // The rows lie on the page beneath.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

PaintedListView::~PaintedListView()
{
    // The host lies in the parent, which may outlive the list.
    delete m_host;
}

void PaintedListView::setHeader(QWidget *header, int gap)
{
    if (m_header != header) {
        delete m_header;
        m_header = header;
    }
    m_headerGap = gap;
    if (header != nullptr) {
        if (m_host == nullptr) {
            m_host = new QWidget(hostParent());
            m_host->setObjectName(QStringLiteral("listHeaderHost"));
            m_host->setProperty(headerListProperty, QVariant::fromValue(static_cast<QObject *>(this)));
            m_host->setAutoFillBackground(false);
            m_host->hide();
            m_host->installEventFilter(this);
        }
        header->setParent(m_host);
        header->installEventFilter(this);
        header->show();
        m_host->raise();
        orderHeaderTabs();
    }
    if (!remeasureHeader()) {
        updateGeometries();
    }
}

PaintedListView *PaintedListView::headerListOf(const QWidget *part)
{
    for (const QWidget *up = part; up != nullptr; up = up->parentWidget()) {
        if (auto *list = qobject_cast<PaintedListView *>(up->property(headerListProperty).value<QObject *>())) {
            return list->m_header != nullptr && list->m_header->isAncestorOf(part) ? list : nullptr;
        }
    }
    return nullptr;
}

void PaintedListView::showHeaderPart(QWidget *part)
{
    PaintedListView *list = headerListOf(part);
    if (list == nullptr || !list->isVisible()) {
        return;
    }
    list->remeasureHeader();
    QScrollBar *bar = list->verticalScrollBar();
    // A hidden header's layout may be stale: its bottom edge comes into view
    // first, which shows the header and lays it out, then the part itself.
    if (list->m_host->isHidden()) {
        bar->setValue(qMin(bar->value(), list->m_margins.top() + list->m_headerHeight - 1));
        list->placeHeader();
    }
    // The whole piece of the header that holds it (a banner around a line),
    // and the ring the focus draws around it.
    QWidget *piece = part;
    while (piece->parentWidget() != list->m_header) {
        piece = piece->parentWidget();
    }
    const int top = list->m_margins.top() + piece->y() - focusring::margin;
    const int bottom = top + piece->height() + 2 * focusring::margin;
    const int shown = list->viewport()->height();
    int value = bar->value();
    if (bottom > value + shown) {
        value = bottom - shown;
    }
    bar->setValue(qMin(value, top));
    list->placeHeader();
}

void PaintedListView::scheduleHeaderTabs()
{
    if (!m_headerTabsPending) {
        m_headerTabsPending = true;
        QMetaObject::invokeMethod(this, [this] { orderHeaderTabs(); }, Qt::QueuedConnection);
    }
}

void PaintedListView::orderHeaderTabs()
{
    m_headerTabsPending = false;
    if (m_header == nullptr || focusPolicy() == Qt::NoFocus) {
        return;
    }
    // The header's controls, in their own order, come just before the rows
    // they sit above, wherever the header's host was created.
    QList<QWidget *> controls;
    for (QWidget *w = m_header->nextInFocusChain(); w != m_header; w = w->nextInFocusChain()) {
        if (m_header->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) != 0) {
            controls.append(w);
        }
    }
    if (controls.isEmpty()) {
        return;
    }
    QWidget *before = previousInFocusChain();
    while (before != this
           && (isAncestorOf(before) || m_header->isAncestorOf(before) || before == m_header || before == m_host)) {
        before = before->previousInFocusChain();
    }
    if (before == this) {
        return;
    }
    for (QWidget *control : std::as_const(controls)) {
        QWidget::setTabOrder(before, control);
        before = control;
    }
    QWidget::setTabOrder(before, this);
}

void PaintedListView::setContentMargins(const QMargins &margins)
{
    m_margins = margins;
    updateViewportMargins(width());
    updateGeometries();
    viewport()->update();
}

void PaintedListView::setMaximumContentWidth(int width)
{
    m_maximumContentWidth = width;
    updateViewportMargins(this->width());
}

void PaintedListView::setFitsContent(bool fits)
{
    m_fitsContent = fits;
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, fits ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    updateGeometries();
}

void PaintedListView::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = this->model()) {
        disconnect(old, &QAbstractItemModel::modelAboutToBeReset, this, nullptr);
        disconnect(old, &QAbstractItemModel::modelReset, this, nullptr);
    }
    QListView::setModel(model);
    if (model != nullptr) {
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { keepCurrentRow(); });
        // After the selection model's own reset, which forgets the current row.
        connect(model, &QAbstractItemModel::modelReset, this, [this] { restoreCurrentRow(); });
    }
}

void PaintedListView::setRowNotice(const QModelIndex &index, const QString &notice)
{
    m_noticeRow = index;
    m_notice = notice;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(this);
    QAccessibleInterface *row = list != nullptr && index.isValid() ? list->child(index.row()) : nullptr;
    if (row != nullptr) {
        QAccessibleEvent changed(row, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

QString PaintedListView::rowNotice(const QModelIndex &index) const
{
    return index.isValid() && index == m_noticeRow ? m_notice : QString();
}

void PaintedListView::keepCurrentRow()
{
    const QModelIndex current = currentIndex();
    m_keptRow.reset();
    // Only the focus needs a current row: it shows the ring and is where
    // the keys and a reader are.
    if (hasFocus() && current.isValid()) {
        m_keptRow = KeptRow{rowIdentity(current), current.row()};
    }
}

void PaintedListView::restoreCurrentRow()
{
    const std::optional<KeptRow> kept = std::exchange(m_keptRow, std::nullopt);
    const int rows = model() != nullptr ? model()->rowCount(rootIndex()) : 0;
    if (!kept || rows == 0 || currentIndex().isValid()) {
        return;
    }
    const auto rowAt = [&](int row) { return model()->index(row, modelColumn(), rootIndex()); };
    if (kept->identity.isValid()) {
        for (int row = 0; row < rows; ++row) {
            if (rowIdentity(rowAt(row)) == kept->identity) {
                // The same row as before: nothing new to show or announce.
                setCurrentRowQuietly(rowAt(row));
                return;
            }
        }
    }
    // The row went away: the focus goes on from the nearest one.
    for (int distance = 0; kept->row - distance >= 0 || kept->row + distance < rows; ++distance) {
        for (const int row : {kept->row + distance, kept->row - distance}) {
            if (row >= 0 && row < rows && rowAt(row).flags().testFlag(Qt::ItemIsEnabled)) {
                setCurrentIndex(rowAt(row));
                return;
            }
        }
    }
}

QVariant PaintedListView::rowIdentity(const QModelIndex &) const { return {}; }

void PaintedListView::setCurrentRowQuietly(const QModelIndex &index)
{
    const QSignalBlocker quiet(selectionModel());
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    viewport()->update();
}

void PaintedListView::reset()
{
    QListView::reset();
    // New rows on screen show in this frame, with the right scroll range;
    // a bounded list's page sees its height when it sees its rows.
    if (m_fitsContent || isVisible()) {
        doItemsLayout();
    }
}

int PaintedListView::rowsTop() const
{
    return m_margins.top() + (m_header != nullptr ? m_headerHeight + m_headerGap : 0);
}

int PaintedListView::rowsHeight() const
{
    // A layout that is still to come would change the answer.
    const_cast<PaintedListView *>(this)->executeDelayedItemsLayout();
    return model() != nullptr && model()->rowCount(rootIndex()) > 0 ? contentsSize().height() : 0;
}

void PaintedListView::perform(RowAction action, const QModelIndex &index)
{
    if (!index.isValid()) {
        return;
    }
    switch (action) {
    case RowAction::toggle:
        toggleRow(index);
        break;
    case RowAction::activate:
        activateRow(index);
        break;
    case RowAction::reveal:
        if (m_revealShown) {
            revealRow(index);
        }
        break;
    case RowAction::disclose:
        discloseRow(index);
        break;
    case RowAction::none:
        break;
    }
}

bool PaintedListView::isPressed(const QModelIndex &index, RowAction action) const
{
    return index.isValid() && m_click.pressedIndex() == index && m_click.pressedPart() == int(action);
}

QList<RowAction> PaintedListView::rowActions(const QModelIndex &index) const
{
    const Qt::ItemFlags flags = index.flags();
    if (flags.testFlag(Qt::ItemIsUserCheckable) && flags.testFlag(Qt::ItemIsEnabled)) {
        return {RowAction::toggle};
    }
    return {};
}

QString PaintedListView::revealPath(const QModelIndex &) const { return {}; }

bool PaintedListView::isDisclosed(const QModelIndex &) const { return false; }

bool PaintedListView::isRowSelected(const QModelIndex &index) const
{
    return selectionModel() != nullptr && selectionModel()->isSelected(index);
}

QAccessible::Role PaintedListView::rowRole(const QModelIndex &) const { return QAccessible::ListItem; }

QString PaintedListView::revealLabel(const QString &path)
{
    return QStringLiteral("Reveal ") + path + QStringLiteral(" in the file manager");
}

void PaintedListView::setRevealShown(bool shown)
{
    if (m_revealShown == shown) {
        return;
    }
    m_revealShown = shown;
    viewport()->update();
}

bool PaintedListView::showsReveal(const QWidget *list)
{
    const auto *painted = qobject_cast<const PaintedListView *>(list);
    return painted == nullptr || painted->revealShown();
}

QRect PaintedListView::focusRect(const QModelIndex &index) const { return visualRect(index); }

qreal PaintedListView::focusRadius(const QModelIndex &) const { return 8; }

void PaintedListView::keyPressEvent(QKeyEvent *event)
{
    if (!m_showsFocus) {
        m_showsFocus = true;
        viewport()->update();
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const bool rowKey = modifiers == Qt::NoModifier
        && (key == Qt::Key_Space || key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter
            || key == Qt::Key_Menu || key == Qt::Key_Right || key == Qt::Key_Left);
    if (!rowKey) {
        if (!currentIndex().isValid()) {
            ensureCurrentRow();
            if (currentIndex().isValid() && (key == Qt::Key_Down || key == Qt::Key_Up)) {
                event->accept();
                return;
            }
        }
        QListView::keyPressEvent(event);
        return;
    }
    const QModelIndex current = currentIndex();
    const QList<RowAction> actions = current.isValid() ? rowActions(current) : QList<RowAction>();
    const auto first = [&](std::initializer_list<RowAction> wanted) {
        for (const RowAction action : wanted) {
            if (actions.contains(action)) {
                return action;
            }
        }
        return RowAction::none;
    };
    RowAction action = RowAction::none;
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Select:
        action = first({RowAction::toggle, RowAction::disclose, RowAction::activate});
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        action = first({RowAction::reveal, RowAction::disclose, RowAction::activate});
        break;
    case Qt::Key_Menu:
        action = first({RowAction::reveal});
        break;
    case Qt::Key_Right:
    case Qt::Key_Left:
        // Opens with Right, closes with Left; otherwise the keys do nothing
        // in a list of one column.
        if (actions.contains(RowAction::disclose) && isDisclosed(current) == (key == Qt::Key_Left)) {
            action = RowAction::disclose;
        }
        event->accept();
        break;
    default:
        break;
    }
    if (action == RowAction::none) {
        if (key != Qt::Key_Right && key != Qt::Key_Left) {
            // Enter left to the dialog's default button, Space to nothing.
            event->ignore();
        }
        return;
    }
    event->accept();
    // The row may go away with what it does (a model reset).
    const QPersistentModelIndex row(current);
    perform(action, current);
    if (row.isValid()) {
        setCurrentIndex(row);
    }
}

void PaintedListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // A click shows where it landed by itself; the ring is for the keyboard.
    m_showsFocus = event->reason() != Qt::MouseFocusReason;
    if (m_showsFocus) {
        ensureCurrentRow();
    }
    viewport()->update();
}

void PaintedListView::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
}

void PaintedListView::ensureCurrentRow()
{
    if (currentIndex().isValid() || model() == nullptr) {
        return;
    }
    for (int row = 0; row < model()->rowCount(rootIndex()); ++row) {
        const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
        if (index.flags().testFlag(Qt::ItemIsEnabled)) {
            setCurrentIndex(index);
            return;
        }
    }
}

void PaintedListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (current != m_noticeRow) {
        m_noticeRow = QPersistentModelIndex();
    }
    if (hasFocus()) {
        QListView::currentChanged(current, previous);
    } else {
        // The list view announces its new current row as focused, also
        // when the list is not: a reader would read out the sidebar's row
        // of a page chosen by a button of the page before.
        QAbstractItemView::currentChanged(current, previous);
    }
    if (current.isValid() && hasFocus()) {
        showCurrentRow();
    }
    viewport()->update();
}

void PaintedListView::showCurrentRow()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return;
    }
    if (!m_fitsContent) {
        scrollTo(current);
        return;
    }
    // A list that fits its content scrolls with its page.
    for (QWidget *up = parentWidget(); up != nullptr; up = up->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(up);
        if (area != nullptr && area->widget() != nullptr && area->widget()->isAncestorOf(this)) {
            const QRect row = focusRect(current);
            const QPoint centre = viewport()->mapTo(area->widget(), row.center());
            area->ensureVisible(centre.x(), centre.y(), 0, row.height() / 2 + 8);
            return;
        }
    }
}

void PaintedListView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !m_showsFocus || !current.isValid()) {
        return;
    }
    const QRect ring = focusRect(current);
    if (ring.isEmpty() || !ring.intersects(event->rect())) {
        return;
    }
    QPainter painter(viewport());
    rowhighlight::paintFocus(painter, ring, focusRadius(current), this);
}

RowAction PaintedListView::actionAt(const QModelIndex &, const QPoint &) const { return RowAction::none; }

void PaintedListView::toggleRow(const QModelIndex &index)
{
    if (!index.flags().testFlag(Qt::ItemIsUserCheckable)) {
        return;
    }
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    model()->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void PaintedListView::activateRow(const QModelIndex &) {}

void PaintedListView::revealRow(const QModelIndex &) {}

void PaintedListView::discloseRow(const QModelIndex &) {}

PaintedListView::RowHelp PaintedListView::helpAt(const QModelIndex &index, const QPoint &) const
{
    return {index.data(Qt::ToolTipRole).toString(), visualRect(index)};
}

Qt::CursorShape PaintedListView::cursorFor(RowAction) const { return Qt::ArrowCursor; }

int PaintedListView::verticalOffset() const
{
    // The rows begin below the header: the content scrolled by the bar is
    // the header and the rows together.
    return verticalScrollBar()->value() - rowsTop();
}

void PaintedListView::updateGeometries()
{
    // Not the list view's own: its range leaves out the header and the
    // margins, and it lays out the scroll bars for that range at once, which
    // the range below would undo, over and over.
    QAbstractItemView::updateGeometries();
    horizontalScrollBar()->setRange(0, 0);
    QScrollBar *bar = verticalScrollBar();
    const bool hasRows = model() != nullptr && model()->rowCount(rootIndex()) > 0;
    const int extent = rowsTop() + (hasRows ? contentsSize().height() : 0) + m_margins.bottom();
    if (m_fitsContent) {
        bar->setRange(0, 0);
        const int frame = 2 * frameWidth();
        const int height = int(qMin<qint64>(qint64(extent) + frame, QWIDGETSIZE_MAX));
        if (height != this->height() || minimumHeight() != height) {
            setFixedHeight(height);
        }
    } else {
        bar->setPageStep(viewport()->height());
        bar->setRange(0, qMax(0, extent - viewport()->height()));
        // The scroll area shows or hides the bar for a new range only on its
        // next turn of the event loop; lay it out now, and the viewport with it.
        const bool wanted = bar->maximum() > bar->minimum();
        if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && bar->isVisibleTo(this) != wanted
            && !m_layingOutBars) {
            m_layingOutBars = true;
            setViewportMargins(viewportMargins());
            m_layingOutBars = false;
        }
    }
    placeHeader();
}

void PaintedListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    placeHeader();
}

bool PaintedListView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        updateViewportMargins(static_cast<QResizeEvent *>(event)->size().width());
        break;
    case QEvent::ParentChange:
        if (m_host != nullptr) {
            m_host->setParent(hostParent());
            m_host->raise();
            scheduleHeaderTabs();
        }
        break;
    default:
        break;
    }
    const bool handled = QListView::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::ParentChange:
        placeHeader();
        break;
    default:
        break;
    }
    return handled;
}

bool PaintedListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const RowHelp shown = index.isValid() ? helpAt(index, help->pos()) : RowHelp{};
        if (shown.text.isEmpty()) {
            QToolTip::hideText();
        } else {
            // Paths and names are data: shown as they are, never as markup.
            // Plain text keeps a path on one line; only a text that would
            // read as markup is escaped (and may wrap).
            const QString tip = Qt::mightBeRichText(shown.text)
                ? Qt::convertFromPlainText(shown.text, Qt::WhiteSpaceNoWrap)
                : shown.text;
            QToolTip::showText(help->globalPos(), tip, viewport(), shown.area);
        }
        return true;
    }
    return QListView::viewportEvent(event);
}

void PaintedListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // The header wraps to the new width, and shows more or less of itself.
    remeasureHeader();
    placeHeader();
}

bool PaintedListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Wheel) {
        // The header is part of the scrolled content: the wheel over it
        // scrolls the list.
        QCoreApplication::sendEvent(verticalScrollBar(), event);
        return true;
    }
    if ((watched == m_header || watched == m_host) && event->type() == QEvent::LayoutRequest) {
        scheduleHeaderLayout();
        // New controls in the header take their place in the tab order.
        scheduleHeaderTabs();
    }
    return QListView::eventFilter(watched, event);
}

void PaintedListView::scheduleHeaderLayout()
{
    if (m_headerLayoutPending) {
        return;
    }
    m_headerLayoutPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_headerLayoutPending = false;
            remeasureHeader();
            placeHeader();
        },
        Qt::QueuedConnection);
}

int PaintedListView::headerHeight() const
{
    if (m_header == nullptr) {
        return 0;
    }
    const int width = viewport()->width();
    const int height = m_header->hasHeightForWidth() ? m_header->heightForWidth(width)
                                                      : m_header->sizeHint().height();
    return qMax(0, height);
}

bool PaintedListView::remeasureHeader()
{
    const int height = headerHeight();
    if (height == m_headerHeight) {
        return false;
    }
    m_headerHeight = height;
    updateGeometries();
    viewport()->update();
    return true;
}

void PaintedListView::placeHeader()
{
    if (m_host == nullptr) {
        return;
    }
    QWidget *page = m_host->parentWidget();
    const int width = viewport()->width();
    const int top = m_margins.top() - verticalScrollBar()->value();
    const int shown = qBound(0, top + m_headerHeight, viewport()->height());
    const bool inside = page == this;
    const bool visible = m_header != nullptr && (inside || isVisibleTo(page)) && shown > 0 && width > 0;
    if (visible) {
        const QPoint origin = inside ? viewport()->pos() : pos() + viewport()->pos();
        m_host->setGeometry(origin.x(), origin.y(), width, shown);
        m_header->setGeometry(0, top, width, m_headerHeight);
        // What changed while it was out of sight shows with it (placed again
        // by the new geometry).
        if (m_host->isHidden() && remeasureHeader()) {
            return;
        }
    }
    m_host->setVisible(visible);
}

void PaintedListView::updateViewportMargins(int width)
{
    int right = m_margins.right();
    if (m_maximumContentWidth < QWIDGETSIZE_MAX) {
        const int bar = verticalScrollBar()->isVisibleTo(this) ? verticalScrollBar()->sizeHint().width() : 0;
        const int room = width - 2 * frameWidth() - bar - m_margins.left() - m_margins.right();
        right += qMax(0, room - m_maximumContentWidth);
    }
    const QMargins margins(m_margins.left(), 0, right, 0);
    if (viewportMargins() != margins) {
        setViewportMargins(margins);
    }
}

QWidget *PaintedListView::hostParent()
{
    // A list that is a window of its own keeps its header inside itself.
    return parentWidget() != nullptr ? parentWidget() : this;
}

std::pair<QModelIndex, RowAction> PaintedListView::hitAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    return {index, index.isValid() ? actionAt(index, position) : RowAction::none};
}

void PaintedListView::mousePressEvent(QMouseEvent *event)
{
    if (m_showsFocus) {
        m_showsFocus = false;
        viewport()->update();
    }
    const auto [index, action] = hitAt(event->position().toPoint());
    m_click.press(event, index, int(action));
    if (action != RowAction::none) {
        viewport()->update(visualRect(index));
    }
}

void PaintedListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex pressed = m_click.pressedIndex();
    const auto [index, action] = hitAt(event->position().toPoint());
    const bool clicked = m_click.release(event, index, int(action));
    if (pressed.isValid()) {
        viewport()->update(visualRect(pressed));
    }
    if (clicked) {
        // Keys go on from the row clicked.
        if (index.isValid() && index.flags().testFlag(Qt::ItemIsEnabled)) {
            setCurrentIndex(index);
        }
        perform(action, index);
    }
}

void PaintedListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click counts as a click of its own.
    mousePressEvent(event);
}

void PaintedListView::mouseMoveEvent(QMouseEvent *event)
{
    if (hasMouseTracking()) {
        viewport()->setCursor(cursorFor(hitAt(event->position().toPoint()).second));
    }
    event->accept();
}

void PaintedListView::wheelEvent(QWheelEvent *event)
{
    if (m_fitsContent) {
        // The page around the list scrolls.
        event->ignore();
        return;
    }
    QListView::wheelEvent(event);
}
