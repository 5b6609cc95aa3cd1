/*
 * Renders a widget tree into an image and measures that picture, together with the live widgets,
 * for faults of legibility, layout, focus and accessible naming. `auditWidget` grabs the root
 * while a `Collector` is installed as the paint recorder, so the texts, edges and rows reported
 * during painting belong to the same picture as the pixels. It then walks the widgets through the
 * checks of `Audit`, and after them the recorded items. The checks work in root coordinates
 * wherever they read the image, and append to one list of faults. What pickers showed is the one
 * thing that can outlast a call, when the caller hands in its own `PickerChoices`.
 */
#include "gallery/UiAudit.h"

#include "ui/kit/ElidedComboBox.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/PaintRecorder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QStyleOptionComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedLayout>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Contrast ratios run from 1 (the same colour) to 21 (black on white). `isLarge` decides which of
// the two text limits a font has to meet.
constexpr double normalTextContrast = 4.5;
constexpr double largeTextContrast = 3.0;
constexpr double edgeContrast = 3.0;
// The smallest size that still passes: 11 px is accepted, 10 px is reported.
constexpr int smallestTextPixels = 11;
// The padding a painted row keeps at its trailing edge.
constexpr int rowEndPadding = 12;

// Siblings placed over each other on purpose, by object name.
const std::set<QString> &stackedOnPurpose()
{
    // The set is empty, so it exempts nothing. A name put here spares that object the overlap
    // check against its siblings, but not the check that it stays inside its parent.
    static const std::set<QString> names{};
    return names;
}

// Keeps what is reported during the grab, in painting order, because the checks need the finished
// image and can't run while the painting still goes on.
class Collector final : public PaintRecorder {
public:
    void text(const Text &text) override { texts.append(text); }
    void edge(const Edge &edge) override { edges.append(edge); }
    void row(const Row &row) override { rows.append(row); }

    QList<Text> texts;
    QList<Edge> edges;
    QList<Row> rows;
};

// Turns one sRGB channel into linear light, from 0 for 0 to 1 for 255. The curve isn't straight:
// 128, half of the range, gives only about 0.216. Very dark values take the linear branch.
double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1, and green counts most. The alpha
// byte is not read, so a translucent colour must go through `over` first.
double luminance(QRgb rgb)
{
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

// Blends a possibly translucent colour onto an opaque one, since contrast is defined between
// opaque colours only. Black with an alpha of 128 over white gives 127 in each channel: 255 × (1 -
// 128/255).
QRgb over(const QColor &colour, QRgb below)
{
    const double a = colour.alphaF();
    const auto mix = [a](int top, int bottom) { return int(std::lround(top * a + bottom * (1 - a))); };
    return qRgb(mix(colour.red(), qRed(below)), mix(colour.green(), qGreen(below)),
                mix(colour.blue(), qBlue(below)));
}

// Gives a fault something to be found by: `QPushButton#save` when the widget has an object name,
// else `QLabel in #header` with the nearest named ancestor, else the class name alone.
QString nameOf(const QWidget *widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) {
        return name + u'#' + widget->objectName();
    }
    for (const QWidget *up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (!up->objectName().isEmpty()) {
            return name + u" in #"_s + up->objectName();
        }
    }
    return name;
}

// Asks `QFontInfo`, which describes the font really matched. `QFont::pixelSize()` is -1 for a font
// whose size was set in points.
int pixelSize(const QFont &font) { return QFontInfo(font).pixelSize(); }

// Titles and headings: what a shortened form hurts most. Paths and details
// are shortened in the middle on purpose.
bool isTitle(const QFont &font) { return pixelSize(font) >= 15 || font.weight() >= QFont::DemiBold; }

// Sizes are in pixels. At 16 px a bold font counts as large and needs 3:1, a regular one needs
// 4.5:1. DemiBold, which is enough for `isTitle`, is not enough here.
bool isLarge(const QFont &font)
{
    const int size = pixelSize(font);
    return size >= 18 || (size >= 14 && font.weight() >= QFont::Bold);
}

// A button's text as shown: "&&" is an ampersand, a lone "&" marks the
// shortcut letter.
QString shownText(const QString &text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The increment inside the condition steps over the marker, so the character after it is
        // added below even when it is another "&": "Save && &Exit" becomes "Save & Exit". A lone
        // "&" at the very end has nothing after it and is dropped.
        if (text[i] == u'&' && ++i == text.size()) {
            break;
        }
        shown += text[i];
    }
    return shown;
}

QString colourText(QRgb rgb) { return QColor(rgb).name(); }

// The rendered screen and where each widget is on it.
class Audit {
public:
    Audit(QWidget *root, QImage image) : m_root(root), m_image(std::move(image)) {}

    QList<UiFault> faults;

    // The part of `widget` the user can see, in root coordinates (empty when
    // it is scrolled or clipped away).
    QRect visibleRect(const QWidget *widget) const
    {
        // Starts from the whole widget and lets each ancestor cut it: a label 100 px wide that
        // begins at x 80 of a viewport 120 px wide keeps 40 px. Siblings lying over the widget are
        // not taken into account.
        QRect rect = widget->rect().translated(offset(widget));
        // The climb stops at the root and is skipped for the root itself, because `offset` relies
        // on `mapTo`, whose target must be an ancestor of the widget. That no longer holds above
        // the root.
        for (const QWidget *up = widget->parentWidget(); up != nullptr && widget != m_root;
             up = up->parentWidget()) {
            rect &= up->rect().translated(offset(up));
            if (up == m_root) {
                break;
            }
        }
        return rect & m_image.rect();
    }

    // Painted and style rectangles come in the widget's own coordinates. They must be moved by
    // this before they are compared with `visibleRect` or used to read pixels.
    QPoint offset(const QWidget *widget) const
    {
        return widget == m_root ? QPoint() : widget->mapTo(m_root, QPoint());
    }

    // The colour most pixels of `area` have, leaving out those in `skip`.
    QRgb mostCommon(const QRect &area, const QRect &skip = {}) const
    {
        // Works as a measure of a background because glyphs usually cover fewer pixels than what
        // lies behind them. On a tie the colour that reached the count first wins. An empty area,
        // or one wholly inside `skip`, gives white.
        QHash<QRgb, int> counts;
        const QRect inside = area & m_image.rect();
        QRgb best = qRgb(255, 255, 255);
        int bestCount = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(m_image.constScanLine(y));
            for (int x = inside.left(); x <= inside.right(); ++x) {
                if (skip.contains(x, y)) {
                    continue;
                }
                // Sets the alpha byte to a fixed value, so that pixels of the same colour share
                // one key in the hash.
                const QRgb pixel = line[x] | 0xFF000000u;
                const int count = ++counts[pixel];
                if (count > bestCount) {
                    bestCount = count;
                    best = pixel;
                }
            }
        }
        return best;
    }

    // The background behind a text.
    QRgb dominant(const QRect &rect) const { return mostCommon(rect); }

    // The colour around `rect`, outside it.
    QRgb surrounding(const QRect &rect) const { return mostCommon(rect.adjusted(-3, -3, 3, 3), rect); }

    // The strongest contrast between the outline band of `rect` (its outer
    // two pixels) and `against`.
    double outlineContrast(const QRect &rect, QRgb against) const
    {
        // Starts at 1, the lowest ratio there is, which is also the answer when `rect` lies
        // outside the image. The maximum is taken, not an average, so that blended corner pixels
        // don't pull down an outline that is clear elsewhere.
        double best = 1.0;
        const QRect area = rect & m_image.rect();
        const QRect inner = rect.adjusted(2, 2, -2, -2);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(m_image.constScanLine(y));
            for (int x = area.left(); x <= area.right(); ++x) {
                if (!inner.contains(x, y)) {
                    best = qMax(best, contrastRatio(line[x] | 0xFF000000u, against));
                }
            }
        }
        return best;
    }

    // Turns the widget into its name at once, so a fault holds no pointer and can be read after
    // the widgets are gone.
    void fault(const QWidget *widget, const QString &check, const QString &figures)
    {
        faults.append({nameOf(widget), check, figures});
    }

    // `textRect` is in root coordinates. The text colour comes from the caller and not from the
    // image, because antialiasing blends the pixels of glyphs with what is behind them. The size
    // is judged even for an empty rectangle; the contrast needs pixels and is then left out.
    void checkText(const QWidget *widget, const QRect &textRect, const QColor &colour,
                   const QFont &font, const QString &text)
    {
        const int size = pixelSize(font);
        if (size < smallestTextPixels) {
            fault(widget, u"text too small"_s, u"%1 px < %2 px \"%3\""_s.arg(size).arg(smallestTextPixels).arg(text.left(40)));
        }
        if (textRect.isEmpty()) {
            return;
        }
        // The rectangle may hug the glyphs, so 2 px more on each side bring in extra background to
        // outvote them. Callers that have a border nearby shrink their rectangle by more than
        // these 2 px.
        const QRgb background = dominant(textRect.adjusted(-2, -2, 2, 2));
        const QRgb foreground = over(colour, background);
        const double ratio = contrastRatio(foreground, background);
        const double needed = isLarge(font) ? largeTextContrast : normalTextContrast;
        // The small allowance keeps a ratio that would be printed as the limit itself from
        // failing: 4.496 passes against 4.5, while 4.49 is reported. The other contrast checks use
        // the same one.
        if (ratio + 0.005 < needed) {
            fault(widget, u"text contrast"_s,
                  u"%1:1 < %2:1 (%3 on %4, %5 px) \"%6\""_s.arg(ratio, 0, 'f', 2)
                      .arg(needed, 0, 'f', 1)
                      .arg(colourText(foreground), colourText(background))
                      .arg(size)
                      .arg(text.left(40)));
        }
    }

    // One pixel of excess is let through for rounding: 101 px in a room of 100 passes, 102 is
    // reported. A needed width or height of 0 switches that direction off, which callers use where
    // only the other one matters.
    void checkFits(const QWidget *widget, const QSize &needed, const QSize &room, const QString &text)
    {
        if (needed.width() > room.width() + 1 || needed.height() > room.height() + 1) {
            fault(widget, u"clipped text"_s,
                  u"needs %1 × %2, has %3 × %4 \"%5\""_s.arg(needed.width())
                      .arg(needed.height())
                      .arg(room.width())
                      .arg(room.height())
                      .arg(text.left(40)));
        }
    }

    void checkEdge(const QWidget *widget, const QString &what, const QRect &rect)
    {
        // `rect` is in root coordinates.
        const QRect shown = rect & visibleRect(widget);
        // An edge that is partly cut off is not judged, since the pixels around it would belong to
        // whatever cuts it. One under 4 px either way is passed over too.
        if (shown.width() < 4 || shown.height() < 4 || shown != rect) {
            return;
        }
        // The outline is held against the commonest colour in the 3 px frame outside it, not
        // against the fill inside, so a control may pass either by its border or by a fill that
        // differs from its surroundings.
        const QRgb outside = surrounding(rect);
        const double ratio = outlineContrast(rect, outside);
        if (ratio + 0.005 < edgeContrast) {
            fault(widget, what + u" edge"_s,
                  u"%1:1 < 3:1 against %2"_s.arg(ratio, 0, 'f', 2).arg(colourText(outside)));
        }
    }

    void label(const QLabel *label)
    {
        const QString text = label->text();
        if (text.isEmpty()) {
            return;
        }
        // Follows the label's own rule for `AutoText`. Rich text is reduced to its plain text
        // first, or the tags would be measured as if they were shown.
        const bool rich = label->textFormat() == Qt::RichText
                          || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        QString plain = text;
        if (rich) {
            QTextDocument document;
            document.setHtml(text);
            plain = document.toPlainText();
        }
        const QRect contents = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                              -label->margin(), -label->margin());
        const QFontMetrics metrics(label->font());
        QSize needed;
        // Wrapped text breaks to the width it gets, so only the height can be short. It is
        // compared with the whole label's height and not with `contents`, because `heightForWidth`
        // already includes the margins.
        if (label->wordWrap()) {
            needed = {0, label->heightForWidth(label->width())};
            checkFits(label, needed, {contents.width(), label->height()}, plain);
        } else {
            needed = metrics.boundingRect(QRect(), int(label->alignment()), plain).size();
            checkFits(label, needed, contents.size(), plain);
        }
        // Places a rectangle of the text's size where the alignment puts it, so that the
        // background is sampled behind the text and not across a wide, mostly empty label. Wrapped
        // text is taken to fill the contents.
        const QSize drawn = label->wordWrap() ? contents.size() : needed.boundedTo(contents.size());
        const QRect textRect = QStyle::alignedRect(label->layoutDirection(), label->alignment(), drawn,
                                                   contents);
        // The Active group is named outright, so the colour does not depend on whether the window
        // happens to be active during the audit. The other palette lookups for text do the same.
        const QColor colour = label->palette().color(QPalette::Active, label->foregroundRole());
        checkText(label, (textRect.translated(offset(label))) & visibleRect(label), colour,
                  label->font(), plain);
    }

    // A progress indicator must stand out from what it is painted on, as any
    // graphic the user needs (WCAG 2.1 non-text contrast).
    void indicator(const QWidget *widget)
    {
        // Measured only when the whole widget is visible, since the colour around a cut one would
        // be that of its neighbours.
        const QRect rect = visibleRect(widget);
        if (rect != widget->rect().translated(offset(widget)) || rect.isEmpty()) {
            return;
        }
        const QRgb outside = surrounding(rect);
        // One pixel that stands out is enough, wherever it lies: an indicator may fill only a part
        // of its rectangle, so a commonest colour could well be its empty part.
        double best = 1.0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(m_image.constScanLine(y));
            for (int x = rect.left(); x <= rect.right(); ++x) {
                best = qMax(best, contrastRatio(line[x] | 0xFF000000u, outside));
            }
        }
        if (best + 0.005 < edgeContrast) {
            fault(widget, u"progress indicator contrast"_s,
                  u"%1:1 < 3:1 against %2, %3 × %4"_s.arg(best, 0, 'f', 2).arg(colourText(outside))
                      .arg(rect.width()).arg(rect.height()));
        }
    }

    void button(const QAbstractButton *button)
    {
        const QString text = button->text();
        // Having no text is not a fault by itself: an icon or a visible direct child, such as an
        // indicator laid into the button, counts as content. Only push buttons are reported; other
        // kinds may paint themselves.
        if (text.isEmpty() && button->icon().isNull()) {
            // An empty button reads as broken unless something shows in it.
            const QList<QWidget *> inside = button->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
            const bool shows = std::any_of(inside.cbegin(), inside.cend(),
                                           [button](const QWidget *w) { return w->isVisibleTo(button); });
            if (!shows && qobject_cast<const QPushButton *>(button) != nullptr) {
                fault(button, u"empty button"_s, u"no text, symbol or indicator"_s);
            }
        }
        if (text.isEmpty()) {
            return;
        }
        QString plain = text;
        plain.remove(u'&');
        // The size hint covers the text together with the style's padding and any icon, so it is
        // compared with the whole button and not with an inner rectangle.
        checkFits(button, button->sizeHint(), button->size(), plain);
        const bool checkLike = qobject_cast<const QCheckBox *>(button) != nullptr
                               || qobject_cast<const QRadioButton *>(button) != nullptr;
        QRect textRect = button->rect();
        // The style says where the text starts beside the indicator. Sampling the whole widget
        // would mix the box or circle into the background.
        if (checkLike) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text;
            const auto element = qobject_cast<const QCheckBox *>(button) != nullptr
                                     ? QStyle::SE_CheckBoxContents
                                     : QStyle::SE_RadioButtonContents;
            textRect = button->style()->subElementRect(element, &option, button);
        } else {
            // Keeps the button's border out of the sample. `checkText` grows the rectangle by 2 px
            // again, which still leaves 2 px to the edge.
            textRect = textRect.adjusted(4, 4, -4, -4);
        }
        const QPalette::ColorRole role = checkLike ? QPalette::WindowText : QPalette::ButtonText;
        checkText(button, textRect.translated(offset(button)) & visibleRect(button),
                  button->palette().color(QPalette::Active, role), button->font(), plain);
    }

    void lineEdit(const QLineEdit *edit)
    {
        // An empty field is judged by its placeholder, in the placeholder's colour. The length is
        // not checked against the field, as a line edit scrolls its text.
        const bool placeholder = edit->text().isEmpty();
        const QString text = placeholder ? edit->placeholderText() : edit->text();
        if (!text.isEmpty()) {
            const QColor colour = edit->palette().color(
                QPalette::Active, placeholder ? QPalette::PlaceholderText : QPalette::Text);
            checkText(edit, visibleRect(edit).adjusted(3, 3, -3, -3), colour, edit->font(), text);
        }
        // A field without a frame, or one that can't be typed into, is not required to show an
        // edge.
        if (edit->hasFrame() && !edit->isReadOnly()) {
            checkEdge(edit, u"text field"_s, edit->rect().translated(offset(edit)));
        }
    }

    void plainTextEdit(const QPlainTextEdit *edit)
    {
        const QString text = edit->toPlainText();
        if (text.isEmpty()) {
            return;
        }
        const QWidget *viewport = edit->viewport();
        // The pixels are those of the viewport, which leaves out the frame and the scroll bars,
        // while font, colour and the reported name are the editor's. The first line merely serves
        // as the quote in the fault.
        checkText(edit, visibleRect(viewport), edit->palette().color(QPalette::Active, QPalette::Text),
                  edit->font(), text.section(u'\n', 0, 0));
    }

    void checkBoxEdge(const QCheckBox *box)
    {
        // Unticked, the box has only its outline to show where it is. A ticked or partly ticked
        // one is left out.
        if (box->checkState() != Qt::Unchecked) {
            return;
        }
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        checkEdge(box, u"unticked checkbox"_s, indicator.translated(offset(box)));
    }

    void scrollBar(const QScrollBar *bar)
    {
        // Without a range there is nothing to scroll and no handle position worth judging.
        if (bar->maximum() <= bar->minimum()) {
            return;
        }
        // `initStyleOption` is protected in `QScrollBar`, so the option is filled in by hand.
        // Range, position, page step and direction must all match the bar, or the style works out
        // a handle in another place than the painted one and the wrong pixels are compared.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        if (bar->orientation() == Qt::Horizontal) {
            option.state |= QStyle::State_Horizontal;
        }
        const QRect handle = bar->style()
                                 ->subControlRect(QStyle::CC_ScrollBar, &option,
                                                  QStyle::SC_ScrollBarSlider, bar)
                                 .translated(offset(bar));
        // A handle this thin has too few pixels of its own for a commonest colour to mean much.
        if (handle.width() < 3 || handle.height() < 3) {
            return;
        }
        // A bar that is partly cut off is skipped, for the handle could lie in the hidden part.
        const QRect whole = visibleRect(bar);
        if (whole != bar->rect().translated(offset(bar))) {
            return;
        }
        // The groove is what the bar shows beside the handle.
        const QRgb groove = mostCommon(whole, handle);
        const QRgb fill = dominant(handle);
        const double ratio = contrastRatio(fill, groove);
        if (ratio + 0.005 < edgeContrast) {
            fault(bar, u"scroll bar handle edge"_s,
                  u"%1:1 < 3:1 (%2 on %3)"_s.arg(ratio, 0, 'f', 2).arg(colourText(fill), colourText(groove)));
        }
    }

    // A widget that hands its focus on (a scroll area's viewport) is no stop.
    static bool takesTabFocus(const QWidget *widget)
    {
        // `Qt::TabFocus` is a bit that `StrongFocus` and `WheelFocus` contain as well, hence the
        // mask and not a comparison.
        return (widget->focusPolicy() & Qt::TabFocus) && widget->focusProxy() == nullptr;
    }

    // A control the keyboard reaches must tell a screen reader what it is.
    void focusName(const QWidget *widget)
    {
        if (!takesTabFocus(widget)) {
            return;
        }
        // The query takes a non-const object, hence the cast. The interface belongs to Qt's own
        // cache and must not be deleted here.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(const_cast<QWidget *>(widget));
        // A name made of spaces counts as none. The role in the message helps to tell what kind of
        // control it is; -1 stands for a widget that has no accessible interface at all.
        if (accessible == nullptr || accessible->text(QAccessible::Name).trimmed().isEmpty()) {
            fault(widget, u"focusable without a name"_s,
                  u"no accessible name (role %1)"_s.arg(accessible != nullptr ? int(accessible->role()) : -1));
        }
    }

    // What a button shows is part of what a reader (or speech control)
    // calls it (WCAG 2.1 label in name): its visible text within its name.
    void labelInName(const QAbstractButton *button)
    {
        // Qt's own buttons read "&" as the mark of a shortcut letter; a
        // button that paints its own text shows it as it is.
        const bool marksShortcuts = qobject_cast<const QPushButton *>(button) != nullptr
                                    || qobject_cast<const QToolButton *>(button) != nullptr
                                    || qobject_cast<const QCheckBox *>(button) != nullptr
                                    || qobject_cast<const QRadioButton *>(button) != nullptr;
        // Both sides are simplified, so a line break in the text matches a space in the name, and
        // case is ignored. The text "&Save" with the name "Save file" passes; "Delete" with the
        // name "Remove" is reported.
        const QString label = (marksShortcuts ? shownText(button->text()) : button->text()).simplified();
        if (label.isEmpty()) {
            return;
        }
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(const_cast<QAbstractButton *>(button));
        const QString name = accessible != nullptr ? accessible->text(QAccessible::Name).simplified() : QString();
        if (!name.contains(label, Qt::CaseInsensitive)) {
            fault(button, u"name without its label"_s, u"\"%1\" not in the name \"%2\""_s.arg(label, name));
        }
    }

    // The focus must show at 3:1 against what it is drawn on (WCAG 2.1
    // non-text contrast): the kit's ring against the colour around the
    // control, or a widget's own indicator against its own background.
    void focusIndicator(const QWidget *widget)
    {
        // A Tab stop, or what the screen gave the focus to (a heading).
        if (!takesTabFocus(widget) && widget != widget->window()->focusWidget()) {
            return;
        }
        // Widgets that neither draw their own indicator nor get the kit's ring are not measured.
        const bool own = widget->property(focusring::ownIndicatorProperty).toBool();
        if (!own && !focusring::surrounds(widget)) {
            return;
        }
        const QRect shown = visibleRect(widget);
        // The ring lies outside the control, so its rectangle is the control's grown by the margin
        // on each side.
        const QRect ring = widget->rect().translated(offset(widget)).adjusted(
            -focusring::margin, -focusring::margin, focusring::margin, focusring::margin);
        // Around the ring, which may be drawn there now.
        const QRgb beneath = own ? mostCommon(shown) : mostCommon(ring.adjusted(-2, -2, 2, 2), ring);
        // The colour is taken from the theme and not from the image, so the check works for every
        // control in one grab, though at most one of them has the focus.
        const QRgb drawn = focusring::colour(appTheme(widget)).rgb();
        const double ratio = contrastRatio(drawn, beneath);
        if (ratio + 0.005 < edgeContrast) {
            fault(widget, u"focus indicator contrast"_s,
                  u"%1:1 < 3:1 (%2 on %3)"_s.arg(ratio, 0, 'f', 2).arg(colourText(drawn), colourText(beneath)));
        }
        // The ring goes around the control, as far out as the window lets it:
        // a control flush with the window's edge loses a side of it.
        const QWidget *window = widget->window();
        // Here the coordinates are those of the window, not of the root, because the root may be
        // just a part of the window and the ring is limited by the window's edge.
        const int m = focusring::margin;
        const QRect around = QRect(widget->mapTo(window, QPoint()), widget->size()).adjusted(-m, -m, m, m);
        // An indicator of the widget's own has no ring around it that could be cut. A control
        // partly scrolled away is skipped, since its ring is expected to be cut along with it.
        if (own || shown != widget->rect().translated(offset(widget))) {
            return;
        }
        if (!window->rect().contains(around)) {
            fault(widget, u"focus ring outside the window"_s,
                  u"ring %1,%2 %3 × %4 in a window of %5 × %6"_s.arg(around.x()).arg(around.y())
                      .arg(around.width()).arg(around.height()).arg(window->width()).arg(window->height()));
        }
        ringCutByAParent(widget);
    }

    // The kit draws the ring over the nearest ancestor with room for all of
    // it, never out of a scrolled content (it scrolls with it): an ancestor
    // without that room from there up cuts it, and so does a scrolled
    // content without it.
    void ringCutByAParent(const QWidget *widget)
    {
        const int m = focusring::margin;
        // Becomes true at the first ancestor with room for the whole ring. Before that, a tight
        // ancestor does no harm, as the ring is drawn further up; after it, a tight one cuts. With
        // a margin of 3, a control at 0,0 of a box needs -3 and doesn't fit there, but with that
        // box at 10,10 of a panel the ring starts at 7,7 and can fit.
        bool drawn = false;
        for (const QWidget *up = widget->parentWidget(); up != nullptr && !up->isWindow(); up = up->parentWidget()) {
            // Worked out anew for each ancestor, in that ancestor's coordinates, so it can be
            // compared with its `rect()` directly. The window itself is left to `focusIndicator`.
            const QRect ring = QRect(widget->mapTo(up, QPoint()), widget->size()).adjusted(-m, -m, m, m);
            const bool scrolled = isScrolledContent(up);
            if (up->rect().contains(ring)) {
                drawn = true;
            } else if (drawn || scrolled) {
                fault(widget, u"focus ring cut by its parent"_s,
                      u"ring %1,%2 %3 × %4 in %5 of %6 × %7"_s.arg(ring.x()).arg(ring.y())
                          .arg(ring.width()).arg(ring.height())
                          .arg(nameOf(up)).arg(up->width()).arg(up->height()));
                return;
            }
            // The ring scrolls with this content, so the viewport above it may cut the ring like
            // anything else scrolled, and the climb ends here.
            if (scrolled) {
                return;
            }
        }
    }

    static bool isScrolledContent(const QWidget *widget)
    {
        // Being inside a scroll area is not enough: the parent has to be the area's viewport
        // itself. That tells the scrolled content from the area's other children and from widgets
        // deeper in the content.
        const QWidget *viewport = widget->parentWidget();
        const auto *area = viewport != nullptr
                               ? qobject_cast<const QAbstractScrollArea *>(viewport->parentWidget())
                               : nullptr;
        return area != nullptr && area->viewport() == viewport;
    }

    // A picker's choice shortened here while a picker shows it whole in a
    // window of the same size, here or on a screen audited before.
    void pickerChoice(const PaintRecorder::Text &text, PickerChoices &pickers)
    {
        // An empty `fullText` means that the recorded text is already the whole one. The full text
        // is the key, so a shortened and a whole showing of the same choice end up in one list.
        const QString full = text.fullText.isEmpty() ? text.text : text.fullText;
        const PickerChoices::Shown shown{pickers.place, nameOf(text.surface), text.surface->window()->size(),
                                         text.text == full};
        QList<PickerChoices::Shown> &seen = pickers.shown[full];
        for (const PickerChoices::Shown &other : std::as_const(seen)) {
            // Only a shortened and a whole showing at the same window size contradict each other;
            // in a smaller window there may be good reason to shorten.
            if (other.window != shown.window || other.whole == shown.whole) {
                continue;
            }
            // Either one may have come first, so the two are sorted out here. The fault always
            // names the shortened picker, even when that was recorded in an earlier audit and the
            // whole one is being looked at now.
            const PickerChoices::Shown &shortened = shown.whole ? other : shown;
            const PickerChoices::Shown &whole = shown.whole ? shown : other;
            // Appended directly and not through `fault`, which needs a widget: of an earlier
            // showing only the recorded name is left.
            faults.append({shortened.picker, u"picker text shortened, whole elsewhere"_s,
                           u"\"%1\" shortened%2, shown whole by %3%4 at %5 × %6"_s.arg(full.left(40))
                               .arg(shortened.place.isEmpty() ? QString() : u" in "_s + shortened.place)
                               .arg(whole.picker)
                               .arg(whole.place.isEmpty() ? QString() : u" in "_s + whole.place)
                               .arg(shown.window.width())
                               .arg(shown.window.height())});
            // One contradiction is enough for each showing, however many earlier ones disagree
            // with it.
            break;
        }
        // Added after the loop, which walks this same list by reference, and added whether or not
        // a fault was found, so that later showings are compared with it.
        seen.append(shown);
    }

    // Layout-managed siblings that cross each other or leave their parent.
    void layoutOf(const QWidget *parent)
    {
        QList<const QWidget *> placed;
        const QLayout *layout = parent->layout();
        // Handled apart, because its panes would not be found through `layout()`.
        if (const auto *split = qobject_cast<const QSplitter *>(parent)) {
            // A splitter places its panes without a layout.
            for (int i = 0; i < split->count(); ++i) {
                if (split->widget(i)->isVisibleTo(parent)) {
                    placed.append(split->widget(i));
                }
            }
        } else if (layout == nullptr) {
            return;
        }
        // Stacked pages lie over each other by design, but each must fit.
        const bool stacked = qobject_cast<const QStackedLayout *>(layout) != nullptr;
        for (const QObject *object : parent->children()) {
            const auto *child = qobject_cast<const QWidget *>(object);
            // Children that the layout does not manage are placed by hand and may lie over others.
            // Hidden ones, separate windows and those without a size take up no room on the
            // screen.
            if (layout != nullptr && child != nullptr && !child->isWindow()
                && child->isVisibleTo(parent) && managedBy(layout, child) && !child->size().isEmpty()) {
                placed.append(child);
            }
        }
        for (qsizetype i = 0; i < placed.size(); ++i) {
            const QWidget *a = placed[i];
            // `geometry()` is in the parent's coordinates, so it compares directly with the
            // parent's `rect()`.
            if (!parent->rect().contains(a->geometry())) {
                fault(a, u"outside its parent"_s,
                      u"%1,%2 %3 × %4 in %5 × %6"_s.arg(a->x()).arg(a->y()).arg(a->width()).arg(a->height())
                          .arg(parent->width()).arg(parent->height()));
            }
            // Starting at `i + 1` visits each pair once, and the fault goes to the one that comes
            // first in `placed`. Siblings that merely touch have an empty intersection and pass.
            for (qsizetype j = i + 1; !stacked && j < placed.size(); ++j) {
                const QWidget *b = placed[j];
                const QRect both = a->geometry() & b->geometry();
                if (both.isEmpty() || stackedOnPurpose().contains(a->objectName())
                    || stackedOnPurpose().contains(b->objectName())) {
                    continue;
                }
                fault(a, u"overlaps a sibling"_s,
                      u"%1 by %2 × %3"_s.arg(nameOf(b)).arg(both.width()).arg(both.height()));
            }
        }
    }

    // Content laid out wider than the scroll area shows, with no way to
    // scroll sideways to it: it runs off under the edge or the scroll bar.
    void scrollContent(const QScrollArea *area)
    {
        const QWidget *content = area->widget();
        const QScrollBar *sideways = area->horizontalScrollBar();
        // If the horizontal bar is shown and has a range, the user can reach the rest, so a wide
        // content is fine.
        if (content == nullptr || !content->isVisibleTo(area) || (sideways->isVisible() && sideways->maximum() > 0)) {
            return;
        }
        const int shown = area->viewport()->width();
        // As in `checkFits`, one pixel is allowed: in a viewport of 300 px, content of 301 px
        // passes and 302 px is reported.
        if (content->width() > shown + 1) {
            fault(area, u"wider than its scroll area"_s,
                  u"content %1 px in a viewport of %2 px"_s.arg(content->width()).arg(shown));
        }
    }

    // The choice a combo box shows must fit its field and read well. The
    // kit's eliding box records its painted text and is checked with those.
    void comboBox(const QComboBox *box)
    {
        if (dynamic_cast<const ElidedComboBox *>(box) != nullptr || box->currentText().isEmpty()) {
            return;
        }
        // The option must describe the box well enough for the style to work out the text field,
        // that is, the room left after the frame and the arrow.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.currentText = box->currentText();
        option.editable = box->isEditable();
        const QRect field =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        // An icon of the current item takes its width and a gap of 4 px from the same field.
        const int needed = box->fontMetrics().horizontalAdvance(box->currentText())
            + (box->itemIcon(box->currentIndex()).isNull() ? 0 : box->iconSize().width() + 4);
        // The height is given as 0, so only the width is judged.
        checkFits(box, {needed, 0}, {field.width(), field.height()}, box->currentText());
        checkText(box, field.translated(offset(box)) & visibleRect(box),
                  box->palette().color(QPalette::Active, QPalette::ButtonText), box->font(), box->currentText());
    }

    // A shortened text whose line still has room for the whole of it.
    // Something shares the line when it covers at least half its height.
    void elidedWithRoom(const QWidget *widget, const QRect &drawn, const QString &full, const QFont &font,
                        const QList<QRect> &others, int rightLimit)
    {
        // `drawn`, `others` and `rightLimit` must share one coordinate system: the parent's for an
        // elided label, the surface's for recorded text.
        if (!isTitle(font)) {
            return;
        }
        // What the whole text needs beyond the space it has now. If 180 px are needed and 120
        // drawn, 60 are missing; zero or less means that the space is not what shortened it.
        const int missing = QFontMetrics(font).horizontalAdvance(full) - drawn.width();
        if (missing <= 0) {
            return;
        }
        int limit = rightLimit;
        for (const QRect &other : others) {
            // The number of pixel rows both cover. For a text on rows 0 to 19 and a neighbour on
            // rows 12 to 31 it is 8; as 2 × 8 is less than 20, the neighbour counts as being on
            // another line. The result is negative when they don't meet.
            const int shared = std::min(other.bottom(), drawn.bottom()) - std::max(other.top(), drawn.top()) + 1;
            // Only what begins to the right of the text's left edge can bound it; the nearest such
            // neighbour sets the limit.
            if (other.left() > drawn.left() && other != drawn && 2 * shared >= drawn.height()) {
                limit = std::min(limit, other.left());
            }
        }
        // `right()` is the last pixel inside the rectangle, hence the 1. A text from 10 to 129
        // with a limit of 200 has 70 px free, so 60 missing px would have fitted and it is
        // reported.
        const int room = limit - drawn.right() - 1;
        if (room >= missing) {
            fault(widget, u"elided with room"_s,
                  u"needs %1 px more, its line has %2 px free \"%3\""_s.arg(missing).arg(room).arg(full.left(40)));
        }
    }

    // An elided label's text fills the label; the room is what its parent
    // leaves free beside it.
    void elidedLabel(const ElidedLabel *label)
    {
        const QWidget *parent = label->parentWidget();
        if (label->text() == label->fullText() || parent == nullptr) {
            return;
        }
        QList<QRect> others;
        // Hidden siblings are left out, as they leave their room free.
        for (const QObject *object : parent->children()) {
            const auto *sibling = qobject_cast<const QWidget *>(object);
            if (sibling != nullptr && sibling != label && !sibling->isWindow() && sibling->isVisibleTo(parent)) {
                others.append(sibling->geometry());
            }
        }
        // The layout's right margin is not free room, so the line ends before it.
        const int margin = parent->layout() != nullptr ? parent->layout()->contentsMargins().right() : 0;
        elidedWithRoom(label, label->geometry(), label->fullText(), label->font(), others, parent->width() - margin);
    }

    void recordedElision(const PaintRecorder::Text &text, const QList<QRect> &sameSurface)
    {
        if (text.fullText.isEmpty() || text.fullText == text.text) {
            return;
        }
        // The recorded rectangle may be far wider than the text, so the space really used is
        // worked out from the shortened text and its alignment, the same way as in `drawnOn`.
        const QFontMetrics metrics(text.font);
        const QRect glyphs = QStyle::alignedRect(Qt::LeftToRight, Qt::Alignment(text.flags),
                                                 QSize(metrics.horizontalAdvance(text.text), metrics.height())
                                                     .boundedTo(text.rect.size()),
                                                 text.rect);
        elidedWithRoom(text.surface, glyphs, text.fullText, text.font, sameSurface,
                       text.surface->width() - rowEndPadding);
    }

    void recorded(const PaintRecorder::Text &text)
    {
        const QRect onRoot = text.rect.translated(offset(text.surface));
        const QRect shown = onRoot & visibleRect(text.surface);
        // A text scrolled or clipped away has no pixels in the image, so none of its checks are
        // made.
        if (shown.isEmpty()) {
            return;
        }
        // Text that wraps can't be judged by the width of a single line. For the rest, only the
        // width is compared; the 0 leaves out the height.
        if (!text.wraps) {
            const QFontMetrics metrics(text.font);
            const QSize needed = metrics.boundingRect(QRect(), 0, text.text).size();
            checkFits(text.surface, {needed.width(), 0}, text.rect.size(), text.text);
        }
        const QFontMetrics metrics(text.font);
        const QSize size = metrics.boundingRect(text.rect, Qt::AlignCenter, text.text).size();
        const QRect around = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                                 size.boundedTo(text.rect.size()), onRoot);
        checkText(text.surface, around & shown, text.colour, text.font, text.text);
    }

    // A selected row must stand out from the unselected ones around it as
    // any state the user must see (WCAG 2.1 non-text contrast): along its
    // edges (where no text lies) a row's height of pixels or more that reach
    // 3:1 against an unselected row's own colour, beyond those an unselected
    // row has there itself (a checkbox near the edge counts for neither).
    void selectedRows(const QList<PaintRecorder::Row> &rows)
    {
        // Grouped by surface, because a row can only be compared with unselected rows painted on
        // the same one.
        QHash<const QWidget *, QList<PaintRecorder::Row>> bySurface;
        for (const PaintRecorder::Row &row : rows) {
            bySurface[row.surface].append(row);
        }
        // The hash has no fixed order, so faults of different surfaces may come in a different
        // order from run to run.
        for (auto it = bySurface.cbegin(); it != bySurface.cend(); ++it) {
            const QWidget *surface = it.key();
            const PaintRecorder::Row *plain = nullptr;
            // The first unselected row that is wholly visible and doesn't wear the focus ring
            // serves as the model. A cut row would have too few edge pixels, and a ring would add
            // some that plain rows lack.
            for (const PaintRecorder::Row &row : it.value()) {
                const QRect onRoot = row.rect.translated(offset(surface));
                if (!row.selected && (onRoot & visibleRect(surface)) == onRoot && !carriesFocus(row)) {
                    plain = &row;
                    break;
                }
            }
            // With each visible row selected or focused there is nothing to compare with, so the
            // surface is passed over.
            if (plain == nullptr) {
                continue;
            }
            const QRect plainRect = plain->rect.translated(offset(surface));
            const QRgb unselected = dominant(plainRect);
            const int plainCount = edgePixels(plainRect, unselected);
            for (const PaintRecorder::Row &row : it.value()) {
                const QRect onRoot = row.rect.translated(offset(surface));
                if (!row.selected || (onRoot & visibleRect(surface)) != onRoot) {
                    continue;
                }
                // What both kinds of row have near their edges cancels out. In rows 30 px high, a
                // bar 4 px wide down the side gives 120 pixels; if a checkbox accounts for 8 in
                // both, 120 remain after the subtraction and pass, while a mark of 20 pixels would
                // be reported.
                const int marked = edgePixels(onRoot, unselected) - plainCount;
                if (marked < onRoot.height()) {
                    fault(surface, u"selected row contrast"_s,
                          u"%1 edge pixels at 3:1 against %2, %3 needed"_s.arg(qMax(0, marked))
                              .arg(colourText(unselected))
                              .arg(onRoot.height()));
                }
            }
        }
    }

private:
    // Whether `row` is the current row of a list with the focus, which wears
    // the focus ring: no measure of how a plain row looks.
    static bool carriesFocus(const PaintRecorder::Row &row)
    {
        // The surface of a list's row is its viewport, so the view is the parent. `visualRect` is
        // in viewport coordinates, as is the recorded row, which lets the two be compared as they
        // are.
        const auto *list = qobject_cast<const QAbstractItemView *>(row.surface->parentWidget());
        return list != nullptr && list->hasFocus() && list->visualRect(list->currentIndex()).intersects(row.rect);
    }

    // The pixels of the outer band of `rect` (4 pixels wide) that reach 3:1
    // against `against`.
    int edgePixels(const QRect &rect, QRgb against) const
    {
        constexpr int band = 4;
        const QRect area = rect & m_image.rect();
        // Pixels inside this rectangle are skipped, which leaves the band on all four sides. For a
        // row of 200 × 30 that is 6000 - 192 × 22 = 1776 pixels.
        const QRect inner = rect.adjusted(band, band, -band, -band);
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(m_image.constScanLine(y));
            for (int x = area.left(); x <= area.right(); ++x) {
                if (!inner.contains(x, y) && contrastRatio(line[x] | 0xFF000000u, against) + 0.005 >= edgeContrast) {
                    ++count;
                }
            }
        }
        return count;
    }

    // Goes into nested layouts, because their widgets are still direct children of the same
    // parent. Spacers have neither widget nor layout and are passed over.
    static bool managedBy(const QLayout *layout, const QWidget *widget)
    {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (item->widget() == widget) {
                return true;
            }
            if (item->layout() != nullptr && managedBy(item->layout(), widget)) {
                return true;
            }
        }
        return false;
    }

    // Not owned. The widgets given to the checks must be this one or lie below it, or `offset`
    // can't place them.
    QWidget *m_root;
    // Read line by line as `QRgb`, so it must have 32 bits per pixel. Root coordinates are used as
    // pixel positions without scaling, so one pixel has to stand for one unit of widget
    // coordinates.
    QImage m_image;
};

// Where everything painted on `surface` sits: each text's glyphs, each edge.
QList<QRect> drawnOn(const Collector &collector, const QWidget *surface)
{
    // In the surface's own coordinates. Texts count with the space of their glyphs, not with their
    // full rectangle, which may run across the whole row and would hide the room beside them.
    QList<QRect> drawn;
    for (const PaintRecorder::Text &text : collector.texts) {
        if (text.surface == surface) {
            const QFontMetrics metrics(text.font);
            const QSize size(metrics.horizontalAdvance(text.text), metrics.height());
            drawn.append(QStyle::alignedRect(Qt::LeftToRight, Qt::Alignment(text.flags),
                                             size.boundedTo(text.rect.size()), text.rect));
        }
    }
    for (const PaintRecorder::Edge &edge : collector.edges) {
        if (edge.surface == surface) {
            drawn.append(edge.rect);
        }
    }
    return drawn;
}

// The filter for recorded items, matching the one for widgets in `auditWidget`. A widget counts as
// disabled when an ancestor is, and one in another window, such as a dialog opened from the root,
// is no part of the image.
bool disabledOrHidden(const QWidget *widget, const QWidget *root)
{
    return !widget->isEnabled() || !widget->isVisibleTo(root) || widget->window() != root->window();
}

} // namespace

QString UiFault::describe() const { return widget + u": "_s + check + u": "_s + figures; }

// The order of the colours doesn't matter, as the lighter one is put on top. White on black gives
// 1.05 / 0.05 = 21, equal colours give 1, and the added 0.05 keeps black from dividing by zero.
// Alpha is ignored.
double contrastRatio(unsigned int rgbA, unsigned int rgbB)
{
    const double a = luminance(rgbA);
    const double b = luminance(rgbB);
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

QList<UiFault> auditWidget(QWidget *root, PickerChoices *pickers)
{
    // Without a record from the caller, pickers are compared only with each other inside this
    // root. Passing the same one to several audits makes the comparison span those screens.
    PickerChoices ownPickers;
    PickerChoices &choices = pickers != nullptr ? *pickers : ownPickers;
    Collector collector;
    // Installed for the grab alone. The collector is a local object, so the recorder must be taken
    // out again before this function returns, or later painting would report to a destroyed
    // object.
    PaintRecorder::install(&collector);
    // `Audit` reads the pixels as 32-bit values, which this format guarantees whatever the grab
    // delivers.
    const QImage image = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    PaintRecorder::install(nullptr);

    Audit audit(root, image);
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // `findChildren` returns descendants only, so the root is added to be audited as well.
    widgets.prepend(root);
    for (const QWidget *widget : std::as_const(widgets)) {
        if (!widget->isVisibleTo(root) || widget->window() != root->window()
            || audit.visibleRect(widget).isEmpty()) {
            continue;
        }
        // Comes before the test for disabled widgets, because a disabled panel can still overlap
        // or overflow.
        audit.layoutOf(widget);
        // A busy indicator shows in a disabled button too.
        if (qobject_cast<const QProgressBar *>(widget) != nullptr
            || widget->property(paintrecord::indicatorProperty).toBool()) {
            audit.indicator(widget);
        }
        // From here on the checks concern widgets that can be used; a disabled one is often dimmed
        // on purpose and can't take the focus.
        if (!widget->isEnabled()) {
            continue;
        }
        audit.focusName(widget);
        audit.focusIndicator(widget);
        if (const auto *box = qobject_cast<const QMessageBox *>(widget);
            box != nullptr && box->icon() != QMessageBox::NoIcon) {
            audit.fault(box, u"stock icon"_s, u"the desktop's own alert icon, not the kit's symbol"_s);
        }
        // The first matching class decides, so a widget gets one branch at most. A check box is
        // also an abstract button, so its extra check sits inside that branch.
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            audit.label(label);
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            audit.button(button);
            audit.labelInName(button);
            if (const auto *box = qobject_cast<const QCheckBox *>(widget)) {
                audit.checkBoxEdge(box);
            }
        } else if (const auto *edit = qobject_cast<const QLineEdit *>(widget)) {
            audit.lineEdit(edit);
        } else if (const auto *text = qobject_cast<const QPlainTextEdit *>(widget)) {
            audit.plainTextEdit(text);
        } else if (const auto *bar = qobject_cast<const QScrollBar *>(widget)) {
            audit.scrollBar(bar);
        } else if (const auto *box = qobject_cast<const QComboBox *>(widget)) {
            audit.comboBox(box);
        } else if (const auto *area = qobject_cast<const QScrollArea *>(widget)) {
            audit.scrollContent(area);
        }
        // Outside the chain above, so that it adds to whatever check the widget has already had
        // there.
        if (const auto *elided = dynamic_cast<const ElidedLabel *>(widget)) {
            audit.elidedLabel(elided);
        }
    }
    // Widgets that paint their own text are judged by what they recorded, since the chain above
    // knows only standard classes. The elision check gets everything drawn on the same surface, as
    // any of it may bound the line.
    for (const PaintRecorder::Text &text : std::as_const(collector.texts)) {
        if (!disabledOrHidden(text.surface, root)) {
            audit.recorded(text);
            audit.recordedElision(text, drawnOn(collector, text.surface));
            if (dynamic_cast<const ElidedComboBox *>(text.surface) != nullptr) {
                audit.pickerChoice(text, choices);
            }
        }
    }
    for (const PaintRecorder::Edge &edge : std::as_const(collector.edges)) {
        if (!disabledOrHidden(edge.surface, root)) {
            // Recorded edges are in the coordinates of their surface and `checkEdge` expects those
            // of the root.
            audit.checkEdge(edge.surface, u"painted control"_s, edge.rect.translated(audit.offset(edge.surface)));
        }
    }
    // Filtered first and handed over together, because a selected row can be judged only next to
    // the unselected ones of its surface.
    QList<PaintRecorder::Row> rows;
    for (const PaintRecorder::Row &row : std::as_const(collector.rows)) {
        if (!disabledOrHidden(row.surface, root)) {
            rows.append(row);
        }
    }
    audit.selectedRows(rows);
    return audit.faults;
}
