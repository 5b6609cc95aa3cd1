#include "ui/kit/FocusRing.h"

#include "ui/kit/KitColor.h"
#include "ui/kit/KitTheme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// Drawn over the focused control's parent, beside the control: a child of
// the control itself would be clipped to it.
class Ring final : public QWidget {
public:
    Ring()
    {
        setObjectName(u"kitFocusRing"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    QWidget *target() const { return m_target; }

    void follow(QWidget *target)
    {
        if (m_target) {
            m_target->removeEventFilter(this);
        }
        m_target = target;
        if (target == nullptr) {
            hide();
            return;
        }
        target->installEventFilter(this);
        if (parentWidget() != target->parentWidget()) {
            setParent(target->parentWidget());
        }
        place();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_target) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ZOrderChange:
                place();
                break;
            case QEvent::ParentChange:
                follow(m_target);
                break;
            default:
                break;
            }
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
    void place()
    {
        if (!m_target || !m_target->isVisible()) {
            hide();
            return;
        }
        const int m = focusring::margin;
        // Transparent inside and to the mouse: the control shows through
        // and takes the clicks.
        setGeometry(m_target->geometry().adjusted(-m, -m, m, m));
        raise();
        show();
    }

    QPointer<QWidget> m_target;
};

QPointer<Ring> &ringInstance()
{
    static QPointer<Ring> ring;
    return ring;
}

void followFocus(QWidget *now)
{
    QPointer<Ring> &ring = ringInstance();
    if (now == nullptr || !focusring::surrounds(now)) {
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
    QObject::connect(&app, &QApplication::focusChanged, &app,
                     [](QWidget *, QWidget *now) { followFocus(now); });
    followFocus(QApplication::focusWidget());
}

QWidget *shownRing()
{
    const QPointer<Ring> &ring = ringInstance();
    return ring && ring->isVisible() ? ring.data() : nullptr;
}

} // namespace focusring
