/*
 * Builds small pages that hold one deliberate fault, or none, and checks which faults the audit
 * reports for them. In the table-driven test each case fills a fresh page, which is then shown,
 * given time to process its events and audited, and the reported check names are compared with the
 * expected one. Custom-painted widgets stand in for rows and headers; they report what they draw
 * through the paint recorder, so the audit can judge it like a real control. Separate tests cover
 * message boxes, picker choices carried over several audits, and the contrast formula itself.
 */
#include "gallery/UiAudit.h"
#include "ui/kit/ElidedComboBox.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/PaintRecorder.h"
#include "ui/kit/RowHighlight.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A white page, 300 × 120, with one child built by the case.
std::unique_ptr<QWidget> page()
{
    auto root = std::make_unique<QWidget>();
    root->setObjectName(u"page"_s);
    QPalette palette = root->palette();
    // Fixed colours keep the contrast figures independent of the desktop's theme. The dark grey on
    // white comes to about 16.8:1, so a page's own text colour adds no fault to a case.
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, QColor(0x1D, 0x1D, 0x1F));
    root->setPalette(palette);
    root->setAutoFillBackground(true);
    root->resize(300, 120);
    return root;
}

// The label belongs to `parent`; the returned pointer only lets a case adjust it. Its 280 × 40 box
// is roomy for short texts, so a case that wants clipped text has to shrink it afterwards.
QLabel *label(QWidget *parent, const QString &text, int pixels, QColor colour = QColor(0x1D, 0x1D, 0x1F))
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(u"probe"_s);
    QFont font = label->font();
    // Pixels rather than points, so that the size the audit judges does not change with the
    // screen's resolution.
    font.setPixelSize(pixels);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setGeometry(10, 10, 280, 40);
    return label;
}

// Paints one text and one box, recording both as a painted row would.
class PaintedProbe final : public QWidget {
    Q_OBJECT

public:
    // The widget covers the whole page from its origin, so `textRect` reads the same in page and
    // widget coordinates. The case picks its fault through the arguments: a narrow rectangle clips
    // the text, a pale colour makes the box too faint.
    PaintedProbe(QRect textRect, QColor boxColour, QWidget *parent)
        : QWidget(parent), m_textRect(textRect), m_boxColour(boxColour)
    {
        setObjectName(u"painted"_s);
        setGeometry(0, 0, 300, 120);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QFont font = painter.font();
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(QColor(0x1D, 0x1D, 0x1F));
        // Drawn through the recorder because text painted straight onto a widget leaves no label
        // or property to inspect. A rectangle 260 wide holds this text, one 40 wide does not.
        paintrecord::drawText(painter, this, m_textRect, Qt::AlignLeft | Qt::AlignVCenter,
                              u"Painted row text"_s);
        const QRect box(20, 80, 14, 14);
        painter.setPen(m_boxColour);
        // A one-pixel outline drawn by drawRect covers one pixel more than the rectangle's width
        // and height. Shrinking 14 × 14 to 13 × 13 keeps it on pixels 20 to 33 across, exactly
        // inside the box recorded next.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        paintrecord::recordEdge(painter, this, box);
    }

private:
    QRect m_textRect;
    QColor m_boxColour;
};

// A title shortened into `titleRect`, optionally with a second text on its
// line from `blockerLeft` on, as a painted section header does.
class PaintedTitle final : public QWidget {
    Q_OBJECT

public:
    // A `blockerLeft` of zero or less means that no second text is painted and the line stays free
    // to the right of the title.
    PaintedTitle(QRect titleRect, int blockerLeft, QWidget *parent)
        : QWidget(parent), m_titleRect(titleRect), m_blockerLeft(blockerLeft)
    {
        setObjectName(u"paintedTitle"_s);
        setGeometry(0, 0, 300, 120);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QFont font = painter.font();
        font.setPixelSize(15);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(QColor(0x1D, 0x1D, 0x1F));
        paintrecord::drawElidedText(painter, this, m_titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                                    u"Downloaded Installers"_s);
        if (m_blockerLeft > 0) {
            // The second text takes the line from `m_blockerLeft` to the page's right edge at 300.
            // With a title rectangle from 20 to 120 and a blocker at 130, only 10 pixels are free,
            // so the shortened title is justified; without the blocker 180 pixels stay empty
            // beside it.
            paintrecord::drawText(painter, this, QRect(m_blockerLeft, m_titleRect.top(), 300 - m_blockerLeft,
                                                       m_titleRect.height()),
                                  Qt::AlignLeft | Qt::AlignVCenter, u"4 \u2022 340 MB"_s);
        }
    }

private:
    QRect m_titleRect;
    int m_blockerLeft;
};

// Two painted rows, the second selected and shown as `selection` paints it.
class PaintedRows final : public QWidget {
    Q_OBJECT

public:
    using Selection = std::function<void(QPainter &, const QRect &, const QWidget *)>;

    // `selection` is called on every paint with the painter, the row's rectangle and this widget.
    // It has to paint the selected look and also see that the row is recorded, since paintEvent
    // records only the unselected one.
    PaintedRows(Selection selection, QWidget *parent) : QWidget(parent), m_selection(std::move(selection))
    {
        setObjectName(u"paintedRows"_s);
        setGeometry(0, 0, 300, 120);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect plain(10, 10, 280, 44);
        const QRect selected(10, 60, 280, 44);
        // The plain row is the reference that the selected one is measured against. The rows cover
        // 10 to 53 and 60 to 103 from the top, so the 6 pixels between them keep one row's paint
        // out of the other.
        rowhighlight::recordUnselected(painter, plain, this);
        m_selection(painter, selected, this);
    }

private:
    // Must hold a callable: calling an empty std::function throws, here in the middle of a paint
    // event.
    Selection m_selection;
};

// A scroll area 280 wide that cannot scroll sideways, over content that
// needs `contentWidth`.
void scrollAreaOver(QWidget *parent, int contentWidth)
{
    auto *area = new QScrollArea(parent);
    area->setObjectName(u"area"_s);
    // As the kit's: the content's controls take the focus, not the area.
    area->setFocusPolicy(Qt::NoFocus);
    area->setGeometry(10, 10, 280, 100);
    // A resizable widget is stretched to the viewport but never squeezed below its minimum width.
    // Content needing 200 therefore fits, while content needing 500 stays 500 wide in a viewport
    // of at most 280, and with the horizontal bar off the rest cannot be reached.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setMinimumWidth(contentWidth);
    area->setWidget(content);
}

// One builder for Qt's box and the kit's, so that paired cases differ only in the class or the
// width. At 220 wide the item's text fits, at 110 it does not. The accessible name keeps the
// missing-name check quiet, and `top` lets two boxes share a page: at 10 and 60, with a height of
// 28, they do not overlap.
template <typename Box>
void comboBox(QWidget *parent, int width, int top = 10)
{
    auto *box = new Box(parent);
    box->setObjectName(u"picker"_s);
    box->setAccessibleName(u"Folders to search"_s);
    box->addItem(u"All checked folders"_s);
    box->setGeometry(10, top, width, 28);
}

// A control on a page filled with `fill`.
void focusableOn(QWidget *parent, QWidget *control, const QColor &fill)
{
    // The fill goes on the page, not the control, because the ring is drawn around the control and
    // is seen against the page. The control becomes the page's child and gets its place here, so a
    // case that wants another position must move it after this call. At 40, 40 with a size of 90 ×
    // 30 there is ample room for the ring on every side.
    QPalette palette = parent->palette();
    palette.setColor(QPalette::Window, fill);
    parent->setPalette(palette);
    control->setParent(parent);
    control->setGeometry(40, 40, 90, 30);
}

// `control` at `at` in the content of a frameless scroll area that fills
// the page but for 10 pixels around.
void inScrolledContent(QWidget *parent, QWidget *control, QPoint at)
{
    auto *area = new QScrollArea(parent);
    area->setObjectName(u"area"_s);
    area->setFocusPolicy(Qt::NoFocus);
    area->setFrameShape(QFrame::NoFrame);
    area->setGeometry(10, 10, 280, 100);
    // Stretches the content over the whole viewport, so a control at x = 0 lies flush with the
    // left edge of both. The content has no layout, so the control stays where it is put.
    area->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setObjectName(u"content"_s);
    area->setWidget(content);
    control->setParent(content);
    // Only the position is set; the control keeps the size it came with, so callers must size it
    // beforehand.
    control->move(at);
}

// The button has no parent yet, so the caller must hand it to one that will own it. It is sized
// here because inScrolledContent only moves its control.
QPushButton *doneButton()
{
    auto *button = new QPushButton(u"Done"_s);
    button->resize(90, 30);
    return button;
}

// A plain dark square gives a button something visible without any text, so that only an
// accessible name can tell what it is.
QIcon squareIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(0x1D, 0x1D, 0x1F));
    return QIcon(pixmap);
}

// `name` becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores. `build` runs before the test shows the page and must give its widgets to that page,
// which deletes them with itself.
struct AuditCase {
    const char *name;
    std::function<void(QWidget *)> build;
    // The check the audit must report, or empty for a clean page.
    QString expected;
};

class UiAuditTest : public ::testing::TestWithParam<AuditCase> {};

TEST_P(UiAuditTest, ReportsExactlyTheFaultBuiltIn)
{
    const AuditCase &c = GetParam();
    auto root = page();
    c.build(root.get());
    root->show();
    // Lets pending layout and paint events run, so the audit sees the geometry a user would see.
    QApplication::processEvents();
    const QList<UiFault> faults = auditWidget(root.get());
    QStringList checks;
    for (const UiFault &fault : faults) {
        checks.append(fault.check);
    }
    // A clean page must raise no fault at all. A faulty one must raise the named check, and
    // further checks beside it are accepted; each reported fault must still name its widget and
    // give its figures.
    if (c.expected.isEmpty()) {
        EXPECT_TRUE(faults.isEmpty()) << checks.join(u", "_s).toStdString();
    } else {
        EXPECT_TRUE(checks.contains(c.expected)) << checks.join(u", "_s).toStdString();
        for (const UiFault &fault : faults) {
            EXPECT_FALSE(fault.widget.isEmpty());
            EXPECT_FALSE(fault.figures.isEmpty());
        }
    }
}

// Many cases come in pairs that differ in one value, to pin down both sides of a limit.
// Translucent text counts by the colour it blends to: 0x1D1D1F at alpha 128 over white becomes
// about 0x8E8E8F, roughly 3.3:1, which is below the 4.5:1 that body text needs.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiAuditTest,
    ::testing::Values(
        AuditCase{"clean_label", [](QWidget *p) { label(p, u"Readable"_s, 13); }, {}},
        AuditCase{"clipped_label",
                  [](QWidget *p) { label(p, u"A text far wider than its label"_s, 13)->resize(60, 40); },
                  u"clipped text"_s},
        AuditCase{"wrapping_label_fits",
                  [](QWidget *p) {
                      QLabel *l = label(p, u"A text far wider than its label, wrapped"_s, 13);
                      // Wrapping turns one long line into several within 120 × 100. An audit that
                      // compared the unwrapped width with the label's would report a fault here by
                      // mistake.
                      l->setWordWrap(true);
                      l->setGeometry(10, 10, 120, 100);
                  },
                  {}},
        AuditCase{"pale_text", [](QWidget *p) { label(p, u"Pale"_s, 13, QColor(0xAA, 0xAA, 0xAA)); },
                  u"text contrast"_s},
        AuditCase{"half_alpha_text",
                  [](QWidget *p) { label(p, u"Secondary"_s, 13, QColor(0x1D, 0x1D, 0x1F, 128)); },
                  u"text contrast"_s},
        // 3.5:1 is enough for large text, not for body text.
        AuditCase{"large_text_at_three_to_one",
                  [](QWidget *p) { label(p, u"Large"_s, 24, QColor(0x88, 0x88, 0x88)); }, {}},
        AuditCase{"body_text_at_three_to_one",
                  [](QWidget *p) { label(p, u"Body"_s, 13, QColor(0x88, 0x88, 0x88)); },
                  u"text contrast"_s},
        AuditCase{"disabled_is_exempt",
                  [](QWidget *p) { label(p, u"Off"_s, 13, QColor(0xDD, 0xDD, 0xDD))->setEnabled(false); },
                  {}},
        AuditCase{"tiny_text", [](QWidget *p) { label(p, u"Tiny"_s, 10); }, u"text too small"_s},
        AuditCase{"overlapping_siblings",
                  [](QWidget *p) {
                      auto *layout = new QHBoxLayout(p);
                      layout->addWidget(new QLabel(u"Left"_s));
                      layout->addWidget(new QLabel(u"Right"_s));
                      // Shown early on purpose: the layout places its labels when the page is
                      // first shown and would undo a position set before that. Once it has run,
                      // the right label can be moved over the right half of the left one, and the
                      // later show in the test body changes nothing.
                      p->show();
                      QApplication::processEvents();
                      QWidget *left = layout->itemAt(0)->widget();
                      QWidget *right = layout->itemAt(1)->widget();
                      right->setGeometry(left->geometry().translated(left->width() / 2, 0));
                  },
                  u"overlaps a sibling"_s},
        AuditCase{"side_by_side",
                  [](QWidget *p) {
                      auto *layout = new QVBoxLayout(p);
                      layout->addWidget(new QLabel(u"Top"_s));
                      layout->addWidget(new QLabel(u"Bottom"_s));
                  },
                  {}},
        AuditCase{"empty_button",
                  [](QWidget *p) { (new QPushButton(p))->setGeometry(10, 10, 80, 28); },
                  u"empty button"_s},
        AuditCase{"painted_clean",
                  [](QWidget *p) { new PaintedProbe(QRect(20, 20, 260, 30), QColor(0x76, 0x76, 0x76), p); },
                  {}},
        AuditCase{"painted_clipped",
                  [](QWidget *p) { new PaintedProbe(QRect(20, 20, 40, 30), QColor(0x76, 0x76, 0x76), p); },
                  u"clipped text"_s},
        AuditCase{"content_fits_its_scroll_area", [](QWidget *p) { scrollAreaOver(p, 200); }, {}},
        AuditCase{"content_wider_than_its_scroll_area", [](QWidget *p) { scrollAreaOver(p, 500); },
                  u"wider than its scroll area"_s},
        AuditCase{"combo_text_fits", [](QWidget *p) { comboBox<QComboBox>(p, 220); }, {}},
        AuditCase{"combo_text_cut", [](QWidget *p) { comboBox<QComboBox>(p, 110); }, u"clipped text"_s},
        // The kit's box shortens the text with an ellipsis instead.
        AuditCase{"eliding_combo", [](QWidget *p) { comboBox<ElidedComboBox>(p, 110); }, {}},
        AuditCase{"eliding_combo_beside_one_showing_it_whole",
                  [](QWidget *p) {
                      // Both boxes hold the same choice in the same window: the first shortens it
                      // at 110, the second shows it whole at 220. No PickerChoices is passed, so
                      // the comparison has to work within a single audit.
                      comboBox<ElidedComboBox>(p, 110);
                      comboBox<ElidedComboBox>(p, 220, 60);
                  },
                  u"picker text shortened, whole elsewhere"_s},
        AuditCase{"painted_title_elided_beside_a_text",
                  [](QWidget *p) { new PaintedTitle(QRect(20, 20, 100, 22), 130, p); }, {}},
        AuditCase{"painted_title_elided_with_room",
                  [](QWidget *p) { new PaintedTitle(QRect(20, 20, 100, 22), 0, p); }, u"elided with room"_s},
        AuditCase{"label_title_elided_with_room",
                  [](QWidget *p) {
                      auto *layout = new QHBoxLayout(p);
                      auto *title = new ElidedLabel(Qt::ElideRight);
                      title->setObjectName(u"title"_s);
                      QFont font = title->font();
                      font.setPixelSize(15);
                      font.setWeight(QFont::DemiBold);
                      title->setFont(font);
                      title->setFullText(u"Downloaded Installers"_s);
                      title->setFixedWidth(70);
                      layout->addWidget(title);
                      // The stretch takes all the width the title leaves, up to 230 of the page's
                      // 300 pixels less the layout's margins. That free space makes shortening the
                      // title to 70 a fault.
                      layout->addStretch(1);
                  },
                  u"elided with room"_s},
        AuditCase{"named_focusable_control",
                  [](QWidget *p) { focusableOn(p, new QPushButton(u"Done"_s), Qt::white); }, {}},
        // A symbol alone tells a screen reader nothing.
        AuditCase{"unnamed_focusable_control",
                  [](QWidget *p) {
                      auto *button = new QToolButton;
                      button->setIcon(squareIcon());
                      focusableOn(p, button, Qt::white);
                  },
                  u"focusable without a name"_s},
        AuditCase{"named_symbol_button",
                  [](QWidget *p) {
                      auto *button = new QToolButton;
                      button->setIcon(squareIcon());
                      button->setAccessibleName(u"Close"_s);
                      focusableOn(p, button, Qt::white);
                  },
                  {}},
        // Flush with the window's edge, the ring loses its right side.
        AuditCase{"focus_ring_cut_by_the_window",
                  [](QWidget *p) {
                      auto *button = new QPushButton(u"Done"_s);
                      focusableOn(p, button, Qt::white);
                      // Must follow focusableOn, which would otherwise set the position back to
                      // 40, 40. The button ends up at x = 300 − 90 = 210, with its right edge on
                      // the window's.
                      button->move(p->width() - button->width(), 40);
                  },
                  u"focus ring outside the window"_s},
        // The ring scrolls with the content and is cut at its edge.
        AuditCase{"focus_ring_cut_by_its_scrolled_parent",
                  [](QWidget *p) { inScrolledContent(p, doneButton(), QPoint(0, 30)); },
                  u"focus ring cut by its parent"_s},
        AuditCase{"focus_ring_inside_its_scrolled_parent",
                  [](QWidget *p) {
                      // The same button as in the cut case, moved right by just the room the ring
                      // needs. Using the kit's own margin keeps the case at the limit if that
                      // value changes.
                      inScrolledContent(p, doneButton(), QPoint(focusring::margin, 30));
                  },
                  {}},
        // A plain box flush with the control leaves the ring to the page
        // around it.
        AuditCase{"focus_ring_drawn_past_a_plain_parent",
                  [](QWidget *p) {
                      auto *box = new QWidget(p);
                      // The box leaves 40 pixels of page to the left and above, 170 to the right
                      // and 50 below, so the window cannot cut the ring either.
                      box->setGeometry(40, 40, 90, 30);
                      auto *button = new QPushButton(u"Done"_s, box);
                      button->setGeometry(box->rect());
                  },
                  {}},
        // A heading given the focus wears the ring too, Tab stop or not.
        AuditCase{"focused_heading_cut_by_its_scrolled_parent",
                  [](QWidget *p) {
                      QLabel *heading = label(p, u"Set up folder access"_s, 20);
                      inScrolledContent(p, heading, QPoint(0, 30));
                      // A label takes no focus by Tab or click, but setFocus gives it all the
                      // same. The page is not shown yet, so Qt remembers the request and hands
                      // over the focus once the window becomes active. The heading keeps its width
                      // of 280, flush with the content at both sides.
                      heading->setFocus();
                  },
                  u"focus ring cut by its parent"_s},
        AuditCase{"unfocused_heading_flush_with_its_scrolled_parent",
                  [](QWidget *p) { inScrolledContent(p, label(p, u"Set up folder access"_s, 20), QPoint(0, 30)); },
                  {}},
        // The name may say more than the button shows, never something else.
        AuditCase{"name_begins_with_the_label",
                  [](QWidget *p) {
                      // The ampersand marks the shortcut letter and is not shown, so the button
                      // reads "Check again". It has to be dropped before the comparison, or the
                      // accessible name would not seem to contain the label.
                      auto *button = new QPushButton(u"Check &again"_s);
                      button->setAccessibleName(u"Check again, Documents"_s);
                      focusableOn(p, button, Qt::white);
                  },
                  {}},
        AuditCase{"name_without_the_label",
                  [](QWidget *p) {
                      auto *button = new QPushButton(u"Check again"_s);
                      // Shares only its first word with the shown "Check again", so a match on
                      // part of the label is not enough.
                      button->setAccessibleName(u"Check access to Documents"_s);
                      focusableOn(p, button, Qt::white);
                  },
                  u"name without its label"_s},
        // The ring is drawn in the accent colour: on an accent fill it is lost.
        AuditCase{"focus_ring_on_its_own_colour",
                  [](QWidget *p) {
                      // The page gets exactly the ring's colour for the light theme, which brings
                      // their contrast down to 1:1.
                      focusableOn(p, new QPushButton(u"Done"_s), focusring::colour(AppTheme::light));
                  },
                  u"focus indicator contrast"_s},
        // A tint light enough for text is too faint to mark the row.
        AuditCase{"selected_row_faint_tint",
                  [](QWidget *p) {
                      new PaintedRows(
                          [](QPainter &painter, const QRect &rect, const QWidget *widget) {
                              // Alpha 28 of 255 is about 11 percent, so over white the blue blends
                              // to roughly 227, 237, 250. That is about 1.2:1 against the page,
                              // far below the 3:1 a selected row needs.
                              painter.fillRect(rect, QColor(0, 0x58, 0xD0, 28));
                              paintrecord::recordRow(painter, widget, rect, true);
                          },
                          p);
                  },
                  u"selected row contrast"_s},
        AuditCase{"selected_row_with_the_kit_bar",
                  [](QWidget *p) {
                      new PaintedRows(
                          [](QPainter &painter, const QRect &rect, const QWidget *widget) {
                              rowhighlight::paintSelected(painter, rect, 10, widget);
                          },
                          p);
                  },
                  {}},
        AuditCase{"selected_row_with_the_kit_card",
                  [](QWidget *p) {
                      new PaintedRows(
                          [](QPainter &painter, const QRect &rect, const QWidget *widget) {
                              rowhighlight::paintSelectedCard(painter, rect, 10, widget);
                          },
                          p);
                  },
                  {}},
        AuditCase{"painted_faint_box",
                  [](QWidget *p) { new PaintedProbe(QRect(20, 20, 260, 30), QColor(0xDD, 0xDD, 0xDD), p); },
                  u"painted control edge"_s}),
    [](const ::testing::TestParamInfo<AuditCase> &info) { return std::string(info.param.name); });

// Runs the same box twice, once with the style's warning icon and once with a pixmap of its own.
// The check must appear in the first pass and be absent in the second; any other faults of the box
// are ignored.
TEST(UiAuditAlerts, ReportsTheDesktopsStockIconOnly)
{
    for (const bool stock : {true, false}) {
        QMessageBox box;
        box.setText(u"Move 2 reviewed item(s) to Trash?"_s);
        if (stock) {
            box.setIcon(QMessageBox::Warning);
        } else {
            QPixmap own(48, 48);
            own.fill(Qt::darkYellow);
            box.setIconPixmap(own);
        }
        // Uses show and not exec, which would wait for somebody to close the box.
        box.show();
        QApplication::processEvents();
        QStringList checks;
        for (const UiFault &fault : auditWidget(&box)) {
            checks.append(fault.check);
        }
        EXPECT_EQ(checks.contains(u"stock icon"_s), stock) << checks.join(u", "_s).toStdString();
    }
}

// A picker shortening a choice that a picker of another screen showed whole
// in a window of the same size; in a window of another size it may.
TEST(UiAuditPickers, ComparesScreensOfOneSize)
{
    PickerChoices pickers;
    // Each call builds, audits and destroys a page of its own, so `pickers` alone links the calls
    // and their order matters. The place is set before the audit because the faults quote it.
    // Other checks are filtered out, so that the counts below speak of pickers only.
    const auto audited = [&pickers](const QString &place, int width, QSize window) {
        auto root = page();
        root->resize(window);
        comboBox<ElidedComboBox>(root.get(), width);
        root->show();
        QApplication::processEvents();
        pickers.place = place;
        QList<UiFault> found;
        for (const UiFault &fault : auditWidget(root.get(), &pickers)) {
            if (fault.check == u"picker text shortened, whole elsewhere"_s) {
                found.append(fault);
            }
        }
        return found;
    };
    EXPECT_TRUE(audited(u"large files"_s, 220, {300, 120}).isEmpty());
    // The choice is shortened here, but the screen that showed it whole was 300 wide and this one
    // is 320, so the two are not compared. The entry stays in `pickers` for the last step.
    EXPECT_TRUE(audited(u"duplicates at another size"_s, 110, {320, 120}).isEmpty());
    // Back at 300 × 120, the shortened choice meets the one shown whole by the first call. The
    // fault must name both screens.
    const QList<UiFault> faults = audited(u"duplicates"_s, 110, {300, 120});
    // An assertion that ends the test, because first() must not be called on an empty list.
    ASSERT_EQ(faults.size(), 1);
    EXPECT_TRUE(faults.first().figures.contains(u"in duplicates"_s)) << faults.first().describe().toStdString();
    EXPECT_TRUE(faults.first().figures.contains(u"in large files"_s)) << faults.first().describe().toStdString();
    // Audited the other way round, the shortened one is found all the same.
    EXPECT_EQ(audited(u"large files again"_s, 220, {320, 120}).size(), 1);
}

TEST(UiAuditContrast, FollowsWcag)
{
    // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance, so white on black
    // gives 1.05 / 0.05 = 21, the highest value possible.
    EXPECT_NEAR(contrastRatio(qRgb(0, 0, 0), qRgb(255, 255, 255)), 21.0, 0.01);
    // 0x76 is the lightest grey that still reaches 4.5:1 on white, so a small error in the
    // luminance curve would show here.
    EXPECT_NEAR(contrastRatio(qRgb(0x76, 0x76, 0x76), qRgb(255, 255, 255)), 4.54, 0.01);
    // Equal colours give exactly 1, the lowest value, whatever their luminance, hence the much
    // tighter tolerance.
    EXPECT_NEAR(contrastRatio(qRgb(0x12, 0x34, 0x56), qRgb(0x12, 0x34, 0x56)), 1.0, 1e-9);
}

} // namespace

#include "UiAuditTest.moc"
