#pragma once

#include <QString>

#include <array>

namespace mirelo {

inline constexpr int patternTableSize = 513; // slots 0 to 512
inline constexpr int patternByteCount = 256; // slots 0 to 255 are the kit's pattern

using PatternTableBytes = std::array<quint8, patternTableSize>;

// The values the whole program shares for one run. The program object owns the one instance;
// routines are handed a reference to it (or to the single member they use), so a test builds
// its own and nothing global has to be reset between cases.
struct AppState
{
    PatternTableBytes patternTable{};
    qint16 failFlag = 0;
    qint32 wordCount = 0;
    QString appFolder;
    QString openFileName;
    QString saveFileName;
};

} // namespace mirelo
