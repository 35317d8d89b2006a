#pragma once

#include "fileaccess.h"
#include "pattern.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

class QIODevice;

namespace mirelo {

// ".eep" pattern files: Intel-HEX text, 16 data records of 16 bytes with each byte pair
// swapped, then the end record. A record's address is the slot of its first byte. The writer
// covers the pattern's slots 0 to 255; the reader takes the records for those slots and accepts
// records for the slots above them up to eepSlotLimit, whose bytes nothing uses.

// The slots a record may name: the pattern's 256 and 257 more, which the reader has always
// accepted, so that a file with records there still opens; their bytes are dropped. A record
// beyond them ends the read as a failure.
inline constexpr int eepSlotLimit = 513;

// 0 to 15 for "0" to "9" and "A" to "F" (exact, case-sensitive); anything else, the empty
// text and lower-case letters included, is 0 and sets badDigit.
int hexDigitValue(QStringView c, bool& badDigit);

// d1·4096 + d2·256 + d3·16 + d4, each digit through hexDigitValue.
int hexQuadValue(QStringView d1, QStringView d2, QStringView d3, QStringView d4, bool& badDigit);

// Appends the two checksum digits to a record line that has none yet. A line of even length
// makes the last pair read past its end; that character counts as empty and sets badDigit.
void appendChecksum(QString& line, bool& badDigit);

// The whole file as saveEepFile writes it: the pattern's 128 words in records of eight words,
// each line ended by CR LF, then ":00000001FF".
QByteArray eepFileText(const PatternBytes& pattern);

struct EepSaveResult
{
    bool saved = false;
    // Not even tried: something that is no regular file stands under the name (`look` says
    // what), and a save would put a file in its place.
    bool refused = false;
    FileLook look;
    // Tried and failed: why.
    SaveProblem problem = SaveProblem::None;
    // The system's own error text, when there is one.
    QString systemError;
    // The file that was to be written, as the user knows it.
    QString fileName;
    // A file of that name was there before the save and is still there, unchanged.
    bool oldFileKept = false;
};

// The save refused for what `look` found under `name`.
EepSaveResult refusedSave(const QString& name, const FileLook& look);

// Writes the file `name` from the pattern. The file is written
// beside its target and then put in its place, so a save that fails leaves the file that was
// there byte for byte as it was. A symbolic link is followed and stays a link; an existing
// file keeps its permissions. A name that stands for something other than a regular file (a
// folder, a pipe, a device) is refused and left as it is.
EepSaveResult saveEepFile(const QString& name, const PatternBytes& pattern);

// Any other whole file the editor writes (a picture of the pattern), saved the same way, with the
// same refusals.
EepSaveResult saveFileReported(const QString& name, const QByteArray& bytes);

enum class EepLoadOutcome
{
    // Every line was read (or there was no file name, which reads nothing).
    Loaded,
    // A line without ":" ended the read.
    StoppedAtBadLine,
    // A record named a slot past the table's end, or the file could not be opened or read.
    Failed,
    // Nothing was read: the name stands for no regular file, or for one far too large.
    Refused,
};

// What went wrong in a read that Failed or was Refused.
enum class EepLoadProblem
{
    None,
    CannotOpen,
    ReadFailed,
    // A record named a slot at or past eepSlotLimit: `failedAddress` is its address.
    PastTable,
    // Refused: no regular file (`look` says what), or one above largestReadableFileSize
    // (`look.size`, or -1 for one that grew past the bound while it was read).
    NotAFile,
    TooLarge,
};

// What a read found wrong in the records it took anyway. The reader stores exactly what it
// always stored; these are only told, so that a file that is damaged is named as such. A file
// the program wrote has none of them.
struct EepDamage
{
    // Records (of any type) whose checksum does not match their bytes, or that have no
    // checksum of two hex digits: how many, and the first one's line (from 1).
    int badChecksums = 0;
    int firstBadChecksumLine = 0;
    // Data records that name a slot an earlier data record named: how many, and the first
    // one's line and address.
    int repeatedRecords = 0;
    int firstRepeatedLine = 0;
    int firstRepeatedAddress = 0;
    // For a file read to its end: the pattern's slots (0 to 255) that no data record named,
    // so they keep what the table held before the read; how many, and the lowest.
    int unnamedSlots = 0;
    int firstUnnamedSlot = 0;

    bool any() const { return badChecksums > 0 || repeatedRecords > 0 || unnamedSlots > 0; }
};

struct EepLoadResult
{
    EepLoadOutcome outcome = EepLoadOutcome::Loaded;
    EepLoadProblem problem = EepLoadProblem::None;
    int failedAddress = 0;
    FileLook look;
    // For Failed: the system's own error text, when there is one.
    QString systemError;
    // A record held a character that is no upper-case hex digit; it was read as 0.
    bool badDigit = false;
    // For StoppedAtBadLine, and for Failed on a record past the table: the line (from 1) that
    // ended the read.
    int lineNumber = 0;
    // What was wrong in the records read, as far as the read went.
    EepDamage damage;
};

// The read refused as an opening for reading found it.
EepLoadResult refusedLoad(const ReadOpening& opening);

// Reads the file `name` into the pattern, writing only the slots that data records name. The
// slots stored before a failure or a bad line keep their new values. A pipe, a socket, a
// device, a folder and a file above largestReadableFileSize are refused before anything is
// read, so nothing waits on them. An empty name reads nothing.
EepLoadResult loadEepFile(const QString& name, PatternBytes& pattern);

// The reading itself, from any open device: loadEepFile's body, and the fuzzer's entry.
EepLoadResult readEepDevice(QIODevice& in, PatternBytes& pattern);

} // namespace mirelo
