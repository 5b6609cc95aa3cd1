/*
 * Lists application bundles, finds their leftovers at fixed paths built from the bundle
 * identifier, and moves a bundle with chosen leftovers to the Trash. Scanning and analysis only
 * read. A removal runs from moveToTrash() through moveItem(), which validates the path and then
 * gives the Trash a callback that repeats placeRefusal() just before the move. The bundle has to
 * go first, because its outcome decides whether the leftovers are touched. The identifier rule is
 * applied again at each stage, so a path is never built from an identifier that fails it.
 */
#include "features/uninstaller/UninstallerService.h"

#include "core/WatchedMove.h"
#include "platform/FileStat.h"
#include "platform/PathUtils.h"
#include "platform/PropertyList.h"
#include "platform/StandardLocations.h"

#include <QCollator>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

// The six places of an application's leftovers inside the Library folder,
// in the order the analysis lists them. The removal accepts exactly these.
struct LeftoverPlace {
    const char16_t *folder;
    const char16_t *suffix;
    const char16_t *kind;
};

constexpr std::array leftoverPlaces{
    LeftoverPlace{u"Application Support", u"", u"Application Support"},
    LeftoverPlace{u"Caches", u"", u"Cache"},
    LeftoverPlace{u"Preferences", u".plist", u"Preference file"},
    LeftoverPlace{u"Containers", u"", u"App container"},
    LeftoverPlace{u"Logs", u"", u"Application logs"},
    LeftoverPlace{u"Saved Application State", u".savedState", u"Saved state"},
};

// For the Preferences row and org.example.app this gives Preferences/org.example.app.plist.
// analyze() and placeRefusal() both build their paths here, so what is listed and what may be
// moved stay the same set.
QString relativePath(const LeftoverPlace &place, const QString &identifier)
{
    return QString::fromUtf16(place.folder) + u'/' + identifier + QString::fromUtf16(place.suffix);
}

constexpr qsizetype maximumIdentifierBytes = 255;

const auto identifierKey = u"CFBundleIdentifier"_s;
const auto displayNameKey = u"CFBundleDisplayName"_s;
const auto nameKey = u"CFBundleName"_s;
const auto shortVersionKey = u"CFBundleShortVersionString"_s;
const auto applePrefix = u"com.apple."_s;
const auto movedMessage = u"Moved to Trash"_s;
const auto skippedMessage = u"Skipped because the app itself could not be moved to Trash."_s;
const auto unusualIdentifierIssue =
    u"This app has an unusual bundle identifier, so Orvelo skipped support-file matching."_s;

// The ASCII ranges are spelled out because QChar::isLetter() would also accept letters of other
// scripts.
bool isIdentifierCharacter(QChar character)
{
    const char16_t c = character.unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
        || c == u'.' || c == u'-';
}

// Gives nothing unless the property list has a dictionary at its root, so callers treat a missing
// and a malformed one alike.
std::optional<QVariantMap> infoDictionary(const QString &bundlePath)
{
    const std::optional<QVariant> root =
        PropertyList::readFile(bundlePath + u"/Contents/Info.plist"_s);
    if (!root || root->typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    return root->toMap();
}

// Nothing at the path: it, or a folder on the way to it, is not there.
bool isNoSuchItem(const PlatformError &error)
{
    // ENOTDIR arises when a part of the path is a file rather than a folder. Other errors, such as
    // a denied permission, do not prove absence, and neither does an error without an underlying
    // code.
    const PlatformError *posix = error.underlyingError();
    return posix && (posix->code == ENOENT || posix->code == ENOTDIR);
}

// Hidden items and the inside of packages are never visited.
WalkOptions walkOptions()
{
    WalkOptions options;
    options.skipHidden = true;
    options.skipPackageDescendants = true;
    return options;
}

// Qt asks the system with the user's own rights (access(2)), as the write
// itself would be judged.
bool isWritableForUser(const QString &folder)
{
    return QFileInfo(folder).isWritable();
}

// For items turned down before the Trash is asked, hence no trashed path.
UninstallOutcome failedOutcome(const QString &path, const QString &message)
{
    return UninstallOutcome{QUuid::createUuid(), PathUtils::lastComponent(path), path,
                            std::nullopt, false, message};
}

} // namespace

UninstallerEnvironment UninstallerEnvironment::standard()
{
    const QString home = PathUtils::standardized(StandardLocations::homeDirectory());
    UninstallerEnvironment environment;
    environment.personalApplications = home + u"/Applications"_s;
    environment.systemApplications = u"/Applications"_s;
    environment.library = home + u"/Library"_s;
    environment.trash = TrashLocation::standard();
    environment.isWritableFolder = isWritableForUser;
    return environment;
}

UninstallerService::UninstallerService(UninstallerEnvironment environment)
    : m_environment(std::move(environment))
{
    // placeRefusal() compares these folders with standardized paths as plain strings, so they must
    // have the same form, or items inside them could be refused.
    m_environment.personalApplications = PathUtils::standardized(m_environment.personalApplications);
    m_environment.systemApplications = PathUtils::standardized(m_environment.systemApplications);
    m_environment.library = PathUtils::standardized(m_environment.library);
    // Calling an empty std::function throws, so an environment built by hand without this check
    // gets the default one.
    if (!m_environment.isWritableFolder) {
        m_environment.isWritableFolder = isWritableForUser;
    }
}

bool UninstallerService::isSafeBundleIdentifier(const QString &identifier)
{
    if (identifier.toUtf8().size() > maximumIdentifierBytes) {
        return false;
    }
    // At least two pieces, none empty: "org.example" passes, "example" is a single piece, and
    // "a..b" or ".." contains an empty one.
    const QList<QStringView> pieces = QStringView(identifier).split(u'.');
    if (pieces.size() < 2) {
        return false;
    }
    if (std::any_of(pieces.cbegin(), pieces.cend(), [](QStringView piece) { return piece.isEmpty(); })) {
        return false;
    }
    // Each UTF-16 unit outside the set refuses it, so surrogates of
    // non-ASCII scalars do as well.
    return std::all_of(identifier.cbegin(), identifier.cend(), isIdentifierCharacter);
}

std::optional<QString> UninstallerService::bundleIdentifierAt(const QString &bundlePath) const
{
    const std::optional<QVariantMap> info = infoDictionary(bundlePath);
    return info ? PropertyList::textValue(*info, identifierKey) : std::nullopt;
}

QList<InstalledApplication> UninstallerService::scanApplications() const
{
    struct Root {
        QString path;
        bool isUserInstalled;
    };
    const std::array roots{
        Root{m_environment.personalApplications, true},
        Root{m_environment.systemApplications, false},
    };
    const WalkOptions options = walkOptions();

    // Shared by both roots, so an identifier found in the personal folder also hides a copy in the
    // system one.
    QSet<QString> listedIdentifiers;
    QList<InstalledApplication> applications;
    for (const Root &root : roots) {
        const auto visit = [&](const WalkItem &item) {
            // The extension is compared in lower case, so "Tool.APP" counts too. The folder test
            // leaves out plain files and links with such a name.
            if (PathUtils::pathExtension(item.path).toLower() != u"app"
                || !item.stat.isDirectory()) {
                return WalkAction::proceed;
            }
            const std::optional<QVariantMap> info = infoDictionary(item.path);
            const std::optional<QString> identifier =
                info ? PropertyList::textValue(*info, identifierKey) : std::nullopt;
            // The prefix ends in a dot: com.apple.notes is left out, while com.applesauce.notes is
            // listed.
            if (!identifier || !isSafeBundleIdentifier(*identifier)
                || identifier->startsWith(applePrefix)) {
                return WalkAction::proceed;
            }
            // The first copy seen wins: the personal folder is walked first.
            if (listedIdentifiers.contains(*identifier)) {
                return WalkAction::proceed;
            }
            listedIdentifiers.insert(*identifier);

            // The name falls back in steps: display name, bundle name, then the bundle's file name
            // without its extension.
            std::optional<QString> displayName = PropertyList::textValue(*info, displayNameKey);
            if (!displayName) {
                displayName = PropertyList::textValue(*info, nameKey);
            }
            // Writability is asked of the folder that holds the bundle, since moving the bundle
            // away removes an entry from that folder.
            applications.append(InstalledApplication{
                item.path, *identifier, displayName.value_or(PathUtils::nameWithoutExtension(item.path)),
                PropertyList::textValue(*info, shortVersionKey),
                root.isUserInstalled, m_environment.isWritableFolder(PathUtils::parentPath(item.path))});
            return WalkAction::skipDescendants;
        };
        // A missing root or an unreadable entry only leaves bundles out.
        m_environment.walker.walk(root.path, options, visit, [](const WalkError &) {});
    }

    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(applications.begin(), applications.end(),
                     [&](const InstalledApplication &a, const InstalledApplication &b) {
                         return collator.compare(a.displayName, b.displayName) < 0;
                     });
    return applications;
}

UninstallAnalysis UninstallerService::analyze(const InstalledApplication &application) const
{
    UninstallAnalysis analysis;
    const QString &identifier = application.bundleIdentifier;
    // Stops before any path is built. The issue tells the user why the list of leftovers is empty.
    if (!isSafeBundleIdentifier(identifier)) {
        analysis.issues.append(unusualIdentifierIssue);
        return analysis;
    }
    for (const LeftoverPlace &place : leftoverPlaces) {
        const QString path = m_environment.library + u'/' + relativePath(place, identifier);
        const QString name = PathUtils::lastComponent(path);
        const FileStatResult values = readFileStat(path);
        if (values.error && isNoSuchItem(*values.error)) {
            continue;
        }
        // The item may exist but could not be read, for example for lack of permission. It is
        // reported and not offered for removal, unlike a missing one, which is passed over
        // silently.
        if (!values.stat) {
            analysis.issues.append(u"Could not inspect "_s + name + u"; it was left untouched."_s);
            continue;
        }
        const FileStat &stat = *values.stat;
        if (!stat.isRegularFile() && !stat.isDirectory()) {
            // Links are never followed, and devices or sockets are no leftovers.
            continue;
        }
        // A folder's own stat size does not include the files in it, so folders are summed up by a
        // walk and only plain files use the size already read.
        analysis.leftovers.append(ApplicationLeftover{
            path, name, identifier, QString::fromUtf16(place.kind),
            stat.isDirectory() ? directorySize(path) : stat.size,
            Date::fromDateTime(stat.modifiedAt())});
    }
    return analysis;
}

// Adds up the lengths of the regular files the walk reports. Hidden items, package contents and
// unreadable entries are not counted, so the figure can be lower than what the folder holds.
qint64 UninstallerService::directorySize(const QString &folder) const
{
    qint64 total = 0;
    const WalkOptions options = walkOptions();
    // The walker never follows links, so a link adds nothing and leads nowhere.
    m_environment.walker.walk(
        folder, options,
        [&](const WalkItem &item) {
            if (item.stat.isRegularFile()) {
                total += item.stat.size;
            }
            return WalkAction::proceed;
        },
        [](const WalkError &) {});
    return total;
}

// Judges the place and the bundle's identity, not the file type: links are caught by validate()
// and by the Trash. An empty result means the item may be moved.
std::optional<UninstallSafetyError>
UninstallerService::placeRefusal(const QString &standardizedPath,
                                 const InstalledApplication &application) const
{
    const QString &identifier = application.bundleIdentifier;
    // The application's own path is judged as a bundle; any other path has to be one of its
    // leftovers.
    if (standardizedPath == PathUtils::standardized(application.url)) {
        const QString parent = PathUtils::parentPath(standardizedPath);
        // The identifier is read from disk again, so another app that has taken the same path
        // since the scan is refused. If it cannot be read, the empty optional equals no identifier
        // and the app counts as changed too.
        const bool isBundle = PathUtils::pathExtension(standardizedPath).toLower() == u"app"
            && (parent == m_environment.personalApplications
                || parent == m_environment.systemApplications)
            && isSafeBundleIdentifier(identifier) && bundleIdentifierAt(standardizedPath) == identifier;
        return isBundle ? std::nullopt : std::optional(UninstallSafetyError::applicationChanged);
    }

    // The slash is part of the prefix; without it a sibling such as "Library2" would pass as well.
    if (!isSafeBundleIdentifier(identifier)
        || !standardizedPath.startsWith(QString(m_environment.library + u'/'))) {
        return UninstallSafetyError::outsideApprovedLocation;
    }
    // The extra 1 skips the slash: "/home/u/Library" has 15 characters, so mid(16) of
    // "/home/u/Library/Caches/org.example.app" leaves "Caches/org.example.app".
    const QString rest = standardizedPath.mid(m_environment.library.size() + 1);
    const bool approved = std::any_of(leftoverPlaces.cbegin(), leftoverPlaces.cend(),
                                      [&](const LeftoverPlace &place) {
                                          // The whole remainder must match, so neither the Caches
                                          // folder itself nor an item deeper inside a leftover is
                                          // accepted.
                                          return rest == relativePath(place, identifier);
                                      });
    return approved ? std::nullopt : std::optional(UninstallSafetyError::outsideApprovedLocation);
}

std::optional<UninstallerService::Refusal>
UninstallerService::validate(const QString &path, const InstalledApplication &application) const
{
    const QString standardized = PathUtils::standardized(path);
    const FileStatResult values = readFileStat(standardized);
    if (values.error) {
        // Here reading the values is the existence check, and the system's
        // words tell an item gone since the analysis.
        return *values.error;
    }
    // Tested before the place, because a link at an approved path would pass the comparison of
    // paths.
    if (values.stat->isSymbolicLink()) {
        return UninstallSafetyError::symbolicLink;
    }
    if (const auto refusal = placeRefusal(standardized, application)) {
        return *refusal;
    }
    return std::nullopt;
}

UninstallOutcome UninstallerService::moveItem(const QString &path, const InstalledApplication &application,
                                              const RemovalWatch<UninstallOutcome> &watch) const
{
    // A refusal ends here, before the watch or the Trash is involved. Safety reasons carry their
    // fixed sentence, system errors their own description.
    if (const std::optional<Refusal> refusal = validate(path, application)) {
        if (const auto *safety = std::get_if<UninstallSafetyError>(&*refusal)) {
            return failedOutcome(path, errorDescription(*safety));
        }
        return failedOutcome(path, std::get<PlatformError>(*refusal).description);
    }

    // The Trash descends from the item's approved folder without following
    // links and checks the item once more on the values it is about to move,
    // so an item swapped in since the validation is not taken.
    const QString standardized = PathUtils::standardized(path);
    const bool isBundle = standardized == PathUtils::standardized(application.url);
    // The narrowest folder that fits the item: the one holding the bundle, which validate() has
    // just found to be one of the two application folders, or the Library folder for a leftover.
    const QString allowedRoot = isBundle ? PathUtils::parentPath(standardized) : m_environment.library;
    const TrashCheck check = [&](const TrashCandidate &candidate) -> std::optional<QString> {
        // For the bundle this also reads the identifier again, so the check covers its content and
        // not only its path.
        if (const auto refusal = placeRefusal(candidate.path, application)) {
            return errorDescription(*refusal);
        }
        return std::nullopt;
    };
    // Built before the move because the watch needs an outcome while the item is on its way. The
    // final outcome starts as a copy, so both carry the same id.
    const UninstallOutcome ifMoved{QUuid::createUuid(), PathUtils::lastComponent(path), path, std::nullopt, true,
                                   movedMessage};
    WatchedMove move(watch, ifMoved);
    const TrashResult result =
        Trash(m_environment.trash).moveToTrash(allowedRoot, standardized, check, move.reserved());

    UninstallOutcome outcome = ifMoved;
    outcome.succeeded = result.succeeded();
    // There is no default case, so a compiler that checks enum switches can point here when a new
    // failure is added.
    switch (result.failure) {
    case TrashFailure::none:
        break;
    case TrashFailure::symbolicLink:
        outcome.message = errorDescription(UninstallSafetyError::symbolicLink);
        break;
    case TrashFailure::outsideAllowedRoot:
        // The same failure reads differently by item: for a bundle it is reported as a changed
        // app, for a leftover as a place that is not approved.
        outcome.message = errorDescription(isBundle ? UninstallSafetyError::applicationChanged
                                                    : UninstallSafetyError::outsideApprovedLocation);
        break;
    case TrashFailure::missing:
    case TrashFailure::unreadable:
    case TrashFailure::refused:
    case TrashFailure::changed:
    case TrashFailure::holdsMount:
    case TrashFailure::moveFailed:
        outcome.message = result.message;
        break;
    }
    // An item swapped after the check that could not be put back is in the
    // Trash even though it failed; the receipt says where.
    if (!result.trashedPath.isEmpty()) {
        outcome.trashedPath = result.trashedPath;
    }
    // Takes the final outcome, so the message and the trashed path have to be set before this
    // call.
    return move.finish(outcome);
}

UninstallReceipt UninstallerService::moveToTrash(const InstalledApplication &application,
                                                 const QList<ApplicationLeftover> &leftovers,
                                                 const RemovalWatch<UninstallOutcome> &watch) const
{
    QList<UninstallOutcome> outcomes;
    outcomes.reserve(leftovers.size() + 1);
    outcomes.append(moveItem(application.url, application, watch));
    // Leftovers of an app that stays may still be in use, so they are recorded as failed without
    // being tried. With a failed bundle and three leftovers the receipt has four failed outcomes.
    // Once the bundle has moved, a leftover that fails does not stop the ones after it.
    const bool bundleMoved = outcomes.constFirst().succeeded;
    for (const ApplicationLeftover &leftover : leftovers) {
        outcomes.append(bundleMoved ? moveItem(leftover.url, application, watch)
                                    : failedOutcome(leftover.url, skippedMessage));
    }
    // A receipt is made even if nothing moved; success can be read only from the single outcomes.
    // Its date is taken after the last item.
    return UninstallReceipt{QUuid::createUuid(), application.displayName, application.bundleIdentifier,
                            Date::now(), outcomes};
}
