/*
 * Maps symbol names to the paths of SVG icons built into the program as Qt resources. One constant
 * table feeds both functions: symbolResource() searches it from the top for a name, and
 * symbolNames() lists its names in the same order. The search also makes sure the icon resources
 * are registered before it returns a path, so a caller can open that path at once. Nothing here
 * opens an icon or checks that its file exists; a wrong path shows up only when the symbol is
 * drawn.
 */
#include "ui/kit/SymbolTable.h"

#include <QtGlobal>

#include <array>

namespace {

// One row of the table. Both members point to string literals, which last as long as the program,
// so rows are built at compile time and own nothing. The array takes its length from its
// initialisers, so a new row needs no count changed.
struct SymbolEntry {
    // Plain ASCII, since it is read as Latin-1. Keep it unique: the search stops at the first
    // match, so a second row with the same name would never be reached, though symbolNames() would
    // list it.
    const char *name;
    // The leading ":/" sends QFile to the compiled-in resources instead of the disk. Rows may
    // repeat a file: the three "internaldrive" names all lead to hard-drive.svg.
    const char *file;
};

// System symbol name → vendored SVG. Outline icons come from lucide-static,
// filled ones (".fill"), the numbered circles and the two outlines lucide
// lacks from tabler. Several names share a file where no closer icon exists.
constexpr std::array symbols{
    SymbolEntry{"1.circle", ":/icons/tabler-icons/icons/outline/circle-number-1.svg"},
    SymbolEntry{"2.circle", ":/icons/tabler-icons/icons/outline/circle-number-2.svg"},
    SymbolEntry{"3.circle", ":/icons/tabler-icons/icons/outline/circle-number-3.svg"},
    SymbolEntry{"app.badge", ":/icons/lucide-static/icons/app-window.svg"},
    SymbolEntry{"app.badge.checkmark", ":/icons/lucide-static/icons/square-check-big.svg"},
    SymbolEntry{"app.badge.magnifyingglass", ":/icons/lucide-static/icons/scan-search.svg"},
    SymbolEntry{"app.dashed", ":/icons/lucide-static/icons/square-dashed.svg"},
    SymbolEntry{"arrow.clockwise", ":/icons/lucide-static/icons/rotate-cw.svg"},
    SymbolEntry{"arrow.down.circle", ":/icons/lucide-static/icons/circle-arrow-down.svg"},
    SymbolEntry{"arrow.uturn.backward.circle", ":/icons/lucide-static/icons/undo-2.svg"},
    SymbolEntry{"chart.xyaxis.line", ":/icons/lucide-static/icons/chart-line.svg"},
    SymbolEntry{"checkmark.circle", ":/icons/lucide-static/icons/circle-check.svg"},
    SymbolEntry{"checkmark.circle.fill", ":/icons/tabler-icons/icons/filled/circle-check.svg"},
    SymbolEntry{"checkmark.shield", ":/icons/lucide-static/icons/shield-check.svg"},
    SymbolEntry{"chevron.down", ":/icons/lucide-static/icons/chevron-down.svg"},
    SymbolEntry{"chevron.right", ":/icons/lucide-static/icons/chevron-right.svg"},
    SymbolEntry{"chevron.up", ":/icons/lucide-static/icons/chevron-up.svg"},
    SymbolEntry{"circle", ":/icons/lucide-static/icons/circle.svg"},
    SymbolEntry{"clock", ":/icons/lucide-static/icons/clock.svg"},
    SymbolEntry{"clock.arrow.2.circlepath", ":/icons/lucide-static/icons/rotate-cw-clock.svg"},
    SymbolEntry{"clock.arrow.circlepath", ":/icons/lucide-static/icons/rotate-ccw-clock.svg"},
    SymbolEntry{"cpu", ":/icons/lucide-static/icons/cpu.svg"},
    SymbolEntry{"desktopcomputer", ":/icons/lucide-static/icons/monitor.svg"},
    SymbolEntry{"doc", ":/icons/lucide-static/icons/file.svg"},
    SymbolEntry{"doc.text", ":/icons/lucide-static/icons/file-text.svg"},
    SymbolEntry{"doc.text.magnifyingglass", ":/icons/lucide-static/icons/file-search.svg"},
    SymbolEntry{"ellipsis.circle", ":/icons/lucide-static/icons/circle-ellipsis.svg"},
    SymbolEntry{"exclamationmark.triangle", ":/icons/lucide-static/icons/triangle-alert.svg"},
    SymbolEntry{"exclamationmark.triangle.fill", ":/icons/tabler-icons/icons/filled/alert-triangle.svg"},
    SymbolEntry{"eye", ":/icons/lucide-static/icons/eye.svg"},
    SymbolEntry{"film", ":/icons/lucide-static/icons/film.svg"},
    SymbolEntry{"folder", ":/icons/lucide-static/icons/folder.svg"},
    SymbolEntry{"folder.badge.gearshape", ":/icons/lucide-static/icons/folder-cog.svg"},
    SymbolEntry{"gauge.with.dots.needle.67percent", ":/icons/lucide-static/icons/gauge.svg"},
    SymbolEntry{"gearshape", ":/icons/lucide-static/icons/settings.svg"},
    SymbolEntry{"gearshape.2", ":/icons/tabler-icons/icons/outline/settings-cog.svg"},
    SymbolEntry{"hammer", ":/icons/lucide-static/icons/hammer.svg"},
    SymbolEntry{"info.circle", ":/icons/lucide-static/icons/info.svg"},
    SymbolEntry{"info.circle.fill", ":/icons/tabler-icons/icons/filled/info-circle.svg"},
    SymbolEntry{"internaldrive", ":/icons/lucide-static/icons/hard-drive.svg"},
    SymbolEntry{"internaldrive.badge.magnifyingglass", ":/icons/lucide-static/icons/hard-drive.svg"},
    SymbolEntry{"internaldrive.fill", ":/icons/lucide-static/icons/hard-drive.svg"},
    SymbolEntry{"link", ":/icons/lucide-static/icons/link.svg"},
    SymbolEntry{"lock", ":/icons/lucide-static/icons/lock.svg"},
    SymbolEntry{"lock.fill", ":/icons/tabler-icons/icons/filled/lock.svg"},
    SymbolEntry{"lock.shield", ":/icons/lucide-static/icons/shield-lock.svg"},
    SymbolEntry{"lock.trianglebadge.exclamationmark", ":/icons/tabler-icons/icons/outline/lock-exclamation.svg"},
    SymbolEntry{"magnifyingglass", ":/icons/lucide-static/icons/search.svg"},
    SymbolEntry{"memorychip", ":/icons/lucide-static/icons/memory-stick.svg"},
    SymbolEntry{"minus.circle", ":/icons/lucide-static/icons/circle-minus.svg"},
    SymbolEntry{"paintpalette", ":/icons/lucide-static/icons/palette.svg"},
    SymbolEntry{"person", ":/icons/lucide-static/icons/user.svg"},
    SymbolEntry{"person.2", ":/icons/lucide-static/icons/users.svg"},
    SymbolEntry{"person.badge.clock", ":/icons/lucide-static/icons/user-round.svg"},
    SymbolEntry{"photo", ":/icons/lucide-static/icons/image.svg"},
    SymbolEntry{"rectangle.stack.badge.minus", ":/icons/lucide-static/icons/copy-minus.svg"},
    SymbolEntry{"rectangle.stack.badge.person.crop", ":/icons/lucide-static/icons/square-user.svg"},
    SymbolEntry{"safari", ":/icons/lucide-static/icons/compass.svg"},
    SymbolEntry{"shippingbox", ":/icons/lucide-static/icons/package.svg"},
    SymbolEntry{"sidebar.right", ":/icons/lucide-static/icons/panel-right.svg"},
    SymbolEntry{"sparkles", ":/icons/lucide-static/icons/sparkles.svg"},
    SymbolEntry{"square.on.square", ":/icons/lucide-static/icons/copy.svg"},
    SymbolEntry{"stethoscope", ":/icons/lucide-static/icons/stethoscope.svg"},
    SymbolEntry{"trash", ":/icons/lucide-static/icons/trash.svg"},
    SymbolEntry{"waveform.path.ecg", ":/icons/lucide-static/icons/activity.svg"},
    SymbolEntry{"xmark", ":/icons/lucide-static/icons/x.svg"},
    SymbolEntry{"xmark.circle.fill", ":/icons/tabler-icons/icons/filled/circle-x.svg"},
};

} // namespace

// The icons are compiled into a static library; without this reference the
// linker drops them. Q_INIT_RESOURCE must be used outside any namespace.
static void initIconResources()
{
    // The static's initialiser runs on the first call alone, and C++ makes other threads wait
    // until it has finished, so the registration happens once however often symbols are looked up.
    static const bool done = [] {
        // The argument is the base name of the .qrc file, so renaming that file means changing it
        // here too.
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    // The variable exists for the sake of its initialiser; this keeps the compiler from warning
    // that it is not read.
    Q_UNUSED(done);
}

// Goes through the rows one by one, which is cheap for a table this short, and builds a new string
// for the match.
QString symbolResource(QStringView name)
{
    // Done before the search, so any path returned below can already be opened.
    initIconResources();
    for (const SymbolEntry &entry : symbols) {
        // The whole name must match, including case: "lock" finds neither "lock.fill" nor
        // "lock.shield", and "Lock" finds nothing.
        if (name == QLatin1String(entry.name)) {
            return QString::fromLatin1(entry.file);
        }
    }
    // An empty path is how callers recognise an unknown name: symbolPixmap() and symbolIcon() both
    // test for it and return a null result.
    return {};
}

// Reads the names alone and does not register the resources; that is left to the lookup of a name.
QStringList symbolNames()
{
    QStringList names;
    names.reserve(static_cast<qsizetype>(symbols.size()));
    for (const SymbolEntry &entry : symbols) {
        names.append(QString::fromLatin1(entry.name));
    }
    return names;
}
