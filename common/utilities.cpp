#include "common/utilities.h"

#include "common/platform.h"

#include <QDir>
#include <QFile>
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

    // The single creation failed (most often because a folder above is missing): build the
    // path one level at a time.
    const QChar separator = QDir::separator();
    if (!path.endsWith(separator)) {
        path += separator;
    }
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path.at(i) != separator) {
            continue;
        }
        const QString part = path.left(i + 1);
        if (!QFileInfo::exists(part) && !dir.mkdir(part)) {
            return false;
        }
    }
    return true;
}

bool fileExists(const QString& path)
{
    if (path.isEmpty() || path.contains(QLatin1Char('*')) || path.contains(QLatin1Char('?'))) {
        return false;
    }
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    file.close();
    return opened;
}

namespace {

int digitValue(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value < base ? value : -1;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads "digits[.digits][E[sign]digits]" (already checked) with the C grammar, so the locale
// never decides what the decimal point is.
double parseDecimal(const std::string& text, int exponentValue, int integerDigits)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: which one follows from the magnitude.
        return integerDigits + exponentValue > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return value;
}

} // namespace

double leadingNumber(QStringView text)
{
    // Only ASCII can be part of a number; anything else stops the reading like a letter would.
    std::string s;
    s.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'\t' || u == u'\n') {
            continue;
        }
        s.push_back(u < 0x80 ? static_cast<char>(u) : '\x7f');
    }

    if (s.size() >= 2 && s[0] == '&' && (upper(s[1]) == 'H' || upper(s[1]) == 'O')) {
        const int base = upper(s[1]) == 'H' ? 16 : 8;
        double value = 0;
        for (std::size_t i = 2; i < s.size(); ++i) {
            const int d = digitValue(s[i], base);
            if (d < 0) {
                break;
            }
            value = value * base + d;
        }
        return value;
    }

    std::size_t p = 0;
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
        negative = s[p] == '-';
        ++p;
    }
    std::string number;
    bool seenPoint = false;
    bool seenDigit = false;
    int integerDigits = 0; // significant digits before the point
    for (; p < s.size(); ++p) {
        const char c = s[p];
        if (isDigit(c)) {
            seenDigit = true;
            if (!seenPoint && (integerDigits > 0 || c != '0')) {
                ++integerDigits;
            }
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
        number.push_back(c);
    }
    if (!seenDigit) {
        return 0;
    }

    int exponentValue = 0;
    if (p < s.size() && (upper(s[p]) == 'E' || upper(s[p]) == 'D')) {
        std::size_t q = p + 1;
        std::string exponent = "e";
        if (q < s.size() && (s[q] == '+' || s[q] == '-')) {
            exponent.push_back(s[q++]);
        }
        const std::size_t firstDigit = q;
        while (q < s.size() && isDigit(s[q])) {
            exponent.push_back(s[q++]);
        }
        if (q > firstDigit) {
            number += exponent;
            // Only the exponent's size matters here: it tells overflow from underflow.
            long long value = 0;
            for (std::size_t k = firstDigit; k < q; ++k) {
                value = std::min<long long>(value * 10 + (s[k] - '0'), 1000000);
            }
            const bool minus = exponent.size() > 1 && exponent[1] == '-';
            exponentValue = static_cast<int>(minus ? -value : value);
        }
    }

    const double magnitude = parseDecimal(number, exponentValue, integerDigits);
    return negative ? -magnitude : magnitude;
}

double roundHalfEven(double value)
{
    // The default floating-point rounding mode rounds halves to even.
    return std::nearbyint(value);
}

} // namespace mirelo
