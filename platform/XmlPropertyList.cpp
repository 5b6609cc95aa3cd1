#include "platform/XmlPropertyList.h"

#include "platform/PropertyList.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>
#include <vector>

namespace XmlPropertyList {

namespace {

// A dictionary or array whose end tag has not been read yet.
struct Container {
    bool isDictionary = false;
    QVariantList list = {};
    QVariantMap map = {};
    // A dictionary's key waiting for its value.
    std::optional<QString> key = std::nullopt;
};

std::optional<QVariant> integerValue(QStringView text)
{
    // Decimal or "0x" hexadecimal with an optional sign; 64 bits, read in
    // two's complement like the binary form's integers.
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    int base = 10;
    if (text.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        text = text.sliced(2);
    }
    const auto isDigit = [base](QChar c) {
        return (c >= u'0' && c <= u'9')
            || (base == 16 && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')));
    };
    bool ok = false;
    const quint64 magnitude = text.isEmpty() || !std::all_of(text.begin(), text.end(), isDigit)
        ? 0
        : text.toULongLong(&ok, base);
    if (!ok) {
        return std::nullopt;
    }
    return QVariant(qint64(negative ? 0 - magnitude : magnitude));
}

std::optional<QVariant> realValue(QStringView text)
{
    text = text.trimmed();
    if (text.compare(u"nan", Qt::CaseInsensitive) == 0) {
        return QVariant(std::numeric_limits<double>::quiet_NaN());
    }
    for (const QStringView infinity : {u"inf", u"+inf", u"infinity", u"+infinity"}) {
        if (text.compare(infinity, Qt::CaseInsensitive) == 0) {
            return QVariant(std::numeric_limits<double>::infinity());
        }
    }
    for (const QStringView infinity : {u"-inf", u"-infinity"}) {
        if (text.compare(infinity, Qt::CaseInsensitive) == 0) {
            return QVariant(-std::numeric_limits<double>::infinity());
        }
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional(QVariant(value)) : std::nullopt;
}

// "2001-01-02T00:00:01Z", always in UTC.
std::optional<QVariant> dateValue(QStringView text)
{
    text = text.trimmed();
    if (text.size() != 20 || text.at(10) != u'T' || text.back() != u'Z') {
        return std::nullopt;
    }
    const QDate day = QDate::fromString(text.first(10).toString(), u"yyyy-MM-dd");
    const QTime time = QTime::fromString(text.sliced(11, 8).toString(), u"HH:mm:ss");
    if (!day.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    return QVariant(QDateTime(day, time, Qt::UTC));
}

std::optional<QVariant> dataValue(QStringView text)
{
    QByteArray encoded;
    encoded.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace()) {
            encoded.append(c.toLatin1());
        }
    }
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? std::optional(QVariant(*decoded)) : std::nullopt;
}

class Reader final {
public:
    explicit Reader(const QByteArray &bytes) : m_xml(bytes) { m_xml.setNamespaceProcessing(false); }

    std::optional<QVariant> read()
    {
        while (!m_xml.atEnd()) {
            if (!step()) {
                return std::nullopt;
            }
        }
        if (m_xml.hasError() || !m_open.empty() || !m_root) {
            return std::nullopt;
        }
        return m_root;
    }

private:
    bool step()
    {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::DTD:
            // Apple's document type names an outside file that is never
            // read; declarations of a document's own could expand.
            return m_xml.entityDeclarations().isEmpty() && m_xml.notationDeclarations().isEmpty();
        case QXmlStreamReader::StartElement:
            return startElement();
        case QXmlStreamReader::EndElement:
            return endElement();
        case QXmlStreamReader::Characters:
            return m_xml.isWhitespace();
        case QXmlStreamReader::Invalid:
        case QXmlStreamReader::EntityReference:
            return false;
        case QXmlStreamReader::NoToken:
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        }
        return true;
    }

    bool canTakeValue() const
    {
        if (m_open.empty()) {
            return !m_root;
        }
        return !m_open.back().isDictionary || m_open.back().key.has_value();
    }

    bool spendObject()
    {
        return ++m_objects <= PropertyList::maximumObjects;
    }

    // The element's text; its end tag is consumed with it.
    std::optional<QString> text()
    {
        QString content = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        return m_xml.hasError() ? std::nullopt : std::optional(std::move(content));
    }

    bool startElement()
    {
        const QString name = m_xml.name().toString();
        if (name == u"plist") {
            // Only around the document's one value.
            if (m_inPlist || m_root || !m_open.empty()) {
                return false;
            }
            m_inPlist = true;
            return true;
        }
        if (name == u"key") {
            if (m_open.empty() || !m_open.back().isDictionary || m_open.back().key || !spendObject()) {
                return false;
            }
            m_open.back().key = text();
            return m_open.back().key.has_value();
        }
        if (!canTakeValue() || qsizetype(m_open.size()) >= PropertyList::maximumDepth || !spendObject()) {
            return false;
        }
        if (name == u"dict" || name == u"array") {
            m_open.push_back(Container{name == u"dict"});
            return true;
        }
        const std::optional<QString> content = text();
        if (!content) {
            return false;
        }
        std::optional<QVariant> value;
        if (name == u"string") {
            value = QVariant(*content);
        } else if (name == u"true" || name == u"false") {
            value = content->trimmed().isEmpty() ? std::optional(QVariant(name == u"true")) : std::nullopt;
        } else if (name == u"integer") {
            value = integerValue(*content);
        } else if (name == u"real") {
            value = realValue(*content);
        } else if (name == u"date") {
            value = dateValue(*content);
        } else if (name == u"data") {
            value = dataValue(*content);
        }
        return value && attach(std::move(*value));
    }

    // Only containers and the plist element end here: every other element's
    // end tag went with its text.
    bool endElement()
    {
        if (m_xml.name() == u"plist") {
            return true;
        }
        if (m_open.empty()) {
            return false;
        }
        Container done = std::move(m_open.back());
        m_open.pop_back();
        if (!done.isDictionary) {
            return attach(QVariant(std::move(done.list)));
        }
        // A key without its value.
        return !done.key && attach(QVariant(std::move(done.map)));
    }

    bool attach(QVariant value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return true;
        }
        Container &parent = m_open.back();
        if (!parent.isDictionary) {
            parent.list.append(std::move(value));
            return true;
        }
        // A repeated key keeps its last value.
        parent.map.insert(*parent.key, std::move(value));
        parent.key.reset();
        return true;
    }

    QXmlStreamReader m_xml;
    std::vector<Container> m_open;
    std::optional<QVariant> m_root;
    bool m_inPlist = false;
    qint64 m_objects = 0;
};

} // namespace

std::optional<QVariant> parse(const QByteArray &data)
{
    return Reader(data).read();
}

} // namespace XmlPropertyList
