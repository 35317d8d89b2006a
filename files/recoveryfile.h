#pragma once

#include "fileaccess.h"
#include "pattern.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>

namespace mirelo {

// The recovery file: the grid's texts as they stood about a second after the last change that
// left work unsaved, so that a crash, a killed process or a power cut loses at most that second.
// It is written with the safe save (never half-written), for the user alone, and read like any
// file from outside: bounded, checked, never through a link, and set aside under another name
// when it is damaged, never trusted.

// The grid's 512 data texts, step by step: step 1's LED1 mode, LED1 time, ... LED4 time, then
// step 2's, and so on. As shown: an unfinished "45" or a "007" comes back as it was.
inline constexpr int recoveryTextCount = 512;
using GridTexts = std::array<QString, recoveryTextCount>;

// What the file holds of a cell: the digits the grid's keys make, at most this many. Whoever
// fills the texts writes any other cell text as the number it gives, which is all that matters
// of it (recoveryTexts() in the program).
inline constexpr int recoveryTextLimit = 16;
bool isRecoverableText(const QString& text);
// Far above the largest file the writer makes (about 9 KiB).
inline constexpr qint64 largestRecoveryFileSize = 64 * 1024;

// The file's text: the line "Mirelo recovery 1", then 64 lines of eight texts separated by
// tabs, every line ended by a line feed. Every text must be recoverable; one that is not is
// written empty.
QByteArray encodeRecoveryText(const GridTexts& texts);
// The texts of exactly such a text; nothing for anything else.
std::optional<GridTexts> decodeRecoveryText(QByteArrayView bytes);

// "recovery.txt" in the program's per-user data folder.
QString defaultRecoveryFilePath();

struct RecoveryFileRead
{
    enum class Outcome
    {
        // No recovery file: the last run ended cleanly.
        None,
        Found,
        // Something stood there that is not a recovery file: a damaged or foreign file, one
        // far too large, something that is no regular file, one that could not be read.
        Damaged,
    };
    Outcome outcome = Outcome::None;
    // For Found.
    GridTexts texts;
    // For Damaged: why, and the name it was moved to (empty when even that failed; it is then
    // left where it is and found again next time).
    ReadProblem problem = ReadProblem::None;
    bool badContent = false;
    QString setAsideName;
    QString systemError;
};

// Reads the recovery file at `path`. A damaged one is moved aside at once, to
// "recovery-damaged-<date>-<time>.txt" beside it, so that it is neither trusted nor asked about
// again; a recovery file that was read is left in place until the user has chosen.
RecoveryFileRead readRecoveryFile(const QString& path);

// Writes the texts to `path` with the safe save for a private file (mode 0600, a link at the name
// replaced, never followed), making its folder first when it is missing (mode 0700).
FileSaveResult saveRecoveryFile(const QString& path, const GridTexts& texts);

} // namespace mirelo
