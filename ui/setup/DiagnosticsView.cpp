/*
 * Presents the diagnostics log as selectable text, with actions to refresh, clear, copy, save or
 * ask for support by mail. refresh() stores a snapshot in m_report, and copying and saving use
 * that snapshot, so what leaves the dialog is the text on display and not a later state of the
 * log. email() does not use the report. The save panel and the clear alert answer through
 * callbacks, and outcomes are shown through setFeedback().
 */
#include "ui/setup/DiagnosticsView.h"

#include "core/DiagnosticsLog.h"
#include "state/AppViewModel.h"
#include "ui/panels/SavePanel.h"
#include "ui/kit/KitAccessibility.h"
#include "ui/kit/KitAlert.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SheetPresenter.h"
#include "ui/kit/TintedFrame.h"
#include "ui/setup/ApplicationBundle.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace {

QPushButton *makeButton(const QString &text, const QString &name, ButtonStyle style,
                        QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Return must not press whichever button happens to be first; it
    // presses the focused one (keyPressEvent).
    button->setAutoDefault(false);
    styleButton(button, style);
    return button;
}

QFrame *makeDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    followTheme(line, [](QWidget *w, AppTheme theme) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, kitColor(KitColor::separator, theme));
        w->setPalette(palette);
    });
    // Without this the Window colour set above would not be painted, and the line would be
    // invisible.
    line->setAutoFillBackground(true);
    return line;
}

} // namespace

QString DiagnosticsView::mailFallbackMessage(const QString &address)
{
    return u"Open your email app and send the report to "_s + address + u'.';
}

std::optional<QUrl> DiagnosticsView::supportMailURL(const QString &address)
{
    // One address, nothing a mail link would read as a second recipient, a
    // query or a fragment.
    static const QRegularExpression plainAddress(
        uR"(\A[^@\s,;:?#/%<>()\[\]\\"]+@[^@\s,;:?#/%<>()\[\]\\"]+\z)"_s);
    // Exactly one @ with text on both sides passes. `a@b` matches, while `a@b,c` fails at the
    // comma, `a@b?cc=d` at the question mark, and an empty string for want of an @.
    if (!plainAddress.match(address).hasMatch()) {
        return std::nullopt;
    }
    QUrl url;
    url.setScheme(u"mailto"_s);
    url.setPath(address);
    const auto encoded = [](const QString &value) {
        // Encodes separators inside the values, so "&" becomes %26 and a space %20. A raw "&" in
        // the body would otherwise start a new mail field.
        return QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    // The values are already encoded, and StrictMode takes them without repairing anything.
    // Malformed input makes the URL invalid, which the next test catches.
    url.setQuery(u"subject="_s + encoded(mailSubject) + u"&body="_s + encoded(mailBody),
                 QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

QString DiagnosticsView::configuredSupportEmail(const BundleInfo &bundle)
{
    // A missing entry becomes an empty string, which setSupportEmail() treats as not configured.
    return bundle.text(supportEmailKey).value_or(QString());
}

DiagnosticsView::DiagnosticsView(AppViewModel &viewModel, QWidget *parent)
    : QDialog(parent), m_viewModel(viewModel),
      m_savePanel(std::make_shared<DialogSavePanel>()),
      m_supportEmail(configuredSupportEmail(applicationBundle()))
{
    setWindowTitle(u"Diagnostics"_s);
    setWindowModality(Qt::WindowModal);
    kitaccessibility::markAsModal(this);
    setFixedSize(sheetWidth, sheetHeight);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);

    QFont titleFont = textStyleFont(TextStyle::title2);
    titleFont.setWeight(QFont::Bold);
    column->addWidget(makeLabel(u"Diagnostics"_s, titleFont, KitColor::primaryText, this));

    auto *intro = makeLabel(u"Review the recent setup and scan events before you share this "
                            u"report. The report contains timestamps, counts and error codes. "
                            u"File paths and file names are not included."_s,
                            textStyleFont(TextStyle::callout), KitColor::secondaryText, this);
    intro->setWordWrap(true);
    column->addWidget(intro);

    auto *box = new TintedFrame(KitColor::quaternaryText, 0.4, 9, 0, this);
    m_reportText = new QPlainTextEdit(box);
    m_reportText->setObjectName(u"report"_s);
    m_reportText->setAccessibleName(u"Diagnostics report"_s);
    m_reportText->setReadOnly(true);
    // Has to follow setReadOnly(), which resets these flags to mouse selection and would drop
    // selection by keyboard.
    m_reportText->setTextInteractionFlags(Qt::TextSelectableByMouse
                                          | Qt::TextSelectableByKeyboard);
    m_reportText->setFrameShape(QFrame::NoFrame);
    // Selectable, not editable: no blinking caret in the report.
    m_reportText->setCursorWidth(0);
    m_reportText->setFont(monospacedFont(textStyleFont(TextStyle::caption).pixelSize()));
    // Lines wrap at the widget's width by default, so there is nothing to scroll to sideways.
    m_reportText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_reportText->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_reportText->document()->setDocumentMargin(12);
    // Works together with the transparent Base colour below: both are needed for the tinted box to
    // show behind the text.
    m_reportText->viewport()->setAutoFillBackground(false);
    followTheme(m_reportText, [](QWidget *w, AppTheme theme) {
        // The box behind shows through; only the text takes the theme.
        QPalette palette = w->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, kitColor(KitColor::primaryText, theme));
        w->setPalette(palette);
    });
    box->contentLayout()->addWidget(m_reportText);
    column->addWidget(box, 1);

    m_feedbackLabel =
        makeLabel(QString(), textStyleFont(TextStyle::callout), KitColor::secondaryText, this);
    m_feedbackLabel->setObjectName(u"feedback"_s);
    m_feedbackLabel->setWordWrap(true);
    // A hidden label takes no room in the layout; setFeedback() shows it when there is something
    // to say.
    m_feedbackLabel->hide();
    column->addWidget(m_feedbackLabel);

    auto *logRow = new QHBoxLayout;
    auto *refreshButton = makeButton(u"Refresh"_s, u"refresh"_s, ButtonStyle::bordered, this);
    auto *clearButton = makeButton(u"Clear Log…"_s, u"clearLog"_s, ButtonStyle::bordered, this);
    auto *doneButton = makeButton(u"Done"_s, u"done"_s, ButtonStyle::bordered, this);
    logRow->addWidget(refreshButton);
    logRow->addWidget(clearButton);
    logRow->addStretch(1);
    logRow->addWidget(doneButton);
    column->addLayout(logRow);

    column->addWidget(makeDivider(this));

    auto *shareRow = new QHBoxLayout;
    auto *copyButton = makeButton(u"Copy Report"_s, u"copyReport"_s, ButtonStyle::bordered, this);
    auto *saveButton = makeButton(u"Save Report…"_s, u"saveReport"_s, ButtonStyle::bordered, this);
    auto *emailButton =
        makeButton(u"Email Support"_s, u"emailSupport"_s, ButtonStyle::prominent, this);
    m_emailButton = emailButton;
    shareRow->addWidget(copyButton);
    shareRow->addWidget(saveButton);
    shareRow->addStretch(1);
    shareRow->addWidget(emailButton);
    column->addLayout(shareRow);

    connect(refreshButton, &QPushButton::clicked, this, &DiagnosticsView::refresh);
    connect(clearButton, &QPushButton::clicked, this, &DiagnosticsView::confirmClear);
    // Escape reaches reject() and closes the sheet the same way.
    connect(doneButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(copyButton, &QPushButton::clicked, this, &DiagnosticsView::copyReport);
    connect(saveButton, &QPushButton::clicked, this, &DiagnosticsView::save);
    connect(emailButton, &QPushButton::clicked, this, &DiagnosticsView::email);
    // The address is already stored; this call brings the email button in line with it. It must
    // come after m_emailButton is assigned, because it uses that pointer.
    setSupportEmail(m_supportEmail);
}

void DiagnosticsView::setSupportEmail(const QString &address)
{
    m_supportEmail = address;
    // An address of nothing but spaces counts as none: the button is disabled and its tooltip says
    // what is needed.
    const bool configured = !address.trimmed().isEmpty();
    m_emailButton->setEnabled(configured);
    m_emailButton->setToolTip(configured ? QString() : configureAddressHelp);
}

DiagnosticsView::~DiagnosticsView() = default;

void DiagnosticsView::setSavePanel(std::shared_ptr<SavePanel> panel)
{
    // The panel must not be null, since save() calls through it without a test.
    m_savePanel = std::move(panel);
}

void DiagnosticsView::keyPressEvent(QKeyEvent *event)
{
    // QDialog sees only the keys that pressFocusedButton() did not handle.
    if (!pressFocusedButton(*this, event)) {
        QDialog::keyPressEvent(event);
    }
}

void DiagnosticsView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Coming back from a minimised window is not a new presentation.
    if (!event->spontaneous()) {
        // Each presentation takes a new snapshot and replaces feedback left from the previous one.
        refresh();
    }
}

void DiagnosticsView::refresh()
{
    // Entries logged after this point appear at the next refresh; until then the display, copies
    // and saved files share this text.
    m_report = m_viewModel.diagnostics().report(Date::now());
    m_reportText->setPlainText(m_report);
    // Also resets the feedback line: it is hidden when the log can persist, and otherwise says
    // that the log is held in memory.
    setFeedback(m_viewModel.diagnostics().canPersist() ? std::nullopt : std::optional<QString>(inMemoryMessage));
}

void DiagnosticsView::copyReport()
{
    // Setting the text replaces whatever the pasteboard held.
    if (m_viewModel.copyText(m_report)) {
        setFeedback(copiedMessage);
    }
}

void DiagnosticsView::save()
{
    const SavePanelOptions options{proposedFileName, {u"Plain text (*.txt)"_s}, u"txt"_s};
    // The answer may come after the dialog is gone, so the callback holds a guarded pointer
    // instead of `this`.
    QPointer<DiagnosticsView> self(this);
    m_savePanel->chooseLocation(this, options, [self](std::optional<QString> chosen) {
        // No choice or an empty path counts as a cancel: nothing is written and the feedback stays
        // as it was.
        if (self && chosen && !chosen->isEmpty()) {
            self->writeReport(*chosen);
        }
    });
}

void DiagnosticsView::writeReport(const QString &path)
{
    // Atomic: a failed write leaves whatever was at the location untouched.
    const auto failure = m_viewModel.saveText(path, m_report);
    // saveText() returns its failure, so a value that tests true means the report was not saved.
    setFeedback(failure ? saveFailedMessage : savedMessage);
}

void DiagnosticsView::email()
{
    const std::optional<QUrl> url = supportMailURL(m_supportEmail);
    // Both a rejected address and a mail link that could not be opened end in the fallback
    // message, which names the address so the user can write by hand.
    if (url && m_viewModel.openUrl(*url)) {
        setFeedback(mailOpenedMessage);
        return;
    }
    setFeedback(mailFallbackMessage(m_supportEmail));
}

void DiagnosticsView::confirmClear()
{
    if (m_clearConfirmation) {
        return;
    }
    // Stays true while the alert is open, and the finished handler clears it whatever the answer.
    m_confirmsClear = true;
    QMessageBox *box = makeAlert(this, {clearTitle});
    box->setObjectName(u"clearLogConfirmation"_s);
    QPushButton *clear = addCancelAndDestructive(box, u"Clear Log"_s);
    connect(box, &QMessageBox::finished, this, [this, box, clear] {
        m_confirmsClear = false;
        // Compares the button and not the result code, so Cancel or Escape leaves the log alone.
        if (box->clickedButton() == clear) {
            m_viewModel.diagnostics().clear();
            // Renews m_report as well as the display; otherwise a copy or save would still contain
            // the cleared entries.
            refresh();
        }
    });
    m_clearConfirmation = box;
    // Does not wait for the answer; the handler above deals with it.
    box->open();
}

void DiagnosticsView::setFeedback(std::optional<QString> feedback)
{
    // The argument is moved from, so the lines below read the member. No value hides the label,
    // while an empty string would leave a blank one visible.
    m_feedback = std::move(feedback);
    m_feedbackLabel->setText(m_feedback.value_or(QString()));
    m_feedbackLabel->setVisible(m_feedback.has_value());
}
