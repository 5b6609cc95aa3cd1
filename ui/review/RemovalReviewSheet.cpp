/*
 * Builds the review dialog and guards the way to its action. The checkboxes write into
 * m_acknowledgement, and canConfirm() judges that together with the number of items to move. The
 * continue button opens a final alert, whose destructive button leads to confirmRemoval(), where
 * canConfirm() is asked once more before the action runs. A change of kind or rows, like each new
 * presentation, passes through resetAcknowledgement(), which clears the boxes and closes the
 * alert. The build methods have to run before the update methods, which write to the widgets they
 * create.
 */
#include "ui/review/RemovalReviewSheet.h"
#include "ui/kit/KitAlert.h"
#include "ui/kit/KitAccessibility.h"

#include "ui/kit/KitButton.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SheetPresenter.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/review/RemovalReviewDelegate.h"
#include "ui/review/RemovalReviewListModel.h"
#include "ui/review/RemovalReviewListView.h"
#include "ui/review/RemovalRiskNotice.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {


constexpr int sectionPadding = 20;

// A one-pixel rule in the separator colour of the current theme.
class Divider final : public QWidget {
    Q_OBJECT

public:
    explicit Divider(QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The colour is looked up at each paint, so after a theme change a repaint is enough.
        painter.fillRect(rect(), kitColor(KitColor::separator, appTheme(this)));
    }
};

// The text of a checkbox: a click on it is a click on the box.
class ClickableLabel final : public QLabel {
    Q_OBJECT

public:
    // `clicked` must be callable, because the release handler calls it without a test.
    ClickableLabel(const QString &text, const QFont &font, std::function<void()> clicked)
        : m_clicked(std::move(clicked))
    {
        // Set before the text, so the text is not examined for markup and shows literally.
        setTextFormat(Qt::PlainText);
        setText(text);
        setFont(font);
        setWordWrap(true);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on release inside the label, as a button does: dragging off before letting go
        // cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_clicked();
        }
    }

private:
    std::function<void()> m_clicked;
};

QLabel *symbolLabel(const char16_t *name, int size, KitColor colour)
{
    auto *label = new QLabel;
    label->setFixedSize(size, size);
    // The lambda captures only the pointer, so `name` has to outlive the label; a string literal
    // does.
    followTheme(label, [name, size, colour](QWidget *widget, AppTheme theme) {
        static_cast<QLabel *>(widget)->setPixmap(symbolPixmap(
            name, size, kitColor(colour, theme), widget->devicePixelRatioF()));
    });
    return label;
}

// Gives each warning a bulleted paragraph of its own with a blank line between them. Warnings A
// and B become "• A", an empty line, then "• B"; no warnings give an empty string.
QString noticeMessage(RemovalReviewKind kind)
{
    QStringList paragraphs;
    for (const QString &warning : warnings(kind)) {
        paragraphs.append(QString(u"\u2022 "_s + warning));
    }
    return paragraphs.join(u"\n\n"_s);
}


} // namespace

RemovalReviewSheet::RemovalReviewSheet(RemovalReviewKind kind,
                                       const QList<RemovalReviewItem> &items,
                                       const QList<RemovalReviewItem> &keptItems,
                                       ConfirmAction onConfirm, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_items(items), m_keptItems(keptItems),
      m_onConfirm(std::move(onConfirm)), m_model(new RemovalReviewListModel(this))
{
    m_model->setObjectName(u"reviewModel"_s);
    // The model is filled before buildReview() attaches it, so the list has its rows from the
    // start.
    m_model->setItems(m_items);
    m_model->setKeptItems(m_keptItems);

    // Blocks the window the sheet belongs to, not the application's other windows.
    setWindowModality(Qt::WindowModal);
    kitaccessibility::markAsModal(this);
    setFixedSize(sheetWidth, sheetHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(new Divider);
    // The stretch gives the list whatever height the header and the acknowledgements leave of the
    // fixed sheet, so long lists scroll instead of growing it.
    layout->addWidget(buildReview(), 1);
    layout->addWidget(new Divider);
    layout->addWidget(buildAcknowledgements());

    updateKindTexts();
    updateListTitles();
    updateContinueButton();
}

RemovalReviewSheet::~RemovalReviewSheet() = default;

QWidget *RemovalReviewSheet::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(sectionPadding, sectionPadding, sectionPadding, sectionPadding);
    row->setSpacing(12);
    row->addWidget(symbolLabel(u"exclamationmark.triangle.fill", 25, KitColor::orange));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // Left empty here; updateKindTexts() fills it once all parts exist.
    m_title = makeLabel(QString(), systemFont(21, QFont::DemiBold));
    texts->addWidget(m_title);
    texts->addWidget(makeLabel(u"Nothing moves until you review and confirm."_s, systemFont(13),
                               KitColor::secondaryText));
    row->addLayout(texts);
    row->addStretch();

    auto *close = new QToolButton;
    close->setObjectName(u"closeButton"_s);
    close->setAutoRaise(true);
    close->setIconSize(QSize(14, 14));
    // The button shows an icon alone, so a screen reader depends on this name.
    close->setAccessibleName(u"Cancel removal and close review"_s);
    followTheme(close, [](QWidget *widget, AppTheme theme) {
        static_cast<QToolButton *>(widget)->setIcon(
            symbolIcon(u"xmark", kitColor(KitColor::secondaryText, theme)));
    });
    // reject() ends in done(), which also closes a final alert that is still open.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return header;
}

QWidget *RemovalReviewSheet::buildReview()
{
    // The warnings and the title scroll with the rows, as the list's header.
    auto *header = new QWidget;
    auto *stack = new QVBoxLayout(header);
    // In line with the rows' content, which leaves room for their focus ring.
    const int gutter = RemovalReviewDelegate::focusGutter;
    stack->setContentsMargins(gutter, 0, gutter, 0);
    stack->setSpacing(16);
    m_notice = new RemovalRiskNotice(u"Before you continue"_s, QString());
    stack->addWidget(m_notice);
    m_itemsTitle = makeLabel(QString(), systemFont(14, QFont::DemiBold));
    stack->addWidget(m_itemsTitle);

    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // The list gets a forwarder to reveal() instead of m_reveal itself, so an action set later
    // takes effect without rebuilding the list.
    m_list = new RemovalReviewListView([this](const QString &path) { reveal(path); });
    m_list->setObjectName(u"itemList"_s);
    // Until setReveal() says what a Reveal does.
    m_list->setRevealShown(false);
    column->addWidget(m_list);
    m_list->setModel(m_model);
    // The gutter is taken off here because the header and the rows add it back inside. With a
    // gutter of 4, the margin is 16 and the content still starts at 16 + 4 = 20.
    m_list->setContentMargins(
        QMargins(sectionPadding - gutter, sectionPadding, sectionPadding - gutter, sectionPadding));
    m_list->setHeader(header, 8);
    return page;
}

QWidget *RemovalReviewSheet::buildAcknowledgements()
{
    auto *block = new QWidget;
    auto *stack = new QVBoxLayout(block);
    stack->setContentsMargins(sectionPadding, sectionPadding, sectionPadding, sectionPadding);
    stack->setSpacing(11);
    const QFont font = systemFont(12.5);

    // QCheckBox cannot wrap its text, and these sentences are longer than
    // the sheet is wide; the text is a wrapping label that toggles the box.
    const auto checkbox = [&](const QString &text, const QString &name, bool *field) {
        auto *box = new QCheckBox;
        box->setObjectName(name);
        // The box carries no text of its own, so the sentence is given to assistive technology
        // here.
        box->setAccessibleName(text);
        // `field` points into m_acknowledgement, a member of the sheet that is also the
        // connection's context. setChecked() in resetAcknowledgement() comes through here too when
        // it clears a ticked box.
        connect(box, &QCheckBox::toggled, this, [this, field](bool checked) {
            *field = checked;
            updateContinueButton();
        });
        // click() behaves like a press on the box itself, so it does nothing while the box is
        // disabled and otherwise emits toggled.
        auto *label = new ClickableLabel(text, font, [box] { box->click(); });
        // Derived from the box's name: "understandsRisk" gives "understandsRiskLabel".
        label->setObjectName(QString(name + u"Label"_s));

        auto *row = new QHBoxLayout;
        row->setSpacing(box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box));
        // Keeps the box beside the first line when the sentence wraps.
        row->addWidget(box, 0, Qt::AlignTop);
        row->addWidget(label, 1);
        stack->addLayout(row);
        return box;
    };
    m_reviewedSelection = checkbox(
        u"I reviewed the full paths above and want only the listed items moved to Trash."_s,
        u"reviewedSelection"_s, &m_acknowledgement.reviewedSelection);
    m_understandsRisk = checkbox(u"I understand that removal can affect saved data, apps, or "
                                 u"synced files, and recovery is not guaranteed."_s,
                                 u"understandsRisk"_s, &m_acknowledgement.understandsRisk);

    auto *note = makeLabel(u"This acknowledgement does not waive your legal rights. Orvelo does "
                           u"not make a backup for you."_s,
                           systemFont(11.5), KitColor::secondaryText);
    note->setWordWrap(true);
    stack->addWidget(note);

    auto *cancel = new QPushButton(u"Cancel"_s);
    cancel->setObjectName(u"cancelButton"_s);
    cancel->setFont(font);
    styleButton(cancel, ButtonStyle::bordered);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_continue = new QPushButton(u"Continue to final confirmation\u2026"_s);
    m_continue->setObjectName(u"continueButton"_s);
    m_continue->setFont(font);
    styleButton(m_continue, ButtonStyle::prominent);
    // Opens the alert only; the action waits for the alert's destructive button.
    connect(m_continue, &QPushButton::clicked, this, [this] { showFinalConfirmation(); });

    // No default: Return presses the focused button alone (keyPressEvent),
    // Escape cancels.
    for (QPushButton *button : {cancel, m_continue}) {
        // Push buttons inside a QDialog are auto-default unless told otherwise, so leaving this
        // out would let Return press one without focus.
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(m_continue);
    stack->addLayout(buttons);
    return block;
}

void RemovalReviewSheet::setReveal(Reveal reveal)
{
    // The argument is empty after the move, so the line below tests the member. An empty function
    // is allowed and hides the Reveal buttons.
    m_reveal = std::move(reveal);
    m_list->setRevealShown(bool(m_reveal));
}

void RemovalReviewSheet::setKind(RemovalReviewKind kind)
{
    // Setting the current kind again keeps the user's ticks.
    if (kind == m_kind) {
        return;
    }
    m_kind = kind;
    updateKindTexts();
    resetAcknowledgement();
}

void RemovalReviewSheet::setItems(const QList<RemovalReviewItem> &items)
{
    // The presenter hands the rows over on each follow() while the sheet is open. Without this
    // return, a refresh with equal rows would untick the boxes. The comparison includes order, so
    // the same items rearranged count as a change.
    if (items == m_items) {
        return;
    }
    m_items = items;
    m_model->setItems(m_items);
    updateListTitles();
    resetAcknowledgement();
}

void RemovalReviewSheet::setKeptItems(const QList<RemovalReviewItem> &keptItems)
{
    if (keptItems == m_keptItems) {
        return;
    }
    m_keptItems = keptItems;
    m_model->setKeptItems(m_keptItems);
    updateListTitles();
    // Kept rows are not counted by canConfirm(), but they are part of what the user reviewed, so a
    // change in them clears the ticks as well.
    resetAcknowledgement();
}

bool RemovalReviewSheet::canConfirm() const
{
    // Kept copies stay where they are, so they do not count.
    return m_acknowledgement.permitsConfirmation(m_items.size());
}

void RemovalReviewSheet::resetAcknowledgement()
{
    // The state is cleared before the boxes, so the toggled handlers triggered below already find
    // it reset and merely write false again.
    m_acknowledgement.reset();
    m_reviewedSelection->setChecked(false);
    m_understandsRisk->setChecked(false);
    closeFinalConfirmation();
    // Needed besides the toggled handlers: setChecked(false) emits nothing for a box that is
    // already clear, yet the number of items may have changed.
    updateContinueButton();
}

void RemovalReviewSheet::closeFinalConfirmation()
{
    // The member is cleared before close(), so the sheet no longer tracks this alert while it
    // closes; the local pointer keeps it reachable.
    if (QMessageBox *alert = m_finalConfirmation) {
        m_finalConfirmation = nullptr;
        // Once it is closed by us, nothing in it may confirm any more.
        alert->disconnect(this);
        // confirmRemoval() hangs on the button's own clicked signal, which disconnecting the alert
        // does not reach.
        for (QAbstractButton *button : alert->buttons()) {
            button->disconnect(this);
        }
        alert->close();
    }
}

void RemovalReviewSheet::showFinalConfirmation()
{
    if (!canConfirm()) {
        return;
    }
    // Keeps one alert at most. Overwriting m_finalConfirmation instead would lose track of an
    // earlier alert whose button still leads to confirmRemoval().
    closeFinalConfirmation();
    // Three items give "Move 3 reviewed item(s) to Trash?". The number cannot go stale while the
    // alert is open, because setItems() closes it on a change.
    QMessageBox *alert = makeAlert(
        this, {QString(u"Move "_s + QString::number(m_items.size()) + u" reviewed item(s) to Trash?"_s),
               u"This changes the original locations of the listed items. Orvelo does not create a "
               u"backup, and recovery is not guaranteed. Cancel if you are unsure."_s});
    alert->setObjectName(u"finalConfirmation"_s);
    QPushButton *move = addCancelAndDestructive(alert, u"Move Reviewed Items to Trash"_s);
    // The alert has closed itself by the time this runs.
    connect(move, &QPushButton::clicked, this, [this] { confirmRemoval(); });
    // Runs for every answer. The comparison keeps a newer alert tracked if this one finishes late.
    connect(alert, &QDialog::finished, this, [this, alert] {
        if (m_finalConfirmation == alert) {
            m_finalConfirmation = nullptr;
        }
    });
    m_finalConfirmation = alert;
    // Returns at once and answers through signals, so the rows can still change while the alert is
    // open.
    alert->open();
}

void RemovalReviewSheet::confirmRemoval()
{
    // The list or an acknowledgement may have changed since the alert opened.
    if (!canConfirm()) {
        return;
    }
    // Becomes null if the action deletes the sheet, and it lives on the stack, so it can be read
    // after confirm() when members may be gone.
    const QPointer<RemovalReviewSheet> self(this);
    // A copy: the action may well rebuild or delete this sheet.
    const ConfirmAction confirm = m_onConfirm;
    // An unset action is skipped, and the sheet still closes as accepted.
    if (confirm) {
        confirm();
    }
    // The presenter may already have closed it while handling the action.
    if (self && isVisible()) {
        // `self` is tested first, since isVisible() must not be called on a deleted sheet. A sheet
        // the action has already closed is not finished a second time.
        accept();
    }
}

void RemovalReviewSheet::reveal(const QString &path)
{
    if (m_reveal) {
        m_reveal(path);
    }
}

void RemovalReviewSheet::done(int result)
{
    // accept() and reject() both end here, so the alert cannot stay open over a sheet that has
    // closed.
    closeFinalConfirmation();
    QDialog::done(result);
}

void RemovalReviewSheet::keyPressEvent(QKeyEvent *event)
{
    // A key reported as handled stops here. The others go to QDialog, which turns Escape into
    // reject().
    if (!pressFocusedButton(*this, event)) {
        QDialog::keyPressEvent(event);
    }
}

void RemovalReviewSheet::showEvent(QShowEvent *event)
{
    // Every presentation starts clear and at the top; a window system's own
    // show (after minimizing) is no new presentation.
    if (!event->spontaneous()) {
        resetAcknowledgement();
        m_list->verticalScrollBar()->setValue(0);
    }
    QDialog::showEvent(event);
}

void RemovalReviewSheet::updateKindTexts()
{
    const QString heading = title(m_kind);
    m_title->setText(heading);
    setWindowTitle(heading);
    m_notice->setMessage(noticeMessage(m_kind));
}

void RemovalReviewSheet::updateListTitles()
{
    // With three items the title reads "Move to Trash · 3 item(s)"; kept copies are left out. The
    // same text then replaces the accessible name set in the list's constructor.
    m_itemsTitle->setText(QString(u"Move to Trash \u00B7 "_s + QString::number(m_items.size())
                                  + u" item(s)"_s));
    // The list is named by the title a sighted user reads above its rows.
    m_list->setAccessibleName(m_itemsTitle->text());
}

void RemovalReviewSheet::updateContinueButton()
{
    // The button mirrors canConfirm(), so this has to run after each change to m_acknowledgement
    // or m_items.
    m_continue->setEnabled(canConfirm());
}

#include "RemovalReviewSheet.moc"
