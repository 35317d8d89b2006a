// The ".eep" reader on arbitrary bytes. Besides the sanitizers' checks it asserts that the
// reader's results stay in range and that whatever table it leaves survives a save and a
// second read, which also runs the writer on every table the reader can produce.
#include "common/statussink.h"
#include "files/eepcodec.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

namespace {

class NullStatus : public mirelo::StatusSink
{
public:
    void setStatusText(int, const QString&) override {}
};

mirelo::EepLoadResult readBytes(const QByteArray& bytes, mirelo::AppState& state)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    NullStatus status;
    return mirelo::readEepDevice(buffer, state.patternTable, state.failFlag, status);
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

    mirelo::AppState again;
    const mirelo::EepLoadResult reread =
        readBytes(mirelo::eepFileText(state.patternTable, 127), again);
    if (reread.outcome != mirelo::EepLoadOutcome::Loaded || again.failFlag != 0) {
        __builtin_trap();
    }
    for (int i = 0; i < mirelo::patternByteCount; ++i) {
        if (again.patternTable[static_cast<std::size_t>(i)] !=
            state.patternTable[static_cast<std::size_t>(i)]) {
            __builtin_trap();
        }
    }
    return 0;
}
