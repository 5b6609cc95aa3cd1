/*
 * Drives a PaintedListView through real Qt events and checks its geometry, scrolling, clicks,
 * tooltip and amount of painting. ListPage builds the scene for each test: a numbered model, a
 * delegate that counts calls instead of drawing, and a list subclass that records the row actions
 * it is told to perform. Tests send input to the viewport or header, let the event loop catch up
 * where layout is involved, then compare the list's state with numbers worked out from the fixed
 * row height, margins and header size. Positions from rowRect() are in viewport coordinates and
 * move with scrolling, so they must be read again after a scroll.
 */
#include "support/TestSupport.h"
#include "ui/kit/PaintedListView.h"

#include <gtest/gtest.h>

#include <QAbstractListModel>
#include <QApplication>
#include <QBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int rowHeight = 40;

using testsupport::settle;

// Rows that are checkable, named by number, with a tooltip of their own.
class NumberRows final : public QAbstractListModel {
    Q_OBJECT

public:
    explicit NumberRows(int count) : m_checked(count, false) {}

    // Zero below a valid parent keeps this a flat list; a row has no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_checked.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
            return QString::number(index.row());
        case Qt::ToolTipRole:
            // The markup is part of the text on purpose: if a tooltip rendered it as rich text,
            // the tags would vanish, which the hover test can detect.
            return u"/data/<b>%1</b>"_s.arg(index.row());
        case Qt::CheckStateRole:
            return m_checked[index.row()] ? Qt::Checked : Qt::Unchecked;
        default:
            return {};
        }
    }
    // Only the check state can be written. The row is not range-checked, so the index must come
    // from this model.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::CheckStateRole) {
            return false;
        }
        m_checked[index.row()] = value.toInt() == Qt::Checked;
        // Without this signal a view would not learn of the new tick and could go on showing the
        // old one.
        Q_EMIT dataChanged(index, index, {role});
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex &) const override { return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable; }

private:
    QList<bool> m_checked;
};

// Counts what the list asks of its rows.
class CountingDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Draws nothing, so the count reflects only how many rows the view asked for. Painting is
    // const in Qt's interface, hence the mutable counters.
    void paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override { ++paints; }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        ++sizeHints;
        return {0, rowHeight};
    }
    mutable int paints = 0;
    mutable int sizeHints = 0;
};

// A row's left 30 pixels tick it, its right 30 reveal it, the rest activates it.
class PartsList final : public PaintedListView {
    Q_OBJECT

public:
    using PaintedListView::PaintedListView;
    // Actions in the order they were performed, each with its row number. It grows until a test
    // clears it.
    QList<std::pair<RowAction, int>> performed;

protected:
    // Positions are in viewport coordinates, like visualRect(). QRect::right() is the last pixel
    // inside, so for a row spanning 0 to 99, x from 0 to 29 toggles, 30 to 69 activates and 70 to
    // 99 reveals.
    RowAction actionAt(const QModelIndex &index, const QPoint &position) const override
    {
        const QRect row = visualRect(index);
        if (position.x() < row.left() + 30) {
            return RowAction::toggle;
        }
        return position.x() > row.right() - 30 ? RowAction::reveal : RowAction::activate;
    }
    // Records first, then lets the base class do its work, so a test can check both the call and
    // the tick in the model. The other two overrides only record.
    void toggleRow(const QModelIndex &index) override
    {
        performed.append({RowAction::toggle, index.row()});
        PaintedListView::toggleRow(index);
    }
    void activateRow(const QModelIndex &index) override { performed.append({RowAction::activate, index.row()}); }
    void revealRow(const QModelIndex &index) override { performed.append({RowAction::reveal, index.row()}); }
};

// A page of 400 × 300 holding a list of `count` rows under a 120-pixel header.
struct ListPage {
    // The page takes ownership of the heap widgets through layouts and parents, while the model
    // and delegate are plain members that the list merely points to. Members are built before this
    // body runs, so both exist when the list receives them.
    explicit ListPage(int count) : rows(count)
    {
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        list = new PartsList;
        column->addWidget(list);
        list->setItemDelegate(&delegate);
        // Lets one measured height stand for the rest, which keeps setup cheap with hundreds of
        // thousands of rows.
        list->setUniformItemSizes(true);
        list->setModel(&rows);
        header = new QWidget;
        auto *headerColumn = new QVBoxLayout(header);
        headerColumn->setContentsMargins(0, 0, 0, 0);
        headerColumn->setSpacing(0);
        banner = new QLabel(u"Banner"_s);
        banner->setFixedHeight(120);
        headerColumn->addWidget(banner);
        extra = new QLabel(u"Shown later"_s);
        extra->setFixedHeight(50);
        // An explicit hide survives page.show(), and a hidden widget takes no room in its layout,
        // so the header starts at 120 pixels and not 170.
        extra->hide();
        headerColumn->addWidget(extra);
        list->setContentMargins(QMargins(10, 10, 10, 10));
        list->setHeader(header, 8);
        page.resize(400, 300);
        page.show();
        settle();
    }

    QRect rowRect(int row) const { return list->visualRect(rows.index(row)); }
    // The header's parent after setHeader(), the widget whose position and visibility the tests
    // compare with the viewport.
    QWidget *host() const { return header->parentWidget(); }

    QWidget page;
    NumberRows rows;
    CountingDelegate delegate;
    PartsList *list = nullptr;
    QWidget *header = nullptr;
    QLabel *banner = nullptr;
    QLabel *extra = nullptr;
};

void sendWheel(QWidget *target, int delta)
{
    const QPointF at(20, 20);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Qt hands on only wheel events that come from the window system.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // notify() is called directly because sendEvent() would clear the spontaneous mark just set.
    qApp->notify(target, &wheel);
}

} // namespace

TEST(PaintedListViewTest, RowsFarBeyondTheWidgetHeightLimitAreAllReachable)
{
    // 20,000,000 pixels of rows: more than any widget may be tall.
    constexpr int count = 500'000;
    ListPage p(count);
    ASSERT_GT(qint64(count) * rowHeight, QWIDGETSIZE_MAX);

    // Top margin, header, then the gap of 8 passed to setHeader(): rows start at 138.
    EXPECT_EQ(p.list->rowsTop(), 10 + 120 + 8);
    EXPECT_EQ(p.list->rowsHeight(), count * rowHeight);
    EXPECT_EQ(p.rowRect(0).top(), p.list->rowsTop());
    EXPECT_EQ(p.rowRect(0).left(), 0);
    // The side margins, 10 each, lie outside the viewport, which is why a row's left is 0. The top
    // and bottom margins scroll with the content instead.
    EXPECT_EQ(p.list->viewport()->width(), p.list->width() - 20 - p.list->verticalScrollBar()->width());
    // The header lies over the top of the rows' viewport, in the page.
    EXPECT_EQ(p.host()->parentWidget(), &p.page);
    EXPECT_TRUE(p.host()->isVisible());
    EXPECT_EQ(p.header->mapTo(&p.page, QPoint()), p.list->viewport()->mapTo(&p.page, QPoint(0, 10)));

    p.list->scrollToBottom();
    settle();
    const QRect last = p.rowRect(count - 1);
    EXPECT_TRUE(p.list->viewport()->rect().contains(last)) << last.left() << "," << last.top() << " " << last.width() << "x" << last.height() << " in " << p.list->viewport()->width() << "x" << p.list->viewport()->height();
    // QRect::bottom() is the last pixel inside the row, so 1 is added to reach its lower edge.
    EXPECT_EQ(last.bottom() + 1 + 10, p.list->viewport()->height()) << "the bottom margin stays below it";
    EXPECT_FALSE(p.host()->isVisible()) << "the header has scrolled away";

    // Back at the top the header shows again, where it was.
    p.list->scrollToTop();
    settle();
    EXPECT_TRUE(p.host()->isVisible());
    EXPECT_EQ(p.rowRect(0).top(), p.list->rowsTop());

    // Half-way through the header only its lower part shows, over the viewport's top.
    p.list->verticalScrollBar()->setValue(70);
    settle();
    // Scrolling is in pixels: of the 130 above the gap, 70 are gone and 60 remain.
    EXPECT_EQ(p.host()->height(), 10 + 120 - 70);
    EXPECT_EQ(p.host()->mapTo(&p.page, QPoint()), p.list->viewport()->mapTo(&p.page, QPoint()));
    EXPECT_EQ(p.rowRect(0).top(), p.list->rowsTop() - 70);
}

TEST(PaintedListViewTest, HeaderThatGrowsPushesTheRowsDown)
{
    ListPage p(30);
    const int before = p.list->rowsTop();
    const int maximum = p.list->verticalScrollBar()->maximum();
    p.extra->show();
    // The new height arrives through layout events, so the test waits for it and stops here if it
    // does not come within two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.list->rowsTop() == before + 50; }, 2000));
    EXPECT_EQ(p.rowRect(0).top(), before + 50);
    EXPECT_EQ(p.list->verticalScrollBar()->maximum(), maximum + 50);
    EXPECT_EQ(p.header->height(), 170);
}

TEST(PaintedListViewTest, AClickIsAPressAndAReleaseOnOnePartOfOneRow)
{
    ListPage p(10);
    QWidget *viewport = p.list->viewport();
    const QRect row = p.rowRect(2);
    const QPoint box(row.left() + 10, row.center().y());
    const QPoint body = row.center();
    const QPoint reveal(row.right() - 10, row.center().y());

    QTest::mouseClick(viewport, Qt::LeftButton, {}, box);
    EXPECT_EQ(p.rows.index(2).data(Qt::CheckStateRole).toInt(), Qt::Checked) << "toggling ticks through the model";
    QTest::mouseClick(viewport, Qt::LeftButton, {}, body);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, reveal);
    const QList<std::pair<RowAction, int>> clicks{
        {RowAction::toggle, 2}, {RowAction::activate, 2}, {RowAction::reveal, 2}};
    EXPECT_EQ(p.list->performed, clicks);

    // Pressed on one part, released on another or on another row: nothing.
    p.list->performed.clear();
    QTest::mousePress(viewport, Qt::LeftButton, {}, box);
    // The pressed state belongs to one part of one row, so both are asked for.
    EXPECT_TRUE(p.list->isPressed(p.rows.index(2), RowAction::toggle));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, body);
    EXPECT_FALSE(p.list->isPressed(p.rows.index(2), RowAction::toggle));
    QTest::mousePress(viewport, Qt::LeftButton, {}, body);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, p.rowRect(3).center());
    // Other buttons do nothing.
    QTest::mouseClick(viewport, Qt::RightButton, {}, box);
    EXPECT_TRUE(p.list->performed.isEmpty());

    // A double click is two clicks: the window system sends its second
    // press as a double click.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, box);
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(box), viewport->mapToGlobal(QPointF(box)),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &second);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, box);
    // Row 2 was ticked by the first click of this test, so two toggles untick it and tick it
    // again.
    EXPECT_EQ(p.list->performed.size(), 2);
    EXPECT_EQ(p.rows.index(2).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    // The keyboard's way in is the same call.
    p.list->perform(RowAction::toggle, p.rows.index(5));
    EXPECT_EQ(p.rows.index(5).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

TEST(PaintedListViewTest, WheelOverTheHeaderScrollsTheList)
{
    ListPage p(100);
    sendWheel(p.banner, -120);
    EXPECT_GT(p.list->verticalScrollBar()->value(), 0);
    const int value = p.list->verticalScrollBar()->value();
    sendWheel(p.list->viewport(), -120);
    EXPECT_GT(p.list->verticalScrollBar()->value(), value);
}

TEST(PaintedListViewTest, HoverHelpIsTheRowsTooltipAsPlainText)
{
    ListPage p(10);
    const QRect row = p.rowRect(4);
    QHelpEvent help(QEvent::ToolTip, row.center(), p.list->viewport()->mapToGlobal(row.center()));
    QApplication::sendEvent(p.list->viewport(), &help);
    ASSERT_TRUE(QToolTip::isVisible());
    // Reading the tooltip back as HTML returns the tags only if they were escaped; unescaped, the
    // result would be "/data/4".
    EXPECT_EQ(QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(), u"/data/<b>4</b>"_s);
    QToolTip::hideText();
}

TEST(PaintedListViewTest, EachFramePaintsOnlyTheRowsOnScreen)
{
    constexpr int count = 300'000;
    ListPage p(count);
    // Turned off so that each row has to be measured, the costly case; the reset then forces a new
    // layout.
    p.list->setUniformItemSizes(false);
    p.list->reset();
    settle();
    p.list->viewport()->repaint();
    // Two more than the whole rows that fit, for one cut off at each end: a viewport 300 high
    // holds 7 whole rows and touches at most 9.
    const int visible = p.list->viewport()->height() / rowHeight + 2;
    const int laidOut = p.delegate.sizeHints;
    EXPECT_GE(laidOut, count) << "every row's height is known before scrolling";

    QScrollBar *bar = p.list->verticalScrollBar();
    int most = 0;
    // 51 frames, from the very top to the very bottom; frame 25 is half-way.
    for (int frame = 0; frame <= 50; ++frame) {
        p.delegate.paints = 0;
        bar->setValue(int(qint64(bar->maximum()) * frame / 50));
        p.list->viewport()->repaint();
        most = qMax(most, p.delegate.paints);
    }
    // Without this, a list that painted nothing would pass the upper bound below.
    EXPECT_GT(most, 0);
    EXPECT_LE(most, visible);
    // Scrolling asks only the rows it paints for their height, never all of them again.
    EXPECT_LE(p.delegate.sizeHints - laidOut, 51 * (visible + 1));
}

TEST(PaintedListViewTest, ABoundedListFitsItsContentAndLeavesTheWheelToThePage)
{
    ListPage p(5);
    // Removed first so that the fitted height is made of margins and rows alone.
    p.list->setHeader(nullptr);
    p.list->setFitsContent(true);
    settle();
    // 220 pixels, less than the page's 300, so the list takes its height from its content and not
    // from the space on offer.
    EXPECT_EQ(p.list->height(), 10 + 5 * rowHeight + 10);
    EXPECT_EQ(p.list->verticalScrollBar()->maximum(), 0);
    const QPointF at(20, 20);
    QWheelEvent wheel(at, p.list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(p.list->viewport(), &wheel);
    // An ignored wheel event is what Qt passes on to the parent, so the page around the list can
    // scroll.
    EXPECT_FALSE(wheel.isAccepted());
}

#include "PaintedListViewTest.moc"
