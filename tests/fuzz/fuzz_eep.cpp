// The ".eep" reader on arbitrary bytes. Besides the sanitizers' checks it asserts that the
// reader's results stay in range, that what it tells of damaged records is consistent, and that
// whatever table it leaves survives a save and a second read without any damage told, which
// also runs the writer on every table the reader can produce.
//
// That round trip used to reread all 256 bytes on every run, three quarters of the run's time;
// it now covers the records up to the last changed slot, once per distinct table.
#include "eepcodec.h"

#include <QBuffer>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <unordered_set>

namespace {

// One buffer for every run rather than a QObject made and destroyed each time; it lets go of
// the bytes when the read is over.
mirelo::EepLoadResult readBytes(const QByteArray& bytes, mirelo::PatternBytes& pattern)
{
    static QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    mirelo::EepLoadResult result = mirelo::readEepDevice(buffer, pattern);
    buffer.close();
    buffer.setData(QByteArray());
    return result;
}

// Whether no earlier run (of the last few thousand) read this table, by a 64-bit hash.
bool firstSeen(const mirelo::PatternBytes& pattern)
{
    static std::unordered_set<std::uint64_t> seen;
    std::uint64_t hash = 14695981039346656037ull;
    for (int i = 0; i < mirelo::patternByteCount; ++i) {
        hash = (hash ^ pattern[std::size_t(i)]) * 1099511628211ull;
    }
    if (seen.size() > 4096) {
        seen.clear();
    }
    return seen.insert(hash).second;
}

// The file as the writer makes it, cut to its first `records` data records and the end record:
// each data record is a line of 43 characters and its line end.
QByteArray firstRecords(const mirelo::PatternBytes& pattern, int records)
{
    constexpr int recordLine = 45;
    static const QByteArray endRecord = QByteArrayLiteral(":00000001FF\r\n");
    const QByteArray whole = mirelo::eepFileText(pattern);
    return whole.left(recordLine * records) + endRecord;
}

// A kind of damage is told with its first place exactly when it was seen, and on lines that
// were read; the slots named by none only for a file read to its end.
bool consistent(const mirelo::EepLoadResult& result)
{
    const mirelo::EepDamage& d = result.damage;
    const bool whole = result.outcome == mirelo::EepLoadOutcome::Loaded;
    const int lastLine = whole ? INT_MAX : result.lineNumber > 0 ? result.lineNumber : INT_MAX;
    auto told = [lastLine](int count, int line) {
        return count == 0 ? line == 0 : line >= 1 && line <= lastLine;
    };
    return told(d.badChecksums, d.firstBadChecksumLine) &&
           told(d.repeatedRecords, d.firstRepeatedLine) && d.badChecksums >= 0 &&
           d.repeatedRecords >= 0 && d.firstRepeatedAddress >= 0 &&
           d.firstRepeatedAddress <= 0xFFFF && d.unnamedSlots >= 0 &&
           d.unnamedSlots <= mirelo::patternByteCount && (whole || d.unnamedSlots == 0) &&
           d.firstUnnamedSlot >= 0 && d.firstUnnamedSlot < mirelo::patternByteCount &&
           (d.unnamedSlots > 0 || d.firstUnnamedSlot == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    mirelo::PatternBytes pattern{};
    const mirelo::EepLoadResult result = readBytes(input, pattern);
    if ((result.outcome == mirelo::EepLoadOutcome::Failed) ==
        (result.problem == mirelo::EepLoadProblem::None)) {
        __builtin_trap();
    }
    if (!consistent(result)) {
        __builtin_trap();
    }

    // The round trip covers the slots the read changed: the file is read back up to the record
    // (sixteen bytes) that holds the last of them, and the slots after it start out the same in
    // both patterns. Reading all 256 bytes back every time cost three quarters of each run.
    int changed = mirelo::patternByteCount;
    while (changed > 0 && pattern[std::size_t(changed - 1)] == 0) {
        --changed;
    }
    if (changed == 0) {
        return 0;
    }
    // Most mutations leave a table that an earlier run had already; its round trip is done.
    if (!firstSeen(pattern)) {
        return 0;
    }
    mirelo::PatternBytes again{};
    const int records = (changed - 1) / 16 + 1;
    const mirelo::EepLoadResult reread = readBytes(firstRecords(pattern, records), again);
    if (reread.outcome != mirelo::EepLoadOutcome::Loaded || reread.badDigit || again != pattern) {
        __builtin_trap();
    }
    // The writer's records are whole: only the records left out are missing.
    const mirelo::EepDamage& damage = reread.damage;
    if (damage.badChecksums != 0 || damage.repeatedRecords != 0 ||
        damage.unnamedSlots != mirelo::patternByteCount - 16 * records) {
        __builtin_trap();
    }
    return 0;
}
