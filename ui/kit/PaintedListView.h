#pragma once

#include "ui/kit/ItemClick.h"

#include <QAccessible>
#include <QListView>
#include <QMargins>
#include <QPersistentModelIndex>
#include <QPointer>

#include <optional>

// What a row of a painted list can do. The mouse reaches an action through
// a part of the row (actionAt()), a key on the current row and an assistive
// technology's action through rowActions(); all of them through perform().
enum class RowAction { none, toggle, activate, reveal, disclose };

// A list of painted rows that scrolls itself, so rows cost nothing until
// they come on screen, whatever their number. What a page shows above its
// rows (banners, titles, notices) is the list's header: it scrolls with the
// rows but stays an ordinary widget of the page, beside the list rather than
// inside it, so its controls keep their place in the page's widget tree.
//
// Rows are as wide as the viewport: a delegate's size hint gives a row's
// height, with no width (0), so that the scroll bar coming and going never
// leaves rows wider than the list.
//
// The list takes the mouse itself: no selection. A left press and a left
// release on the same part of the same row is a click, and a click performs
// that part's action and makes the row the current one. Each action has one
// virtual function; whatever asks for it (a click, a key, a screen reader)
// goes through perform(). A list whose rows are a choice (the sidebar's
// destinations) sets single selection: the row made current, by a click or
// a key, is then the one selected.
//
// The keyboard moves the current row (arrows, Home/End, Page Up/Down),
// which shows a focus ring while the list has the focus (from the keyboard:
// a click hides it until the next key). Space ticks the
// row (or discloses or activates it when it has no checkbox); Enter
// reveals it where it has a Reveal, else discloses or activates it; the
// menu key reveals; Right and Left open and close a row that discloses
// others. The list's accessible rows (PaintedListAccessible) read the
// model's accessible roles and offer the same actions; a row that only
// names the rows below it (a heading, a separator) says so by its role.
class PaintedListView : public QListView {
    Q_OBJECT

public:
    explicit PaintedListView(QWidget *parent = nullptr);
    ~PaintedListView() override;

    // Puts `header` above the rows, `gap` pixels over the first one; the
    // list owns it. Null removes the header.
    void setHeader(QWidget *header, int gap = 0);
    QWidget *header() const { return m_header; }
    // Scrolls the list whose header holds `part` (at any depth) until
    // `part` shows; nothing when no list's header holds it. A header
    // scrolled out of sight is hidden, and so is everything in it.
    static void showHeaderPart(QWidget *part);
    // The list whose header holds `part` (at any depth), if any.
    static PaintedListView *headerListOf(const QWidget *part);

    // Space around the header and the rows: beside both, above the header
    // and below the last row. It scrolls with them.
    void setContentMargins(const QMargins &margins);
    QMargins contentMargins() const { return m_margins; }
    // The header and rows at most this wide, at the leading edge; the rest
    // of the width stays empty (the scroll bar keeps to the list's edge).
    void setMaximumContentWidth(int width);

    // A list whose length is bounded by design can lie in its page instead
    // of scrolling: it is then as tall as its content and leaves the wheel to
    // the page.
    void setFitsContent(bool fits);

    // Where the rows begin below the top of the scrolled content, and their
    // height together.
    int rowsTop() const;
    int rowsHeight() const;

    void setModel(QAbstractItemModel *model) override;
    void reset() override;

    // Does what `action` means for the row at `index`.
    void perform(RowAction action, const QModelIndex &index);

    // Whether the left button is down on that part of that row (for a
    // delegate that paints a pressed button).
    bool isPressed(const QModelIndex &index, RowAction action) const;

    // Why an action on the row at `index` was refused, for a screen reader:
    // the row's description begins with it, and the change is announced,
    // until another row becomes current or the rows are listed anew.
    void setRowNotice(const QModelIndex &index, const QString &notice);
    QString rowNotice(const QModelIndex &index) const;

    // What the row at `index` can do, for keys and assistive technology;
    // by default toggling where the row is checkable and enabled.
    virtual QList<RowAction> rowActions(const QModelIndex &index) const;
    // What the row's Reveal shows in the file manager; empty where there is none.
    virtual QString revealPath(const QModelIndex &index) const;
    // Whether a row that discloses others shows them now.
    virtual bool isDisclosed(const QModelIndex &index) const;
    // Whether the row shows as the selected one (the one inspected); by
    // default whether the list's selection holds it.
    virtual bool isRowSelected(const QModelIndex &index) const;
    // What the row is to assistive technology; by default a list item.
    virtual QAccessible::Role rowRole(const QModelIndex &index) const;
    // The accessibility label of a Reveal: "Reveal <path> in the file manager".
    static QString revealLabel(const QString &path);
    // What stays the same of the row at `index` when the model is reset to
    // list the same things anew (a refresh), so that the focused list keeps
    // its current row; by default nothing, and the current row keeps its
    // place.
    virtual QVariant rowIdentity(const QModelIndex &index) const;

    // Whether rows show their Reveal (the default): hidden where nothing
    // can show a folder, the rows offer it neither to the mouse nor to keys
    // nor to assistive technology.
    virtual void setRevealShown(bool shown);
    bool revealShown() const { return m_revealShown; }
    // For a delegate painting on `list`: whether a Reveal is painted there.
    static bool showsReveal(const QWidget *list);

protected:
    // The action of the part of the row `index` at `position` (in viewport
    // coordinates); none where the row does nothing.
    virtual RowAction actionAt(const QModelIndex &index, const QPoint &position) const;

    // The actions. Toggling flips the row's check state through the model
    // when the row is checkable; the others do nothing unless a list says.
    virtual void toggleRow(const QModelIndex &index);
    virtual void activateRow(const QModelIndex &index);
    virtual void revealRow(const QModelIndex &index);
    virtual void discloseRow(const QModelIndex &index);

    // The hover help at `position` over the row `index` and the area in
    // which it stays; by default the row's tooltip over the whole row.
    struct RowHelp {
        QString text;
        QRect area;
    };
    virtual RowHelp helpAt(const QModelIndex &index, const QPoint &position) const;
    // The pointer over a part; lists that set one turn on mouse tracking.
    virtual Qt::CursorShape cursorFor(RowAction action) const;
    // Where the focus ring of the row `index` goes (viewport coordinates),
    // and its corners; by default the whole item.
    virtual QRect focusRect(const QModelIndex &index) const;
    virtual qreal focusRadius(const QModelIndex &index) const;
    // Makes `index` the current row without showing or announcing it: the
    // same row listed anew, or one that the screen's state moved.
    void setCurrentRowQuietly(const QModelIndex &index);

    int verticalOffset() const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    // Makes the first enabled row current when none is.
    void ensureCurrentRow();
    // Around a reset of the model: the focused list's current row, found
    // again afterwards (rowIdentity()).
    void keepCurrentRow();
    void restoreCurrentRow();
    // Shows the current row, in the list or, for a list that fits its
    // content, in the scroll area around it.
    void showCurrentRow();
    // Puts the header's controls in the tab order just before the rows.
    void orderHeaderTabs();
    void scheduleHeaderTabs();

    std::pair<QModelIndex, RowAction> hitAt(const QPoint &position) const;
    QWidget *hostParent();
    int headerHeight() const;
    // Measures the header again; true when its height changed (the rows
    // have moved and are laid out anew).
    bool remeasureHeader();
    void placeHeader();
    void scheduleHeaderLayout();
    void updateViewportMargins(int width);
    void updateFittedHeight();

    // The header lies in a host beside the list, over the top of the
    // viewport; the host is only as tall as what shows of the header and
    // clips the rest, so the rows below it take the mouse as usual.
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_header;
    int m_headerGap = 0;
    int m_headerHeight = 0;
    bool m_headerLayoutPending = false;
    QMargins m_margins;
    int m_maximumContentWidth = QWIDGETSIZE_MAX;
    bool m_fitsContent = false;
    bool m_layingOutBars = false;
    bool m_headerTabsPending = false;
    // The focused list's current row before its model is reset: what
    // identifies it, and its place.
    struct KeptRow {
        QVariant identity;
        int row = -1;
    };
    std::optional<KeptRow> m_keptRow;
    QPersistentModelIndex m_noticeRow;
    QString m_notice;
    // Whether the focus ring shows: since the keyboard brought the focus or
    // was used, until the next click.
    bool m_showsFocus = false;
    bool m_revealShown = true;
    ItemClick m_click;
};
