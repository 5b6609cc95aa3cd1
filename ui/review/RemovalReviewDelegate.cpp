/*
 * Measures and paints the rows of a removal review list and supplies the read-only editor that
 * lies over a row's path. An item row's rectangles come from layoutRow, which serves the height
 * cache, the hit rectangles, the painting and the editor's geometry, so they agree as long as they
 * are given the same row width. Heading rows bypass it and use headingHeight. Fonts, row heights
 * and the button size are filled in on first use by const methods and then kept. The heights are
 * keyed by row number, so clearHeights has to run when the rows change, not only when the view's
 * look does.
 */
#include "ui/review/RemovalReviewDelegate.h"

#include "ui/kit/PaintRecorder.h"
#include "ui/kit/PaintedListView.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitTheme.h"
#include "ui/review/RemovalReviewListModel.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int verticalPadding = 10;
constexpr int textSpacing = 4;
constexpr int buttonSpacing = 12;
constexpr int dividerHeight = 1;
// The heading over the kept copies: the space between the two lists above
// it, the space to its first row below.
constexpr int headingSpaceAbove = 16;
constexpr int headingSpaceBelow = 8;

QString revealText() { return u"Reveal"_s; }

// Control characters such as tabs and anything beyond ASCII may have another width or combine with
// a neighbour, so they rule out counting characters. An empty text passes.
bool isPrintableAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

// Whether every printable ASCII character advances the same width. The
// font's fixed-pitch flag is not enough: some monospaced faces do not set it,
// and a face that sets it may still be replaced by a proportional fallback.
bool asciiAdvancesEqual(const QFontMetricsF &metrics)
{
    const qreal advance = metrics.horizontalAdvance(QChar(u'M'));
    for (char16_t c = 0x20; c < 0x7F; ++c) {
        // The advances are floating-point values, so they are compared with a relative tolerance
        // instead of for exact equality.
        if (!qFuzzyCompare(metrics.horizontalAdvance(QChar(c)), advance)) {
            return false;
        }
    }
    return true;
}

} // namespace

// One of the row's three texts: its font and how it breaks into lines. Long
// lists lay out every row to know their height, so the common cases skip
// QTextLayout: a text that surely fits on one line, and a plain ASCII path in
// a fixed-pitch font, which breaks after a fixed number of characters.
// Painting takes the same decisions, so a row is always as tall as its text.
class RemovalReviewDelegate::RowText final {
public:
    // The initialisers build on each other: m_fixedPitch and m_widest read m_metrics, so m_metrics
    // has to stay declared before them. The larger of the two widths is taken so that the one-line
    // test in quickLines stays cautious if a font reports a small maximum width.
    RowText(const QFont &font, QTextOption::WrapMode wrap)
        : m_font(font), m_metrics(font), m_fixedPitch(asciiAdvancesEqual(m_metrics)),
          m_widest(qMax(m_metrics.maxWidth(), m_metrics.averageCharWidth())), m_wrap(wrap)
    {
    }

    const QFont &font() const { return m_font; }

    int height(const QString &text, int width) const
    {
        if (const auto lines = quickLines(text, width)) {
            // Rounded up once for the whole block, not per line: three lines of 14.2 make 42.6 and
            // give 43.
            return qCeil(lines->size() * m_metrics.height());
        }
        QTextLayout layout(text, m_font);
        return qCeil(layOut(layout, width));
    }

    // Texts are drawn as plain text: neither path takes markup.
    void draw(QPainter *painter, const QWidget *widget, const QString &text, const QColor &colour,
              const QRect &rect) const
    {
        painter->setPen(colour);
        painter->setFont(m_font);
        if (const auto lines = quickLines(text, rect.width())) {
            // Drawing text at a point places its baseline there, not its top, so the first line
            // starts one ascent below the rectangle's top.
            qreal baseline = rect.top() + m_metrics.ascent();
            for (const QString &line : *lines) {
                painter->drawText(QPointF(rect.left(), baseline), line);
                paintrecord::recordText(*painter, widget,
                                        QRect(rect.left(), qRound(baseline - m_metrics.ascent()),
                                              rect.width(), qCeil(m_metrics.height())),
                                        line);
                baseline += m_metrics.height();
            }
            return;
        }
        QTextLayout layout(text, m_font);
        layOut(layout, rect.width());
        layout.draw(painter, rect.topLeft());
        paintrecord::recordText(*painter, widget, rect, text, true);
    }

private:
    // Returns the lines when they can be told without shaping the text, or nullopt when
    // QTextLayout has to decide. Both height and draw ask here first with the same width; a
    // shortcut added to only one of them would let the text outgrow its rectangle.
    std::optional<QStringList> quickLines(const QString &text, int width) const
    {
        // Assumes that each character is as wide as the widest one: 20 characters of at most 15
        // fit in 320 because 300 does. An empty text passes too and yields one empty line, so a
        // row without a detail still keeps that line's height.
        if (text.size() * m_widest <= width) {
            return QStringList{text};
        }
        if (m_wrap == QTextOption::WrapAnywhere && m_fixedPitch && isPrintableAscii(text)) {
            // The division is cut down to whole characters: a width of 100 with an advance of 7
            // gives 14, so 30 characters break into 14, 14 and 2. The minimum of 1 keeps the loop
            // below advancing when the width is less than one character.
            const int perLine = qMax(1, int(width / m_metrics.horizontalAdvance(u'M')));
            QStringList lines;
            for (qsizetype at = 0; at < text.size(); at += perLine) {
                lines.append(text.mid(at, perLine));
            }
            return lines;
        }
        return std::nullopt;
    }

    // Breaks the text into lines of the given width, stacks them from y = 0 and returns the total
    // height. Positions are relative to the layout's origin; draw adds the rectangle's corner
    // later.
    qreal layOut(QTextLayout &layout, int width) const
    {
        QTextOption option;
        option.setWrapMode(m_wrap);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width must be set first: it decides how much text the line takes, and with that
            // its height and where the next line begins.
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        return y;
    }

    QFont m_font;
    QFontMetricsF m_metrics;
    bool m_fixedPitch;
    qreal m_widest;
    QTextOption::WrapMode m_wrap;
};

// The fonts of a row with their metrics, built once because measuring each ASCII character is too
// costly to repeat for every row.
struct RemovalReviewDelegate::RowTexts {
    RowText name{systemFont(13, QFont::Medium), QTextOption::WrapAtWordBoundaryOrAnywhere};
    // A path is one long word: it breaks wherever the line ends.
    RowText path{monospacedFont(11.5), QTextOption::WrapAnywhere};
    RowText detail{systemFont(11.5), QTextOption::WrapAtWordBoundaryOrAnywhere};
    QFont heading = systemFont(14, QFont::DemiBold);
};

namespace {

QString textOf(const QModelIndex &index, int role)
{
    return index.data(role).toString();
}

} // namespace

// The places of one item row, in the same coordinates as the row rectangle passed to layoutRow.
// The button is empty when the view shows none; the height covers both paddings and the divider.
struct RemovalReviewDelegate::RowLayout {
    QRect name;
    QRect path;
    QRect detail;
    QRect button;
    int height = 0;
};

// The view is both the QObject parent, which deletes the delegate, and the source of style, font
// and viewport width.
RemovalReviewDelegate::RemovalReviewDelegate(PaintedListView *view) : QStyledItemDelegate(view), m_view(view) {}

// Defined here because the unique_ptr to RowTexts needs the complete type to delete it, and the
// header only declares that type.
RemovalReviewDelegate::~RemovalReviewDelegate() = default;

const RemovalReviewDelegate::RowTexts &RemovalReviewDelegate::rowTexts() const
{
    if (!m_texts) {
        m_texts = std::make_unique<RowTexts>();
    }
    return *m_texts;
}

bool RemovalReviewDelegate::isHeading(const QModelIndex &index)
{
    return index.data(RemovalReviewListModel::KindRole).toInt()
           == int(RemovalReviewListModel::RowKind::keptHeading);
}

// Has to match paint, which puts the title headingSpaceAbove below the row's top at the same font
// height. A font height of 17 gives 16 + 17 + 8 = 41.
int RemovalReviewDelegate::headingHeight() const
{
    return headingSpaceAbove + QFontMetrics(rowTexts().heading).height() + headingSpaceBelow;
}

void RemovalReviewDelegate::clearHeights()
{
    m_buttonSize = QSize();
    m_heights.clear();
    // No real width is -1, so the next rowHeight call starts a new cache.
    m_heightsWidth = -1;
}

// A default QSize is invalid, which marks the size as not yet asked for. The style adds its own
// frame and margins around the label's size.
QSize RemovalReviewDelegate::buttonSize() const
{
    // Asked for every row of a long list: the style is asked once.
    if (m_buttonSize.isValid()) {
        return m_buttonSize;
    }
    QStyleOptionButton option;
    option.initFrom(m_view);
    option.text = revealText();
    const QFontMetrics metrics = m_view->fontMetrics();
    const QSize content(metrics.horizontalAdvance(option.text), metrics.height());
    m_buttonSize = m_view->style()->sizeFromContents(QStyle::CT_PushButton, &option, content, m_view);
    return m_buttonSize;
}

RemovalReviewDelegate::RowLayout RemovalReviewDelegate::layoutRow(const QModelIndex &index,
                                                                 const QRect &rowRect) const
{
    RowLayout row;
    const QRect content = rowRect.adjusted(focusGutter, 0, -focusGutter, 0);
    // Without the button the texts take the whole row.
    const QSize button = m_view->revealShown() ? buttonSize() : QSize();
    // In a row 400 wide the content is 384; a button of 80 and the gap of 12 leave 292 for the
    // texts. The minimum of 1 keeps a very narrow view from producing a zero or negative wrap
    // width.
    const int textWidth = qMax(1, content.width() - (button.isEmpty() ? 0 : buttonSpacing + button.width()));
    const int left = content.left();
    const int top = content.top() + verticalPadding;

    const RowTexts &texts = rowTexts();
    int y = top;
    // Each call moves y below the text it has placed, so the order of the three calls below is the
    // order on screen. QRect::bottom() is the last row of pixels inside the rectangle, hence the +
    // 1: a text at 10 with height 16 ends at 25, and the next starts at 30.
    const auto place = [&](const QString &text, const RowText &style) {
        const QRect rect(left, y, textWidth, style.height(text, textWidth));
        y = rect.bottom() + 1 + textSpacing;
        return rect;
    };
    row.name = place(textOf(index, RemovalReviewListModel::NameRole), texts.name);
    row.path = place(textOf(index, RemovalReviewListModel::PathRole), texts.path);
    row.detail = place(textOf(index, RemovalReviewListModel::DetailRole), texts.detail);

    int contentBottom = row.detail.bottom() + 1;
    if (!button.isEmpty()) {
        row.button = QRect(QPoint(content.left() + content.width() - button.width(), top), button);
        // Short texts may end above the button's lower edge; the row must then be tall enough for
        // the button.
        contentBottom = qMax(contentBottom, row.button.bottom() + 1);
    }
    // Subtracting the row's top turns a position into a height, so a row measures the same
    // wherever it is drawn. With texts of 16, 28 and 14 from top 0, the detail ends at 76 and the
    // height is 76 + 10 + 1 = 87.
    row.height = contentBottom + verticalPadding + dividerHeight - rowRect.top();
    return row;
}

// Keeps heights for one width at a time: another width drops them all, since the texts wrap
// differently. Measuring passes a rectangle of height 0, which works because layoutRow reads only
// its position and width.
int RemovalReviewDelegate::rowHeight(const QModelIndex &index, int width) const
{
    if (width != m_heightsWidth) {
        m_heights.clear();
        m_heightsWidth = width;
    }
    const auto found = m_heights.constFind(index.row());
    if (found != m_heights.constEnd()) {
        return *found;
    }
    const int height = isHeading(index) ? headingHeight() : layoutRow(index, QRect(0, 0, width, 0)).height;
    m_heights.insert(index.row(), height);
    return height;
}

// Lays the row out anew on each call, so the result follows the position of rowRect.
QRect RemovalReviewDelegate::pathRect(const QModelIndex &index, const QRect &rowRect) const
{
    return isHeading(index) ? QRect() : layoutRow(index, rowRect).path;
}

QRect RemovalReviewDelegate::revealButtonRect(const QModelIndex &index, const QRect &rowRect) const
{
    return isHeading(index) ? QRect() : layoutRow(index, rowRect).button;
}

void RemovalReviewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const AppTheme theme = appTheme(m_view);
    const QColor primary = kitColor(KitColor::primaryText, theme);
    const RowTexts &texts = rowTexts();
    if (isHeading(index)) {
        const QFontMetrics metrics(texts.heading);
        const QRect title(option.rect.left() + focusGutter, option.rect.top() + headingSpaceAbove,
                          option.rect.width() - 2 * focusGutter, metrics.height());
        painter->save();
        painter->setFont(texts.heading);
        painter->setPen(primary);
        // The heading stays on one line and is elided if too long, because headingHeight leaves
        // room for a single line.
        paintrecord::drawText(*painter, m_view, title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              metrics.elidedText(index.data().toString(), Qt::ElideRight, title.width()));
        painter->restore();
        return;
    }
    const RowLayout row = layoutRow(index, option.rect);

    painter->save();
    texts.name.draw(painter, m_view, textOf(index, RemovalReviewListModel::NameRole), primary, row.name);
    // An open editor shows the path itself, selectable.
    if (m_view->indexWidget(index) == nullptr) {
        texts.path.draw(painter, m_view, textOf(index, RemovalReviewListModel::PathRole), primary,
                        row.path);
    }
    texts.detail.draw(painter, m_view, textOf(index, RemovalReviewListModel::DetailRole),
                      kitColor(KitColor::secondaryText, theme), row.detail);

    if (!row.button.isEmpty()) {
        QStyleOptionButton button;
        button.initFrom(m_view);
        button.rect = row.button;
        button.text = revealText();
        // initFrom copies the view's own state, so without this the buttons would look focused
        // whenever the list has the focus.
        button.state &= ~QStyle::State_HasFocus;
        button.state |= m_view->isPressed(index, RowAction::reveal) ? QStyle::State_Sunken : QStyle::State_Raised;
        m_view->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_view);
    }

    // Takes the last row of pixels in the row, the one that layoutRow added to the height as
    // dividerHeight.
    const QRect divider(option.rect.left() + focusGutter, option.rect.bottom() + 1 - dividerHeight,
                        option.rect.width() - 2 * focusGutter, dividerHeight);
    painter->fillRect(divider, kitColor(KitColor::separator, theme));
    painter->restore();
}

// The texts wrap to the viewport, so only the height matters and the hint asks for no width of its
// own.
QSize RemovalReviewDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int width = m_view->viewport()->width();
    return {0, rowHeight(index, width)};
}

// Font, wrap mode, missing frame and zero margin follow the way paint draws the path, so the text
// stays in place when the editor opens. A change to the path's style in RowTexts needs its
// counterpart here.
QWidget *RemovalReviewDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                             const QModelIndex &) const
{
    auto *editor = new QPlainTextEdit(parent);
    editor->setReadOnly(true);
    editor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    editor->setFrameShape(QFrame::NoFrame);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor->setWordWrapMode(QTextOption::WrapAnywhere);
    editor->setTabChangesFocus(true);
    // The default margin would shift the text away from the painted path and shorten its lines.
    editor->document()->setDocumentMargin(0);
    editor->setFont(rowTexts().path.font());
    // It lies over the row, which shows through it.
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, kitColor(KitColor::primaryText, appTheme(m_view)));
    editor->setPalette(palette);
    return editor;
}

void RemovalReviewDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *text = qobject_cast<QPlainTextEdit *>(editor)) {
        text->setPlainText(textOf(index, RemovalReviewListModel::PathRole));
    }
}

// Left empty on purpose, since the base class would write the editor's text back to the model.
void RemovalReviewDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // Read-only: the editor exists to select and copy the path.
}

void RemovalReviewDelegate::updateEditorGeometry(QWidget *editor,
                                                 const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    // One spare line: the editor's own wrapping may differ from ours by a
    // character, and it has no scroll bar to reach a hidden last line.
    const QRect path = pathRect(index, option.rect);
    // Only the bottom edge moves, so the first line still lies on the painted one.
    editor->setGeometry(path.adjusted(0, 0, 0, editor->fontMetrics().height()));
}

bool RemovalReviewDelegate::eventFilter(QObject *object, QEvent *event)
{
    // Tab leaves the path instead of walking from row to row, so the keyboard
    // can always reach the checkboxes below the list.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            if (auto *editor = qobject_cast<QWidget *>(object)) {
                // NoHint closes the editor without opening another; the base class would ask for
                // the next or previous item instead. Returning true then keeps the key from being
                // handled a second time.
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                return true;
            }
        }
    }
    // Other keys and events, such as Escape or a loss of focus, keep the standard editor handling.
    return QStyledItemDelegate::eventFilter(object, event);
}
