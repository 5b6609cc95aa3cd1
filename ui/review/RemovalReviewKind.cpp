/*
 * Supplies the heading and the warning texts of a removal review from one constant table with an
 * entry per kind. Both public functions find their entry through textsOf and build new strings on
 * each call, so the callers own what they get. The warnings that apply to every removal are kept
 * apart and appended last.
 */
#include "ui/review/RemovalReviewKind.h"

namespace {

struct KindTexts {
    RemovalReviewKind kind;
    const char16_t *title;
    const char16_t *firstWarning;
    const char16_t *secondWarning;
};

// Entries are found by their kind and not by position, so their order is free except for the
// first, which also serves as the fallback. A new kind needs an entry here as well as in the enum
// and its list.
constexpr std::array kindTexts{
    KindTexts{RemovalReviewKind::cleanup, u"Review cleanup removal",
              u"Recommended does not mean unneeded. Logs, build files, and archives may still be "
              u"important to you. Review every selected path.",
              u"A scan is a snapshot. If an item or folder changed after scanning, cancel and scan "
              u"again. Core cleanup does not fully recheck file identity or changes before "
              u"removal."},
    KindTexts{RemovalReviewKind::largeFiles, u"Review large-file removal",
              u"Large does not mean disposable. Removing a file can break a project, an app, or a "
              u"link that depends on its current location.",
              u"Basic path, size, and date checks are not a backup or a guarantee. If files "
              u"changed after scanning, cancel and scan again."},
    KindTexts{RemovalReviewKind::duplicates, u"Review duplicate removal",
              u"Identical content does not mean a copy is unnecessary. Different projects or apps "
              u"may depend on each copy's location.",
              u"Check the copies listed under Keep in place. This build does not reverify those "
              u"retained copies before removal. If any copy changed, moved, or disappeared after "
              u"scanning, cancel and scan again."},
    KindTexts{RemovalReviewKind::uninstall, u"Review app and data removal",
              u"Application Support and app containers can hold documents, databases, saved work, "
              u"and settings\u2014not just disposable leftovers. Support items are optional and "
              u"start unselected.",
              u"Quit the app and save your work first. Reinstalling an app does not necessarily "
              u"restore its data. Matching support paths does not prove that data is no longer "
              u"needed."},
};

constexpr const char16_t *commonWarnings[] = {
    u"Cloud-synced or shared files may be removed from other devices or affect other people.",
    u"Trash is not a backup. Recovery is not guaranteed, particularly after Trash is emptied. "
    u"Keep an independent backup of anything important.",
};

// A kind without an entry gets the first one, the cleanup texts, so the result can be used without
// a check. The reference points into the constant table and stays valid for the whole run.
const KindTexts &textsOf(RemovalReviewKind kind)
{
    for (const KindTexts &entry : kindTexts) {
        if (entry.kind == kind) {
            return entry;
        }
    }
    return kindTexts.front();
}

} // namespace

QString title(RemovalReviewKind kind)
{
    return QString::fromUtf16(textsOf(kind).title);
}

// The order is fixed: first the kind's two warnings, then the common ones. For duplicates, the
// hint about copies listed under Keep in place therefore comes second.
QStringList warnings(RemovalReviewKind kind)
{
    const KindTexts &texts = textsOf(kind);
    QStringList result{QString::fromUtf16(texts.firstWarning),
                       QString::fromUtf16(texts.secondWarning)};
    for (const char16_t *common : commonWarnings) {
        result.append(QString::fromUtf16(common));
    }
    return result;
}
