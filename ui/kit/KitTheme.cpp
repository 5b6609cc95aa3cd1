/*
 * Records the theme as a dynamic property on the application or on a widget, and turns it into
 * palettes and repaints. Applying a theme sets the property, then the palette, then walks the tree
 * to run restyle callbacks and request repaints. A widget with colours of its own registers a
 * callback, kept by a child object that the walk finds by its object name and that also listens
 * for palette and parent changes. Lookup climbs from a widget through its parents to the
 * application, so a theme set on a subtree wins there.
 */
#include "ui/kit/KitTheme.h"

#include "ui/kit/FocusRing.h"
#include "ui/kit/KitStyle.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

constexpr char themeProperty[] = "orveloAppTheme";
constexpr char followerName[] = "orveloThemeFollower";

// An object without the property gives nullopt, which is how appTheme() knows to go on to the next
// ancestor.
std::optional<AppTheme> themeOf(const QObject *object)
{
    const QVariant value = object->property(themeProperty);
    if (!value.isValid()) {
        return std::nullopt;
    }
    return fromRawValue<AppTheme>(value.toString());
}

void setThemeOf(QObject *object, AppTheme theme)
{
    object->setProperty(themeProperty, rawValue(theme));
}

// Inactive takes the active colour, so text keeps its shade when its window loses activation.
void setTextColour(QPalette &palette, QPalette::ColorRole role, const QColor &active,
                   const QColor &disabled)
{
    palette.setColor(QPalette::Active, role, active);
    palette.setColor(QPalette::Inactive, role, active);
    palette.setColor(QPalette::Disabled, role, disabled);
}

// Re-applies a widget's own colours. applyTheme() records the new theme before
// it changes palettes or calls apply(), so appTheme() is current here.
class ThemeFollower final : public QObject {
    Q_OBJECT

public:
    // Being a child of the widget, the follower is deleted with it, so m_widget stays valid for
    // the follower's lifetime. It is also what lets refreshTree() and followTheme() find it.
    ThemeFollower(QWidget *widget, std::function<void(QWidget *, AppTheme)> restyle)
        : QObject(widget), m_widget(widget), m_restyle(std::move(restyle))
    {
        setObjectName(QLatin1String(followerName));
        widget->installEventFilter(this);
    }

    void setRestyle(std::function<void(QWidget *, AppTheme)> restyle)
    {
        m_restyle = std::move(restyle);
    }

    void apply()
    {
        // Restyling sets the palette, which would call us again.
        if (m_busy) {
            return;
        }
        // setPalette() delivers its PaletteChange before it returns, so a plain flag is enough to
        // catch the nested call. That call is dropped, not queued: the callback has to finish its
        // work in one pass.
        m_busy = true;
        m_restyle(m_widget, appTheme(m_widget));
        m_busy = false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A new parent can bring another theme, since appTheme() looks through the ancestors.
        if (watched == m_widget
            && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)) {
            apply();
        }
        // The follower only listens; the widget still gets the event.
        return false;
    }

private:
    QWidget *m_widget;
    std::function<void(QWidget *, AppTheme)> m_restyle;
    bool m_busy = false;
};

// Restyles and repaints a tree after its theme changed. A palette change alone
// does not reach everything: a widget whose roles are all explicit (a style
// sheet sets them) sees no change, and light and mild share one palette.
void refreshTree(QWidget *root)
{
    // The search is recursive and also finds the follower of root itself, which is a direct child
    // of it. The list holds plain pointers gathered beforehand, so a restyle callback must not
    // delete other widgets of the tree.
    const auto followers = root->findChildren<QObject *>(QLatin1String(followerName));
    for (QObject *object : followers) {
        if (auto *follower = dynamic_cast<ThemeFollower *>(object)) {
            follower->apply();
        }
    }
    // findChildren() leaves out root, so it is updated separately.
    root->update();
    const auto children = root->findChildren<QWidget *>();
    for (QWidget *child : children) {
        child->update();
    }
}

} // namespace

QPalette themePalette(AppTheme theme)
{
    const auto colour = [theme](KitColor c) { return kitColor(c, theme); };
    const bool dark = isDark(theme);
    const QColor window = colour(KitColor::windowBackground);
    const QColor button = dark ? QColor(0x3C, 0x3C, 0x3E) : QColor(Qt::white);
    // The two-colour constructor derives the bevel shades Fusion draws with.
    QPalette palette(button, window);
    const QColor primary = colour(KitColor::primaryText);
    const QColor disabled = colour(KitColor::tertiaryText);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                            QPalette::ToolTipText}) {
        setTextColour(palette, role, primary, disabled);
    }
    palette.setColor(QPalette::Base, colour(KitColor::controlBackground));
    palette.setColor(QPalette::AlternateBase,
                     dark ? QColor(0x2A, 0x2A, 0x2A) : QColor(0xF4, 0xF5, 0xF5));
    palette.setColor(QPalette::ToolTipBase, colour(KitColor::controlBackground));
    palette.setColor(QPalette::PlaceholderText, colour(KitColor::secondaryText));
    palette.setColor(QPalette::Highlight, colour(KitColor::accentFill));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, colour(KitColor::accent));
    palette.setColor(QPalette::LinkVisited, colour(KitColor::purple));
    palette.setColor(QPalette::BrightText, Qt::white);
    return palette;
}

void applyTheme(QApplication &app, AppTheme theme)
{
    // A later theme change keeps the style already in place; setStyle() takes ownership of a new
    // one.
    if (dynamic_cast<KitStyle *>(app.style()) == nullptr) {
        app.setStyle(new KitStyle);
    }
    focusring::install(app);
    // In the other order, a follower woken by the palette change would still read the old theme
    // and restyle for it.
    setThemeOf(&app, theme);
    app.setPalette(themePalette(theme));
    // Qt passes the new palette to top-level widgets through their native
    // window, so one never shown yet (a sheet built in advance, a gallery
    // render) would keep the old palette.
    QEvent paletteChange(QEvent::ApplicationPaletteChange);
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->windowHandle() == nullptr) {
            QCoreApplication::sendEvent(window, &paletteChange);
        }
    }
    // A window with a theme of its own is walked too, but its followers meet that theme first in
    // appTheme() and keep its colours.
    for (QWidget *window : windows) {
        refreshTree(window);
    }
}

void applyTheme(QWidget *root, AppTheme theme)
{
    setThemeOf(root, theme);
    root->setPalette(themePalette(theme));
    refreshTree(root);
}

AppTheme appTheme(const QWidget *widget)
{
    // parentWidget() also leads from a dialog to the widget it was opened for, so a dialog with a
    // parent takes its parent's theme unless it has its own.
    for (const QWidget *w = widget; w != nullptr; w = w->parentWidget()) {
        if (const auto theme = themeOf(w)) {
            return *theme;
        }
    }
    if (qApp != nullptr) {
        if (const auto theme = themeOf(qApp)) {
            return *theme;
        }
    }
    return AppTheme::light;
}

void followTheme(QWidget *widget, std::function<void(QWidget *, AppTheme)> restyle)
{
    ThemeFollower *follower = nullptr;
    for (QObject *child : widget->children()) {
        // The assignment resets follower to null at each child that is not one, so a search
        // without a match ends with null.
        if ((follower = dynamic_cast<ThemeFollower *>(child)) != nullptr) {
            break;
        }
    }
    if (follower != nullptr) {
        follower->setRestyle(std::move(restyle));
    } else {
        follower = new ThemeFollower(widget, std::move(restyle));
    }
    // Runs before returning, so the widget has its colours at once and need not wait for a theme
    // change.
    follower->apply();
}

void setForeground(QWidget *widget, KitColor colour)
{
    // This takes the widget's single follower: it replaces a callback set earlier with
    // followTheme(), and a later followTheme() replaces this one.
    followTheme(widget, [colour](QWidget *w, AppTheme theme) {
        // Starts from the widget's present palette, so roles other than the three text roles keep
        // their colours.
        QPalette palette = w->palette();
        const QColor text = kitColor(colour, theme);
        const QColor disabled = withOpacity(text, 0.5);
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            setTextColour(palette, role, text, disabled);
        }
        w->setPalette(palette);
    });
}

#include "KitTheme.moc"
