#include "platform/XmlPropertyList.h"

#include "platform/PropertyList.h"

#include <QDateTime>
#include <QStringDecoder>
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
    // Decimal or "0x" hexadecimal with an optional sign, within 64 bits
    // signed or unsigned; read in two's complement like the binary form's
    // integers.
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
    constexpr quint64 mostNegative = quint64(std::numeric_limits<qint64>::max()) + 1;
    if (!ok || (negative && magnitude > mostNegative)) {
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

// The encoding named by the XML declaration of a document in an encoding
// that writes ASCII as itself; empty when none is named.
QByteArray declaredEncoding(QByteArrayView bytes)
{
    if (!bytes.startsWith("<?xml")) {
        return {};
    }
    const QByteArrayView declaration = bytes.first(std::max<qsizetype>(0, bytes.indexOf("?>")));
    qsizetype at = declaration.indexOf("encoding");
    if (at < 0) {
        return {};
    }
    at += qsizetype(sizeof "encoding") - 1;
    const auto skipSpace = [&] {
        while (at < declaration.size() && QChar::isSpace(uchar(declaration[at]))) {
            ++at;
        }
    };
    skipSpace();
    if (at >= declaration.size() || declaration[at] != '=') {
        return {};
    }
    ++at;
    skipSpace();
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) {
        return {};
    }
    const qsizetype end = declaration.indexOf(declaration[at], at + 1);
    return end < 0 ? QByteArray() : declaration.sliced(at + 1, end - at - 1).toByteArray();
}

// The document as text, decoded as the stream reader decodes bytes: by a
// byte-order mark or the shape of its first "<", else by the encoding it
// declares, else as UTF-8. None for bytes that are no text in that
// encoding, and for text holding a lone UTF-16 surrogate.
std::optional<QString> documentText(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8);
    if (const std::optional<QStringConverter::Encoding> found = QStringConverter::encodingForData(bytes, u'<')) {
        decoder = QStringDecoder(*found);
    } else if (const QByteArray declared = declaredEncoding(bytes); !declared.isEmpty()) {
        decoder = QStringDecoder(declared.constData());
    }
    if (!decoder.isValid()) {
        return std::nullopt;
    }
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || !QStringView(text).isValidUtf16()) {
        return std::nullopt;
    }
    return text;
}

// One pass over the markup before the stream reader sees it. A property
// list carries one attribute, "version" on "plist", and no declarations of
// its own: the stream reader's time grows with the square of an element's
// attributes, and an internal subset declares what it would expand. Any
// other attribute or any internal subset refuses the document; so does
// markup left open, which the stream reader would refuse as well.
class MarkupCheck final {
public:
    explicit MarkupCheck(QStringView text) : m_text(text) {}

    bool passes()
    {
        while (true) {
            const qsizetype open = m_text.indexOf(u'<', m_at);
            if (open < 0) {
                return true;
            }
            m_at = open + 1;
            bool passed = false;
            if (startsWith(u"?")) {
                passed = skipPast(u"?>");
            } else if (startsWith(u"!--")) {
                m_at += 3;
                passed = skipPast(u"-->");
            } else if (startsWith(u"![CDATA[")) {
                passed = skipPast(u"]]>");
            } else if (startsWith(u"!DOCTYPE")) {
                passed = documentType();
            } else if (startsWith(u"/")) {
                passed = skipPast(u">");
            } else if (!startsWith(u"!")) {
                passed = startTag();
            }
            if (!passed) {
                return false;
            }
        }
    }

private:
    bool startsWith(QStringView prefix) const { return m_text.sliced(m_at).startsWith(prefix); }

    bool skipPast(QStringView end)
    {
        const qsizetype found = m_text.indexOf(end, m_at);
        m_at = found < 0 ? m_text.size() : found + end.size();
        return found >= 0;
    }

    void skipSpace()
    {
        while (m_at < m_text.size() && m_text[m_at].isSpace()) {
            ++m_at;
        }
    }

    // A quoted value: its closing quote is the next one of its kind.
    bool skipQuoted()
    {
        const QChar quote = m_text[m_at];
        ++m_at;
        return skipPast(QStringView(&quote, 1));
    }

    // The external identifiers may stand in quotes; a "[" outside them
    // opens an internal subset.
    bool documentType()
    {
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at];
            if (c == u'>') {
                ++m_at;
                return true;
            }
            if (c == u'[') {
                return false;
            }
            if (c == u'"' || c == u'\'') {
                if (!skipQuoted()) {
                    return false;
                }
            } else {
                ++m_at;
            }
        }
        return false;
    }

    QStringView name()
    {
        const qsizetype start = m_at;
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at];
            if (c.isSpace() || c == u'=' || c == u'/' || c == u'>') {
                break;
            }
            ++m_at;
        }
        return m_text.sliced(start, m_at - start);
    }

    bool startTag()
    {
        const QStringView element = name();
        int attributes = 0;
        while (true) {
            skipSpace();
            if (startsWith(u">") || startsWith(u"/>")) {
                return true;
            }
            const QStringView attribute = name();
            if (element != u"plist" || attribute != u"version" || ++attributes > 1) {
                return false;
            }
            skipSpace();
            if (!startsWith(u"=")) {
                return false;
            }
            ++m_at;
            skipSpace();
            if (!startsWith(u"\"") && !startsWith(u"'")) {
                return false;
            }
            if (!skipQuoted()) {
                return false;
            }
        }
    }

    QStringView m_text;
    qsizetype m_at = 0;
};

class Reader final {
public:
    explicit Reader(const QString &text) : m_xml(text) { m_xml.setNamespaceProcessing(false); }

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
        // Apple's document type names an outside file, which is never read.
        case QXmlStreamReader::DTD:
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

    // The element's text; its end tag is consumed with it. A reference to
    // an entity nothing declares refuses the list: the stream reader would
    // leave it out of the text.
    std::optional<QString> text()
    {
        QString content;
        while (true) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::Characters:
                content += m_xml.text();
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                break;
            case QXmlStreamReader::EndElement:
                return content;
            default:
                return std::nullopt;
            }
        }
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
    const std::optional<QString> text = documentText(data);
    if (!text || !MarkupCheck(*text).passes()) {
        return std::nullopt;
    }
    return Reader(*text).read();
}

} // namespace XmlPropertyList
