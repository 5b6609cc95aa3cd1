#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// What the system reads of one desktop autostart entry: the [Desktop Entry]
// group's Name, Exec, Hidden and X-GNOME-Autostart-enabled keys.
struct AutostartEntry final {
    // The entry's own name (Name=, unlocalised); none when missing or blank.
    std::optional<QString> name;
    // Hidden=true: the entry counts as deleted. It is not listed, though it
    // still hides a less important entry of the same file name.
    bool hidden = false;
    // The program: the first word of Exec, unquoted and unescaped.
    std::optional<QString> executable;
    // False when hidden or X-GNOME-Autostart-enabled=false.
    bool startsAtLogin = true;

    // None when the bytes are not UTF-8 or hold no [Desktop Entry] group.
    static std::optional<AutostartEntry> parse(QByteArrayView content);
    // The first argument of an Exec value (after the general unescaping),
    // honouring double quotes; none when it is empty or its quoting is broken.
    static std::optional<QString> firstExecArgument(QStringView exec);
};
