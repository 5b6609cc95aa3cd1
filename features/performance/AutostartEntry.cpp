/*
 * Turns the bytes of a desktop entry into an AutostartEntry and decides whether a session starts
 * it. parse() first collects the raw text of the known keys line by line, and converts them only
 * after the loop, because lists, Exec and plain strings each need different unescaping. An Exec
 * value passes through two layers in a fixed order: the general string escapes, then the quoting
 * rules in firstExecArgument(). isShownIn() works on the lists that parse() filled.
 */
#include "features/performance/AutostartEntry.h"

#include <QStringDecoder>

namespace {

// Compared with the whole line, so a header followed by a blank does not match.
const QString desktopEntryGroup = QStringLiteral("[Desktop Entry]");

// Space and tab only: a line break that unescaping put into an Exec value does not end its first
// argument.
bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// The escapes every string value may hold: \s \n \t \r \\.
QString unescapedValue(QStringView value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            result.append(c);
            continue;
        }
        // Consumes both characters of the pair, so an escaped backslash followed by "n" gives a
        // backslash and an "n", not a line break.
        const QChar next = value[++i];
        switch (next.unicode()) {
        case u's': result.append(u' '); break;
        case u'n': result.append(u'\n'); break;
        case u't': result.append(u'\t'); break;
        case u'r': result.append(u'\r'); break;
        case u'\\': result.append(u'\\'); break;
        default:
            // Not a string escape: Exec's own quoting rules read it later.
            result.append(c);
            result.append(next);
        }
    }
    return result;
}

// A list value: pieces split at each ";" not escaped as "\;", each then
// unescaped; empty pieces (the usual trailing one) dropped. An empty piece
// never becomes a string: a line of a million ";" is a million of them.
QStringList listValue(QStringView value)
{
    QStringList pieces;
    QString piece;
    const auto endPiece = [&pieces, &piece] {
        // Tests the piece before unescaping: a piece of just "\s" is not empty and becomes one
        // space.
        if (!piece.isEmpty()) {
            pieces.append(unescapedValue(piece));
            piece.truncate(0);
        }
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            if (next == u';') {
                piece.append(next);
            } else {
                // Other pairs stay whole for unescapedValue(). Taking them as pairs also lets the
                // ";" after an escaped backslash still split. For example, "a\;b;c;" gives "a;b"
                // and "c".
                piece.append(c);
                piece.append(next);
            }
        } else if (c == u';') {
            endPiece();
        } else {
            piece.append(c);
        }
    }
    // The last piece needs no closing ";".
    endPiece();
    return pieces;
}

} // namespace

std::optional<AutostartEntry> AutostartEntry::parse(QByteArrayView content)
{
    // Stateless makes a sequence cut off at the end of the bytes an error instead of leaving it
    // pending for a further call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(content);
    if (decoder.hasError()) {
        return std::nullopt;
    }

    bool inEntryGroup = false;
    bool sawEntryGroup = false;
    // The optionals tell a missing key from an empty one, which matters for OnlyShowIn: an empty
    // list there means no desktop starts the entry, a missing key means no such limit.
    std::optional<QString> name;
    std::optional<QString> exec;
    std::optional<QString> hidden;
    std::optional<QString> gnomeEnabled;
    std::optional<QString> onlyShowIn;
    std::optional<QString> notShowIn;
    std::optional<QString> tryExec;
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        // Accepts files with CRLF line ends.
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(u'[')) {
            // Only the first such group counts; a later one of the same
            // name is a fault of the file, not a second entry.
            inEntryGroup = !sawEntryGroup && line == desktopEntryGroup;
            sawEntryGroup = sawEntryGroup || inEntryGroup;
            continue;
        }
        if (!inEntryGroup) {
            continue;
        }
        // Splits at the first "=" only, so "Exec=env A=1 app" keeps "env A=1 app" as its value.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            continue;
        }
        QStringView key = line.first(equals);
        while (!key.isEmpty() && isBlank(key.back())) {
            key.chop(1);
        }
        QStringView value = line.sliced(equals + 1);
        while (!value.isEmpty() && isBlank(value.front())) {
            value = value.sliced(1);
        }
        // Keys appear once in a valid file; the first one is kept, raw:
        // lists are unescaped piece by piece.
        const auto keep = [value](std::optional<QString> &slot) {
            // An empty first value fills the slot too: after "Name=", a later "Name=App" changes
            // nothing.
            if (!slot) {
                slot = value.toString();
            }
        };
        // Keys must match exactly, so a localised "Name[de]" is passed over.
        if (key == u"Name") {
            keep(name);
        } else if (key == u"Exec") {
            keep(exec);
        } else if (key == u"Hidden") {
            keep(hidden);
        } else if (key == u"X-GNOME-Autostart-enabled") {
            keep(gnomeEnabled);
        } else if (key == u"OnlyShowIn") {
            keep(onlyShowIn);
        } else if (key == u"NotShowIn") {
            keep(notShowIn);
        } else if (key == u"TryExec") {
            keep(tryExec);
        }
    }
    // A group without any known key is still an entry, with the default values.
    if (!sawEntryGroup) {
        return std::nullopt;
    }

    AutostartEntry entry;
    if (name) {
        if (const QString trimmed = unescapedValue(*name).trimmed(); !trimmed.isEmpty()) {
            entry.name = trimmed;
        }
    }
    if (exec) {
        // The general escapes must go first: four backslashes inside quotes in the file become two
        // here and one in firstExecArgument().
        entry.executable = firstExecArgument(unescapedValue(*exec));
    }
    entry.hidden = hidden.value_or(QString()).trimmed() == u"true";
    // Only the exact text "false" disables an entry; a missing, empty or other value leaves it
    // enabled.
    entry.enabled = gnomeEnabled.value_or(QString()).trimmed() != u"false";
    if (onlyShowIn) {
        entry.onlyShowIn = listValue(*onlyShowIn);
    }
    if (notShowIn) {
        entry.notShowIn = listValue(*notShowIn);
    }
    if (tryExec) {
        // A blank TryExec sets no condition.
        if (const QString program = unescapedValue(*tryExec).trimmed(); !program.isEmpty()) {
            entry.tryExec = program;
        }
    }
    return entry;
}

bool AutostartEntry::isShownIn(const QStringList &desktops) const
{
    for (const QString &desktop : desktops) {
        // OnlyShowIn is asked first, so it wins for a desktop named in both lists. Across desktops
        // their order decides: with "ubuntu" before "GNOME", NotShowIn=ubuntu beats
        // OnlyShowIn=GNOME.
        if (onlyShowIn && onlyShowIn->contains(desktop)) {
            return true;
        }
        if (notShowIn.contains(desktop)) {
            return false;
        }
    }
    return !onlyShowIn;
}

std::optional<QString> AutostartEntry::firstExecArgument(QStringView exec)
{
    qsizetype at = 0;
    while (at < exec.size() && isBlank(exec[at])) {
        ++at;
    }
    QString argument;
    bool quoted = false;
    // Quotes may open and close inside a word: /opt/"My App"/run -x gives /opt/My App/run. Outside
    // quotes a backslash is an ordinary character.
    for (; at < exec.size(); ++at) {
        const QChar c = exec[at];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && at + 1 < exec.size()
                       && QStringView(u"\"`$\\").contains(exec[at + 1])) {
                argument.append(exec[++at]);
            } else {
                argument.append(c);
            }
            continue;
        }
        if (isBlank(c)) {
            break;
        }
        if (c == u'"') {
            quoted = true;
        } else {
            argument.append(c);
        }
    }
    // Covers a quote left open at the end as well as a first argument of just "".
    if (quoted || argument.isEmpty()) {
        return std::nullopt;
    }
    return argument;
}
