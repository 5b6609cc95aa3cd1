#pragma once

#include "platform/BundleInfo.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class SavePanel;
class AppViewModel;

// The sheet in which the user reads the diagnostics report and passes it on:
// copy, save as text, or a mail to support that asks for the report but never
// carries it. It is the only place that reads or clears the log. Every result
// is one line under the report; nothing opens an alert.
class DiagnosticsView final : public QDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 620;
    static constexpr int sheetHeight = 500;

    static inline const QString proposedFileName = QStringLiteral("Orvelo-diagnostics.txt");
    static inline const QString mailSubject = QStringLiteral("Orvelo diagnostics");
    static inline const QString mailBody = QStringLiteral(
        "What happened?\n\nWhat were you doing when it happened?\n\n"
        "Attach the saved Orvelo diagnostic report or paste the copied report below.\n");
    // Where the support address is configured in the property list.
    static inline const QString supportEmailKey = QStringLiteral("OrveloSupportEmail");
    // The help of "Email Support" while no address is configured.
    static inline const QString configureAddressHelp =
        QStringLiteral("Configure the support email address before release.");

    static inline const QString inMemoryMessage =
        QStringLiteral("Orvelo could only keep this session’s events in memory.");
    static inline const QString copiedMessage = QStringLiteral("Report copied.");
    static inline const QString savedMessage =
        QStringLiteral("Report saved. You can attach it to your support email.");
    static inline const QString saveFailedMessage =
        QStringLiteral("Couldn’t save the report. Choose another folder or copy the report.");
    static inline const QString mailOpenedMessage =
        QStringLiteral("Attach your saved report or paste it into the email draft.");
    static inline const QString clearTitle = QStringLiteral("Clear local diagnostic events?");

    // "Open your email app and send the report to <address>."
    static QString mailFallbackMessage(const QString &address);
    // The mailto link with subject and body, or none when `address` is not
    // one plain address (empty, several, or with characters a link would
    // reinterpret).
    static std::optional<QUrl> supportMailURL(const QString &address);
    // The bundle's support address; empty when missing or not text.
    static QString configuredSupportEmail(const BundleInfo &bundle);

    // Uses the application's support address and the platform's save panel
    // until told otherwise.
    explicit DiagnosticsView(AppViewModel &viewModel, QWidget *parent = nullptr);
    ~DiagnosticsView() override;

    void setSavePanel(std::shared_ptr<SavePanel> panel);
    // With no address, "Email Support" is disabled and says why.
    void setSupportEmail(const QString &address);

    const QString &report() const { return m_report; }
    const std::optional<QString> &feedback() const { return m_feedback; }
    bool confirmsClear() const { return m_confirmsClear; }
    const QString &supportEmail() const { return m_supportEmail; }
    // The clearing confirmation while it is shown.
    QMessageBox *clearConfirmation() const { return m_clearConfirmation; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void copyReport();
    void save();
    void writeReport(const QString &path);
    void email();
    void confirmClear();
    void setFeedback(std::optional<QString> feedback);

    AppViewModel &m_viewModel;
    std::shared_ptr<SavePanel> m_savePanel;

    QString m_report;
    std::optional<QString> m_feedback;
    bool m_confirmsClear = false;
    QString m_supportEmail;

    QPlainTextEdit *m_reportText = nullptr;
    QLabel *m_feedbackLabel = nullptr;
    QPushButton *m_emailButton = nullptr;
    QPointer<QMessageBox> m_clearConfirmation;
};
