#pragma once

#include <QString>

// The general pasteboard. "Accepted" means the text reads back equal.
class Pasteboard {
public:
    virtual ~Pasteboard();
    virtual bool setText(const QString &text) = 0;
};

class SystemPasteboard final : public Pasteboard {
public:
    bool setText(const QString &text) override;
};

class MemoryPasteboard final : public Pasteboard {
public:
    bool setText(const QString &text) override;

    QString text;
    bool accepts = true;
    int writes = 0;
};
