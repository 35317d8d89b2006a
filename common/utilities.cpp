#include "utilities.h"

#include "platform.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace mirelo {

QString prepareAppFolder()
{
    const QString folder = platform::programFolder();
    QDir::setCurrent(folder);
    return folder.endsWith(QDir::separator()) ? folder : folder + QDir::separator();
}

QString windowsFolderPath()
{
    return platform::windowsFolder();
}

bool ensureFolder(QString& path)
{
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        return true;
    }
    if (path.startsWith(QLatin1Char('A'))) {
        return false;
    }
    QDir dir;
    if (!path.isEmpty() && dir.mkdir(path)) {
        return true;
    }

    // The single creation failed (most often because a folder above is missing): the path, with
    // a separator at its end as the caller then sees it, one level at a time.
    if (!path.endsWith(QDir::separator())) {
        path += QDir::separator();
    }
    return dir.mkpath(path);
}

bool fileExists(const QString& path)
{
    if (path.isEmpty() || path.contains(QLatin1Char('*')) || path.contains(QLatin1Char('?'))) {
        return false;
    }
    // Looked at, not opened: opening a pipe would wait for its writer.
    const QFileInfo file(path);
    return file.isFile() && file.isReadable();
}

namespace {

int digitValue(char16_t c, int base)
{
    int value = -1;
    if (c >= u'0' && c <= u'9') {
        value = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
        value = c - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
        value = c - u'A' + 10;
    }
    return value < base ? value : -1;
}

bool isDecimalDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

char16_t upper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// The number a text begins with, as the grammar has it: "&H" or "&O" and the digits of that
// base, or an optional sign, digits with at most one "." among them and an optional "E" or "D"
// exponent (its optional sign and its digits; without digits it is no part of the number).
struct NumberAtStart
{
    // Characters of the text the number takes; 0 when the text begins with none.
    qsizetype length = 0;
    // 16 or 8 after "&H" or "&O", else 10.
    int base = 10;
    // Where the digits begin: after "&H"/"&O", or the sign.
    qsizetype digitsFrom = 0;
    // Where the exponent's "E" or "D" stands, or length when there is none.
    qsizetype exponentAt = 0;
    // Significant digits before the point (leading zeros not counted), for out-of-range values.
    int integerDigits = 0;
};

NumberAtStart scanNumber(QStringView s)
{
    NumberAtStart number;
    if (s.size() >= 2 && s[0] == u'&' && (upper(s[1].unicode()) == u'H' ||
                                           upper(s[1].unicode()) == u'O')) {
        number.base = upper(s[1].unicode()) == u'H' ? 16 : 8;
        qsizetype p = 2;
        while (p < s.size() && digitValue(s[p].unicode(), number.base) >= 0) {
            ++p;
        }
        if (p > 2) {
            number.length = number.exponentAt = p;
            number.digitsFrom = 2;
        }
        return number;
    }
    qsizetype p = 0;
    if (p < s.size() && (s[p] == u'+' || s[p] == u'-')) {
        ++p;
    }
    number.digitsFrom = p;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; p < s.size(); ++p) {
        const char16_t c = s[p].unicode();
        if (isDecimalDigit(c)) {
            seenDigit = true;
            if (!seenPoint && (number.integerDigits > 0 || c != u'0')) {
                ++number.integerDigits;
            }
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!seenDigit) {
        return NumberAtStart{};
    }
    number.length = number.exponentAt = p;
    if (p < s.size() && (upper(s[p].unicode()) == u'E' || upper(s[p].unicode()) == u'D')) {
        qsizetype q = p + 1;
        if (q < s.size() && (s[q] == u'+' || s[q] == u'-')) {
            ++q;
        }
        const qsizetype firstDigit = q;
        while (q < s.size() && isDecimalDigit(s[q].unicode())) {
            ++q;
        }
        if (q > firstDigit) {
            number.length = q;
        }
    }
    return number;
}

// The value of a number scanNumber found, read with the C grammar so the locale never decides
// what the decimal point is.
double numberValue(QStringView s, const NumberAtStart& number)
{
    if (number.base != 10) {
        double value = 0;
        for (qsizetype i = number.digitsFrom; i < number.length; ++i) {
            value = value * number.base + digitValue(s[i].unicode(), number.base);
        }
        return value;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(number.length));
    for (qsizetype i = number.digitsFrom; i < number.length; ++i) {
        // Only ASCII reaches this far; "D" is an exponent like "E".
        text.push_back(i == number.exponentAt ? 'e' : static_cast<char>(s[i].unicode()));
    }
    // Only the exponent's size matters for a value out of range: it tells overflow from
    // underflow.
    long long exponent = 0;
    for (qsizetype k = number.exponentAt + 1; k < number.length; ++k) {
        if (isDecimalDigit(s[k].unicode())) {
            exponent = std::min<long long>(exponent * 10 + (s[k].unicode() - u'0'), 1000000);
        }
    }
    if (number.exponentAt + 1 < number.length && s[number.exponentAt + 1] == u'-') {
        exponent = -exponent;
    }
    double magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        magnitude = number.integerDigits + exponent > 0 ? std::numeric_limits<double>::infinity()
                                                        : 0.0;
    }
    return number.digitsFrom > 0 && s[0] == u'-' ? -magnitude : magnitude;
}

} // namespace

double leadingNumber(QStringView text)
{
    QString compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n') {
            compact += c;
        }
    }
    const NumberAtStart number = scanNumber(compact);
    return number.length > 0 ? numberValue(compact, number) : 0;
}

std::optional<double> textAsNumber(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    const NumberAtStart number = scanNumber(trimmed);
    if (number.length == 0 || number.length != trimmed.size()) {
        return std::nullopt;
    }
    return numberValue(trimmed, number);
}

double roundHalfEven(double value)
{
    // The default floating-point rounding mode rounds halves to even.
    return std::nearbyint(value);
}

QString secondsText(double seconds)
{
    // Rounded on the decimal value, so that a length that reads 2.675 shows as 2.68 whatever
    // the double holding it rounds to.
    QString text = QString::number(std::round(seconds * 100) / 100, 'f', 2);
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text;
}

QString elapsedSecondsText(qint64 milliseconds)
{
    return QString::number(double(milliseconds) / 1000.0, 'f', 1);
}

} // namespace mirelo
