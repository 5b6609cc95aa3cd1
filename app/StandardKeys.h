#pragma once

#include <QKeySequence>
#include <QList>

// The platform theme's keys for `key`, plus `always`: not every theme binds
// them (an offscreen or plain X11 session has no Preferences key, and some
// have no Quit key).
inline QList<QKeySequence> standardKeysWith(QKeySequence::StandardKey key, const QKeySequence &always)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (!keys.contains(always)) {
        keys.append(always);
    }
    return keys;
}
