#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace mirelo {

// The program's folder followed by a separator; also makes it the current folder.
QString prepareAppFolder();

// The Windows folder, without a trailing separator.
QString windowsFolderPath();

// Makes sure a folder exists at `path`, creating it and any missing folder above it. An existing
// file of that name counts as present. A path beginning with an upper-case "A" (the floppy drive)
// is refused. When the single creation fails, `path` gets a trailing separator and the folders are
// created one level at a time.
bool ensureFolder(QString& path);

// True when a file of that path can be opened for reading. Folders, empty paths and paths with
// wildcards are not files.
bool fileExists(const QString& path);

// The number the text begins with, 0 when it begins with none. Spaces, tabs and line feeds are
// dropped first; "&H" and "&O" introduce hexadecimal and octal digits; otherwise an optional
// sign, digits with at most one ".", and an optional "E"/"D" exponent. Only "." is a decimal point,
// whatever the locale. A decimal number too large for a double reads as an infinity: callers
// compare against their range before converting.
double leadingNumber(QStringView text);

// The number a whole text is, blanks around it allowed: the same grammar as leadingNumber, with
// nothing else in the text (no blank inside it either). None for an empty text or one with
// anything beyond the number.
std::optional<double> textAsNumber(QStringView text);

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value);

// A length in seconds as every window tells it: at most two decimals, rounded as the decimal
// reads (a half up), no trailing zeros ("0.48", "1.5", "30").
QString secondsText(double seconds);
// A time something took, measured in milliseconds, to a tenth of a second ("1.2").
QString elapsedSecondsText(qint64 milliseconds);

} // namespace mirelo
