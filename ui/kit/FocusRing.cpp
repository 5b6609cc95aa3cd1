#include "ui/kit/FocusRing.h"

#include "ui/kit/FocusInView.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitTheme.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The ring's rectangle around `target`, in `host` coordinates.
QRect ringIn(const QWidget *host, const QWidget *target)
{
    const int m = focusring::margin;
    return QRect(target->mapTo(host, QPoint()), target->size()).adjusted(-m, -m, m, m);
}

// Where the ring is drawn: the control's parent, or the nearest ancestor
// with room for the whole ring (a control flush with the edge of a
// container would lose a side). Never out of a scrolled content, with which
// the ring must scroll and be clipped, nor out of the window.
QWidget *hostFor(const QWidget *target)
{
    QWidget *host = target->parentWidget();
    while (!host->isWindow() && !host->rect().contains(ringIn(host, target))) {
        QWidget *up = host->parentWidget();
        const auto *area = qobject_cast<const QAbstractScrollArea *>(up->parentWidget());
        if (area != nullptr && area->viewport() == up) {
            break;
        }
        host = up;
    }
    return host;
}

// Drawn beside the focused control, over its host: a child of the control
// itself would be clipped to it.
class Ring final : public QWidget {
    Q_OBJECT

public:
    Ring()
    {
        setObjectName(u"kitFocusRing"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    void follow(QWidget *target)
    {
        m_target = target;
        place();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
        case QEvent::ParentChange:
            place();
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal half = focusring::width / 2.0;
        painter.setPen(QPen(focusring::colour(appTheme(this)), focusring::width));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 7, 7);
    }

private:
    // Watches the control and each widget between it and the host: a move
    // of any of them moves the control on the host.
    void watch(QWidget *host)
    {
        for (const QPointer<QWidget> &widget : std::as_const(m_watched)) {
            if (widget) {
                widget->removeEventFilter(this);
            }
        }
        m_watched.clear();
        for (QWidget *w = m_target; w != nullptr && w != host; w = w->parentWidget()) {
            w->installEventFilter(this);
            m_watched.append(w);
        }
    }

    void place()
    {
        if (!m_target || !m_target->isVisible() || m_target->parentWidget() == nullptr) {
            watch(nullptr);
            if (m_target) {
                m_target->installEventFilter(this);
                m_watched.append(m_target.data());
            }
            hide();
            return;
        }
        QWidget *host = hostFor(m_target);
        if (parentWidget() != host) {
            setParent(host);
        }
        watch(host);
        // Transparent inside and to the mouse: the control shows through
        // and takes the clicks.
        setGeometry(ringIn(host, m_target));
        raise();
        show();
    }

    QPointer<QWidget> m_target;
    QList<QPointer<QWidget>> m_watched;
};

QPointer<Ring> &ringInstance()
{
    static QPointer<Ring> ring;
    return ring;
}

// Qt's own mark of a window worked with the keyboard, kept here from a key
// press to the next mouse press.
bool keyboardDriven(const QWidget *widget)
{
    return widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void followFocus(QWidget *now)
{
    QPointer<Ring> &ring = ringInstance();
    if (now == nullptr || !focusring::surrounds(now) || !keyboardDriven(now)) {
        if (ring) {
            ring->follow(nullptr);
        }
        return;
    }
    // The ring goes with the widget it sits in when that is deleted.
    if (!ring) {
        ring = new Ring;
    }
    ring->follow(now);
}

void markKeyboardDriven(QWidget *window, bool driven)
{
    if (window->testAttribute(Qt::WA_KeyboardFocusChange) == driven) {
        return;
    }
    window->setAttribute(Qt::WA_KeyboardFocusChange, driven);
    QWidget *focused = QApplication::focusWidget();
    if (focused != nullptr && focused->window() == window) {
        followFocus(focused);
    }
}

class FocusFollower final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType()) {
            return false;
        }
        auto *widget = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::KeyPress:
            markKeyboardDriven(widget->window(), true);
            break;
        case QEvent::MouseButtonPress:
            markKeyboardDriven(widget->window(), false);
            break;
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                || reason == Qt::ShortcutFocusReason) {
                widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
            }
            if (widget == QApplication::focusWidget()) {
                // Scrolled into view first: the ring then rings it where it shows.
                focusinview::followFocus(widget, reason);
                followFocus(widget);
            }
            break;
        }
        default:
            break;
        }
        return false;
    }
};

} // namespace

namespace focusring {

QColor colour(AppTheme theme) { return kitColor(KitColor::accent, theme); }

bool surrounds(const QWidget *widget)
{
    return widget != nullptr && !widget->isWindow() && widget->parentWidget() != nullptr
           && qobject_cast<const QAbstractItemView *>(widget) == nullptr
           && !widget->property(ownIndicatorProperty).isValid();
}

void install(QApplication &app)
{
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    app.installEventFilter(new FocusFollower(&app));
    // Focus leaving for no widget at all (another application).
    QObject::connect(&app, &QApplication::focusChanged, &app, [](QWidget *, QWidget *now) {
        if (now == nullptr) {
            followFocus(nullptr);
        }
    });
    followFocus(QApplication::focusWidget());
}

QWidget *shownRing()
{
    const QPointer<Ring> &ring = ringInstance();
    return ring && ring->isVisible() ? ring.data() : nullptr;
}

} // namespace focusring

#include "FocusRing.moc"
