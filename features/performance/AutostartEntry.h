#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// What the system reads of one desktop autostart entry: the [Desktop Entry]
// group's Name, Exec, Hidden, X-GNOME-Autostart-enabled, OnlyShowIn,
// NotShowIn and TryExec keys.
struct AutostartEntry final {
    // The entry's own name (Name=, unlocalised); none when missing or blank.
    std::optional<QString> name;
    // Hidden=true: the entry counts as deleted. It is not listed, though it
    // still hides a less important entry of the same file name.
    bool hidden = false;
    // The program: the first word of Exec, unquoted and unescaped.
    std::optional<QString> executable;
    // False with X-GNOME-Autostart-enabled=false.
    bool enabled = true;
    // The desktops that alone start it; none when the key is missing.
    std::optional<QStringList> onlyShowIn;
    // The desktops that never start it.
    QStringList notShowIn;
    // A program that must be installed for the entry to start.
    std::optional<QString> tryExec;

    // Whether a session whose $XDG_CURRENT_DESKTOP names `desktops` (most
    // specific first) starts it: the first of them named in OnlyShowIn or
    // NotShowIn decides; with none, only an entry without OnlyShowIn.
    bool isShownIn(const QStringList &desktops) const;

    // None when the bytes are not UTF-8 or hold no [Desktop Entry] group.
    static std::optional<AutostartEntry> parse(QByteArrayView content);
    // The first argument of an Exec value (after the general unescaping),
    // honouring double quotes; none when it is empty or its quoting is broken.
    static std::optional<QString> firstExecArgument(QStringView exec);
};
