#include "core/Formatting.h"

#include <QRegularExpression>

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

struct ByteUnit {
    const char *name;
    int fractionDigits;
};

// Larger units show more digits, the way the platform's file style does.
constexpr std::array byteUnits{
    ByteUnit{"KB", 0}, ByteUnit{"MB", 1}, ByteUnit{"GB", 2},
    ByteUnit{"TB", 2}, ByteUnit{"PB", 2}, ByteUnit{"EB", 2},
};

double roundedTo(double value, int fractionDigits)
{
    const double scale = std::pow(10.0, fractionDigits);
    return std::round(value * scale) / scale;
}

// The locale's long date without the weekday and with the month abbreviated;
// Qt has no medium date format of its own.
QString abbreviatedDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(u"d{4}[,.]?\\s*|\\s*[,.]?\\s*d{4}"_s);
    format.remove(weekday);
    format.replace(u"MMMM"_s, u"MMM"_s);
    return format.trimmed();
}

} // namespace

QString fileSize(qint64 bytes, const QLocale &locale)
{
    if (bytes == 0) {
        return u"Zero KB"_s;
    }
    const QString sign = bytes < 0 ? u"-"_s : QString();
    // Through double, so the magnitude of the smallest qint64 is no overflow.
    const double magnitude = std::fabs(double(bytes));
    if (magnitude < 1000) {
        const QString count = locale.toString(qint64(magnitude));
        return QString(sign + count + (magnitude == 1 ? u" byte"_s : u" bytes"_s));
    }

    std::size_t unit = 0;
    double value = magnitude / 1000;
    while (unit + 1 < byteUnits.size() && value >= 1000) {
        value /= 1000;
        ++unit;
    }
    double shown = roundedTo(value, byteUnits[unit].fractionDigits);
    // 999,999 bytes round to "1,000 KB"; show "1 MB" instead.
    if (shown >= 1000 && unit + 1 < byteUnits.size()) {
        ++unit;
        shown = roundedTo(value / 1000, byteUnits[unit].fractionDigits);
    }
    const QString number = locale.toString(shown, 'f', QLocale::FloatingPointShortest);
    return QString(sign + number + u' ' + QLatin1String(byteUnits[unit].name));
}

QString abbreviatedDate(const QDateTime &dateTime, const QLocale &locale)
{
    return locale.toString(dateTime.toLocalTime().date(), abbreviatedDateFormat(locale));
}

QString shortTime(const QDateTime &dateTime, const QLocale &locale)
{
    // Some locales' short format has seconds (C's is "HH:mm:ss"): drop the
    // seconds field, its fractions and the separator before it.
    static const QRegularExpression seconds(u"[:.,\\x{2236}]?s{1,2}(?:[.,]z{1,3})?"_s);
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    return locale.toString(dateTime.toLocalTime().time(), format.trimmed());
}

QString compactDateTime(const QDateTime &dateTime, const QLocale &locale)
{
    const QString joiner = locale.language() == QLocale::English ? u" at "_s : u", "_s;
    return QString(abbreviatedDate(dateTime, locale) + joiner + shortTime(dateTime, locale));
}

QString compactDateTime(const Date &date, const QLocale &locale)
{
    return compactDateTime(date.toDateTime(), locale);
}

QCollator localizedStandardCollator(const QLocale &locale)
{
    QCollator collator{locale};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

QString containingFolder(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/')) {
        trimmed.chop(1);
    }
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    if (slash < 0) {
        return QStringLiteral(".");
    }
    return slash == 0 ? QStringLiteral("/") : trimmed.left(slash);
}
