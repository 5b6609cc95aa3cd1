#pragma once

#include "ui/setup/LegalConfiguration.h"

#include <QAbstractButton>
#include <QList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

// Hands a page to the desktop to open; whether it was taken.
using UrlOpener = std::function<bool(const QUrl &url)>;

// A hyperlink-looking button that hands its page to the desktop to open in
// the user's browser. Without an address it stays disabled and says why.
class ExternalLegalButton final : public QAbstractButton {
    Q_OBJECT

public:
    static inline const QString openHelp = QStringLiteral("Open in your browser");
    static inline const QString configureHelp =
        QStringLiteral("Configure this public HTTPS URL before release.");

    ExternalLegalButton(const QString &title, std::optional<QUrl> url, UrlOpener open,
                        QWidget *parent = nullptr);

    const std::optional<QUrl> &url() const { return m_url; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::optional<QUrl> m_url;
    bool m_hovered = false;
};

// What both link groups hold: the addresses they were built from and one
// button per link, in order.
class LinkGroup : public QWidget {
    Q_OBJECT

public:
    const LegalConfiguration &configuration() const { return m_configuration; }
    QList<ExternalLegalButton *> buttons() const { return m_buttons; }

protected:
    LinkGroup(LegalConfiguration configuration, QWidget *parent)
        : QWidget(parent), m_configuration(std::move(configuration))
    {
    }

    LegalConfiguration m_configuration;
    QList<ExternalLegalButton *> m_buttons;
};

// "Legal & Privacy": privacy policy, privacy choices, terms, licence, support.
// Plain content; the settings screen puts it in a card.
class LegalAndPrivacyLinks final : public LinkGroup {
    Q_OBJECT

public:
    explicit LegalAndPrivacyLinks(UrlOpener open,
                                  LegalConfiguration configuration = LegalConfiguration::shared(),
                                  QWidget *parent = nullptr);
};

// "Orvelo Online": website, safety guidance, support.
class OrveloOnlineResources final : public LinkGroup {
    Q_OBJECT

public:
    explicit OrveloOnlineResources(UrlOpener open,
                                   LegalConfiguration configuration = LegalConfiguration::shared(),
                                   QWidget *parent = nullptr);
};
