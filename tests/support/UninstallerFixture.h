/*
 * Builds app bundles and a separate set of folders for uninstaller tests. Key and value pairs are
 * encoded as a binary or XML property list and written into a bundle; the fixture points a service
 * at folders inside one temporary directory, and its Trash can then be read back. The fixture's
 * paths are only names until something is written below them; writeFile creates the parents it
 * needs.
 */
#pragma once

#include "features/uninstaller/UninstallerService.h"
#include "support/PropertyListBytes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <utility>

using namespace Qt::StringLiterals;

namespace uninstallertest {

enum class PlistFormat { binary, xml };

// An Info.plist's keys and values; the value's type decides the plist type.
using InfoValues = QList<std::pair<QString, QVariant>>;

inline QByteArray encodePlist(const InfoValues &values, PlistFormat format)
{
    // The map sorts by key, so the order of the pairs is lost, and a repeated key keeps its last
    // value.
    QVariantMap dictionary;
    for (const auto &[key, value] : values) {
        dictionary.insert(key, value);
    }
    return format == PlistFormat::binary ? testsupport::binaryPropertyList(dictionary)
                                         : testsupport::xmlPropertyList(dictionary);
}

inline InfoValues infoFor(const QString &identifier, const QString &name = {})
{
    InfoValues values{{u"CFBundleIdentifier"_s, identifier}};
    // Without a name the key is left out altogether, rather than written as an empty string.
    if (!name.isEmpty()) {
        values.append({u"CFBundleName"_s, name});
    }
    return values;
}

inline void writeFile(const QString &path, const QByteArray &content)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

// A bundle folder whose Contents/Info.plist holds the given bytes.
inline void makeBundleWithInfo(const QString &bundlePath, const QByteArray &info)
{
    writeFile(bundlePath + u"/Contents/Info.plist"_s, info);
    writeFile(bundlePath + u"/Contents/MacOS/tool"_s, QByteArray(64, 'x'));
}

inline void makeBundle(const QString &bundlePath, const InfoValues &values,
                       PlistFormat format = PlistFormat::binary)
{
    makeBundleWithInfo(bundlePath, encodePlist(values, format));
}

// A fake home with its "Applications" and "Library", a fake "/Applications"
// and a Trash of its own, all in one temporary folder.
class UninstallerTest : public ::testing::Test {
public:
    QString home() const { return m_temp.filePath(u"home"_s); }
    QString personal() const { return m_temp.filePath(u"home/Applications"_s); }
    QString system() const { return m_temp.filePath(u"system/Applications"_s); }
    QString library() const { return m_temp.filePath(u"home/Library"_s); }
    QString elsewhere() const { return m_temp.filePath(u"elsewhere"_s); }
    QString trashFiles() const { return m_temp.filePath(u"data/Trash/files"_s); }

    UninstallerEnvironment environment() const
    {
        UninstallerEnvironment environment;
        environment.personalApplications = personal();
        environment.systemApplications = system();
        environment.library = library();
        // trashFiles() names Trash/files below this same data folder, so the two paths must change
        // together.
        environment.trash = TrashLocation{m_temp.filePath(u"data"_s), {}};
        // Reports every folder as writable, so the real permissions of the user running the test
        // do not decide the answer.
        environment.isWritableFolder = [](const QString &) { return true; };
        return environment;
    }

    // Each call builds a new service from a new environment over the same folders.
    UninstallerService service() const { return UninstallerService(environment()); }

    // Sorted by code point.
    QStringList trashedNames() const
    {
        // System lists dangling links too, and a Trash that does not exist yet gives an empty
        // list.
        QStringList names = QDir(trashFiles()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                         | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    }

private:
    testsupport::TempHome m_temp;
};

inline bool exists(const QString &path)
{
    // exists() follows a link and is false for a dangling one, so isSymLink() adds that case.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

} // namespace uninstallertest
