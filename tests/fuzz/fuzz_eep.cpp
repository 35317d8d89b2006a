// The ".eep" reader on arbitrary bytes. Besides the sanitizers' checks it asserts that the
// reader's results stay in range and that whatever table it leaves survives a save and a
// second read, which also runs the writer on every table the reader can produce.
//
// That round trip used to write and reread all 256 bytes on every run, three quarters of the
// run's time; it now covers the records up to the last changed slot, once per distinct table.
#include "common/statussink.h"
#include "files/eepcodec.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_set>

namespace {

class NullStatus : public mirelo::StatusSink
{
public:
    void setStatusText(int, const QString&) override {}
};

// One buffer for every run rather than a QObject made and destroyed each time; it lets go of
// the bytes when the read is over.
mirelo::EepLoadResult readBytes(const QByteArray& bytes, mirelo::AppState& state)
{
    static QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    NullStatus status;
    mirelo::EepLoadResult result =
        mirelo::readEepDevice(buffer, state.patternTable, state.failFlag, status);
    buffer.close();
    buffer.setData(QByteArray());
    return result;
}

// Whether no earlier run (of the last few thousand) read this table, by a 64-bit hash.
bool firstSeen(const mirelo::AppState& state)
{
    static std::unordered_set<std::uint64_t> seen;
    std::uint64_t hash = 14695981039346656037ull;
    for (int i = 0; i < mirelo::patternByteCount; ++i) {
        hash = (hash ^ state.patternTable[std::size_t(i)]) * 1099511628211ull;
    }
    if (seen.size() > 4096) {
        seen.clear();
    }
    return seen.insert(hash).second;
}

bool sameSlots(const mirelo::AppState& a, const mirelo::AppState& b, int count)
{
    return std::memcmp(a.patternTable.data(), b.patternTable.data(), std::size_t(count)) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    mirelo::AppState state;
    const mirelo::EepLoadResult result = readBytes(input, state);
    if (state.failFlag != 0 && state.failFlag != 1) {
        __builtin_trap();
    }
    if ((result.outcome == mirelo::EepLoadOutcome::Failed) == result.reason.isEmpty()) {
        __builtin_trap();
    }

    // The round trip covers the slots the read changed: the file is written up to the record
    // (eight words) that holds the last of them, and the slots after it start out the same in
    // both tables. Writing all 256 bytes every time cost three quarters of each run.
    static const mirelo::AppState fresh;
    int changed = mirelo::patternByteCount;
    while (changed > 0 && state.patternTable[std::size_t(changed - 1)] ==
                              fresh.patternTable[std::size_t(changed - 1)]) {
        --changed;
    }
    if (changed == 0) {
        return 0;
    }
    // Most mutations leave a table that an earlier run had already; its round trip is done.
    if (!firstSeen(state)) {
        return 0;
    }
    mirelo::AppState again;
    const mirelo::EepLoadResult reread =
        readBytes(mirelo::eepFileText(state.patternTable, ((changed - 1) / 2) | 7), again);
    if (reread.outcome != mirelo::EepLoadOutcome::Loaded || again.failFlag != 0 ||
        !sameSlots(again, state, mirelo::patternByteCount)) {
        __builtin_trap();
    }
    return 0;
}
