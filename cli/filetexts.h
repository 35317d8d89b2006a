#pragma once

#include "patterncompare.h"
#include "patternformats.h"

#include <QString>

namespace mirelo::cli {

// Why a file could not be read or written, for a shell user: the file's name first.
QString readFailureText(const QString& name, PatternFormat format, const PatternFileRead& read);
QString saveFailureText(const QString& name, const FileSaveResult& saved);

// A ".eep" whose records are damaged (EepDamage), each kind of problem with its first line:
// refused ("in.eep: a damaged .eep pattern: line 3: the checksum does not match ..."), or read
// with --lenient and warned about.
QString damagedFileText(const QString& name, const EepDamage& damage);
QString damageWarningText(const QString& name, const EepDamage& damage);

// Where a kit's pattern parts from the file's:
// "step 12, LED 3: mode 4 time 20 expected, mode 0 time 1 found; 3 bytes differ".
QString differenceText(const PatternDifference& difference);

QString formatName(PatternFormat format);

} // namespace mirelo::cli
