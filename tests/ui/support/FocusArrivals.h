#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

// Records each widget that takes the keyboard focus with its accessible name
// at that moment: a screen reader announces a widget by what it is called
// when the focus arrives, and a later change of name comes after that.
class FocusArrivals final : public QObject {
    Q_OBJECT

public:
    struct Arrival {
        QPointer<QWidget> widget;
        QString name;
        // Visible, with a size: what a reader finds when it asks at once.
        bool shown;
    };

    FocusArrivals() { qApp->installEventFilter(this); }

    const QList<Arrival> &arrivals() const { return m_arrivals; }
    // The name the widget had when it last took the focus; empty when it
    // never did.
    QString nameOnArrival(const QWidget *widget) const
    {
        for (auto arrival = m_arrivals.crbegin(); arrival != m_arrivals.crend(); ++arrival) {
            if (arrival->widget == widget) {
                return arrival->name;
            }
        }
        return {};
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(watched);
            auto *widget = static_cast<QWidget *>(watched);
            m_arrivals.append({widget, accessible != nullptr ? accessible->text(QAccessible::Name) : QString(),
                               widget->isVisible() && !widget->size().isEmpty()});
        }
        return false;
    }

private:
    QList<Arrival> m_arrivals;
};
